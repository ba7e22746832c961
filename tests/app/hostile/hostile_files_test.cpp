// Hostile PDF files, made here, counted with words, colour and every side
// report on under a short per-page bound: each file ends within its bound,
// gets a row that says how it went, and leaves well-formed side reports;
// the batch goes on with the next file.
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "app/core/count/count_state.h"
#include "app/core/count/xpdf_settings.h"
#include "app/core/tallyleaf_core.h"
#include "tests/app/pdf_fixtures.h"
#include "tests/support/scripted_user_interface.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// `total` bytes of `unit` repeated, Flate-compressed as it is made.
std::string DeflateRepeated(const std::string& head, const std::string& unit, size_t total, const std::string& tail = "") {
    z_stream z {};
    deflateInit(&z, 1);
    std::string out;
    std::string block;
    while (block.size() < (1u << 20)) block += unit;
    char buffer[1 << 16];
    auto feed = [&](const std::string& bytes, int flush) {
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
        z.avail_in = static_cast<uInt>(bytes.size());
        do {
            z.next_out = reinterpret_cast<Bytef*>(buffer);
            z.avail_out = sizeof buffer;
            deflate(&z, flush);
            out.append(buffer, sizeof buffer - z.avail_out);
        } while (z.avail_out == 0);
    };
    feed(head, Z_NO_FLUSH);
    for (size_t done = 0; done < total; done += block.size()) feed(block, Z_NO_FLUSH);
    feed(tail, Z_FINISH);
    deflateEnd(&z);
    return out;
}

std::string FlateStream(const std::string& entries, const std::string& compressed) {
    return "<< /Length " + std::to_string(compressed.size()) + " /Filter /FlateDecode " + entries + " >>\nstream\n" +
           compressed + "\nendstream";
}

std::string StreamWith(const std::string& entries, const std::string& data) {
    return "<< /Length " + std::to_string(data.size()) + " " + entries + " >>\nstream\n" + data + "\nendstream";
}

// A document whose pages show the given contents with the given resources:
// 1 catalog, 2 pages (with `count` as its /Count), 3 font, the extra
// objects from 4 on, then per page its page and contents.
std::string Document(const std::string& count, const std::vector<std::string>& contents,
                     const std::vector<std::string>& extra = {}, const std::string& xobjects = "") {
    std::vector<std::string> objects(3);
    objects.insert(objects.end(), extra.begin(), extra.end());
    const size_t first = objects.size() + 1;
    std::string kids;
    for (size_t i = 0; i < contents.size(); ++i) kids += std::to_string(first + 2 * i) + " 0 R ";
    objects[0] = "<< /Type /Catalog /Pages 2 0 R >>";
    objects[1] = "<< /Type /Pages /Kids [ " + kids + "] /Count " + count + " >>";
    objects[2] = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";
    for (size_t i = 0; i < contents.size(); ++i) {
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> "
                          "/XObject << " + xobjects + " >> >> /Contents " + std::to_string(first + 2 * i + 1) + " 0 R >>");
        objects.push_back(contents[i]);
    }
    return ClassicPdf(objects);
}

std::string Text(const std::string& words) { return pdf_fixtures::Stream("BT /F1 12 Tf 72 720 Td (" + words + ") Tj ET"); }

std::string Image(const std::string& size, const std::string& data) {
    return StreamWith("/Type /XObject /Subtype /Image " + size + " /ColorSpace /DeviceRGB /BitsPerComponent 8", data);
}

// Forms 4.. each drawing the next twice and showing a long string: a page
// that draws the first shows the string 2^depth times.
std::vector<std::string> NestedForms(int depth, size_t stringLength) {
    std::vector<std::string> forms;
    const std::string text = "BT /F1 1 Tf 0 0 Td (" + std::string(stringLength, 'w') + " w) Tj ET ";
    for (int i = 0; i < depth; ++i) {
        std::string body = text + (i + 1 < depth ? "/X" + std::to_string(i + 1) + " Do /X" + std::to_string(i + 1) + " Do" : "");
        std::string resources = "/Resources << /Font << /F1 3 0 R >> /XObject << ";
        for (int j = 0; j < depth; ++j) resources += "/X" + std::to_string(j) + " " + std::to_string(4 + j) + " 0 R ";
        forms.push_back(StreamWith("/Type /XObject /Subtype /Form /BBox [0 0 612 792] " + resources + ">> >>", body));
    }
    return forms;
}

std::string NestedFormNames(int depth) {
    std::string names;
    for (int j = 0; j < depth; ++j) names += "/X" + std::to_string(j) + " " + std::to_string(4 + j) + " 0 R ";
    return names;
}

// A file whose catalog lies in an object stream that inflates to far more
// than it holds, with the catalog at its end (cross-reference stream).
std::string ObjectStreamBomb(size_t padding) {
    const std::string header = "1 " + std::to_string(padding) + "\n";
    std::string data = DeflateRepeated(header, " ", padding, "<< /Type /Catalog /Pages 2 0 R >>");
    std::vector<std::string> bodies = {
        "",  // 1: in the object stream
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>",
        "",  // 4: the object stream
    };
    bodies[3] = FlateStream("/Type /ObjStm /N 1 /First " + std::to_string(header.size()), data);
    std::string pdf = kClassicPdfHeader;
    std::vector<size_t> offsets(6, 0);
    for (size_t i = 1; i < bodies.size(); ++i) {
        offsets[i + 1] = pdf.size();
        pdf += std::to_string(i + 1) + " 0 obj\n" + bodies[i] + "\nendobj\n";
    }
    offsets[5] = pdf.size();
    // Entries: type (1 byte), field 2 (4 bytes), field 3 (2 bytes).
    auto entry = [](int type, size_t a, int b) {
        std::string e(7, '\0');
        e[0] = static_cast<char>(type);
        for (int i = 0; i < 4; ++i) e[static_cast<size_t>(1 + i)] = static_cast<char>((a >> (8 * (3 - i))) & 0xFF);
        e[5] = static_cast<char>((b >> 8) & 0xFF);
        e[6] = static_cast<char>(b & 0xFF);
        return e;
    };
    std::string table = entry(0, 0, 65535) + entry(2, 4, 0);
    for (size_t i = 2; i <= 5; ++i) table += entry(1, offsets[i], 0);
    pdf += "5 0 obj\n" + StreamWith("/Type /XRef /Size 6 /W [1 4 2] /Root 1 0 R", table) + "\nendobj\n";
    pdf += "startxref\n" + std::to_string(offsets[5]) + "\n%%EOF\n";
    return pdf;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// From `from` on, `count` groups (any number when -1) of a comma and digits.
bool CommaNumbers(const std::string& line, size_t from, int count) {
    int groups = 0;
    for (size_t i = from; i < line.size(); ++groups) {
        if (line[i] != ',') return false;
        size_t end = ++i;
        while (end < line.size() && line[end] >= '0' && line[end] <= '9') ++end;
        if (end == i) return false;
        i = end;
    }
    return count < 0 || groups == count;
}

// A line that starts with a file name, then the numbers.
bool FileLine(const std::string& line, int count) {
    size_t name = line.rfind(".pdf");
    return name != std::string::npos && CommaNumbers(line, name + 4, count);
}

// Every line of the file ends in CR LF and passes the check.
template <typename Check>
void ExpectLines(const std::string& path, Check check) {
    std::string text = ReadFile(path);
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find("\r\n", at);
        ASSERT_NE(end, std::string::npos) << path << " ends without CR LF";
        const std::string line = text.substr(at, end - at);
        EXPECT_TRUE(check(line)) << path << ": " << line;
        at = end + 2;
    }
}

class HostileFilesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!XpdfSettingsExist()) CreateXpdfSettings();
    }
    void SetUp() override {
        core->m_countBounds.pageSeconds = 2;
        core->m_countBounds.memoryBytes = 512ull << 20;
        COptionsDlg& o = core->m_optionsDlg;
        o.m_bCountWords = 1;
        o.m_bCountColourPages = 1;
        fs::create_directories(dir / "reports");
        o.m_strWordsReportsPath = dir / "reports";
        o.m_strColourReportPath = dir / "reports";
        o.m_strInventoryPath = dir / "reports";
    }
    ScriptedUserInterface ui;
    std::unique_ptr<CTallyleafCore> core = std::make_unique<CTallyleafCore>(ui);
    TempDir dir;
};

}  // namespace

TEST_F(HostileFilesTest, EachFileEndsWithinItsBoundAndTheBatchGoesOn) {
    const std::string red(3, '\0');
    struct Case {
        std::string name;
        std::string bytes;
        std::string status;  // empty: whatever the bound allowed
        std::string pages;   // empty: not checked
    };
    std::vector<Case> cases = {
        {"plain", Document("1", {Text("two words")}), "Done", "1"},
        // A count beyond the objects: Poppler finds no page, the own
        // reader's count stands and no pass runs over it.
        {"huge-count", Document("2000000000", {Text("a b")}), "Done", "2000000000"},
        {"count-reference", Document("4 0 R", {Text("a b")}, {"2000000000"}), "Done", "2000000000"},
        // Counts that are no plain integer: the raw scan finds the page.
        {"string-count", Document("(2000000000)", {Text("a b")}), "Done", "1"},
        {"negative-count", Document("-2000000000", {Text("a b")}), "", ""},
        {"real-count", Document("1000000000.0", {Text("a b")}), "", ""},
        {"huge-image", Document("1", {pdf_fixtures::Stream("q 612 0 0 792 0 0 cm /Im0 Do Q")},
                                {Image("/Width 2147483647 /Height 2147483647", "\xFF\x00\x00")}, "/Im0 4 0 R"), "", ""},
        {"tall-image", Document("1", {pdf_fixtures::Stream("q 612 0 0 792 0 0 cm /Im0 Do Q")},
                                {Image("/Width 1 /Height 2147483647", "\xFF\x00\x00")}, "/Im0 4 0 R"), "Corrupt", ""},
        {"nested-forms", Document("1", {pdf_fixtures::Stream("/X0 Do")}, NestedForms(24, 4000), NestedFormNames(24)),
         "Corrupt", ""},
        {"nested-forms-pages",
         Document("200", std::vector<std::string>(200, pdf_fixtures::Stream("/X0 Do")), NestedForms(24, 4000),
                  NestedFormNames(24)),
         "Corrupt", ""},
        {"content-bomb", Document("1", {FlateStream("", DeflateRepeated("", "0 0 m 1 1 l S\n", 768u << 20))}), "Corrupt", ""},
        {"object-stream-bomb", ObjectStreamBomb(1u << 30), "", ""},
        {"after", Document("1", {Text("still counted")}), "Done", "1"},
    };
    for (const Case& c : cases) core->AddFileRow(dir.Write(c.name + ".pdf", c.bytes), 1);
    // In the sanitizer build a worker's report would only make its file
    // Corrupt: the workers write their reports where the test looks.
    fs::create_directories(dir / "sanitizer");
    const std::string sanitizerLog = "log_path=" + (dir / "sanitizer") + "/worker";
    setenv("ASAN_OPTIONS", sanitizerLog.c_str(), 1);
    setenv("UBSAN_OPTIONS", (sanitizerLog + ":print_stacktrace=1").c_str(), 1);
    core->OnCountFilesInList();
    const CFileListModel& list = core->List();

    ASSERT_EQ(list.GetItemCount(), static_cast<int>(cases.size()));
    for (size_t i = 0; i < cases.size(); ++i) {
        const int row = static_cast<int>(i);
        const std::string& status = list.GetItemText(row, COL_STATUS);
        EXPECT_TRUE(status == "Done" || status == "Corrupt" || status == "Invalid") << cases[i].name << ": " << status;
        if (!cases[i].status.empty()) {
            EXPECT_EQ(status, cases[i].status) << cases[i].name;
        }
        if (!cases[i].pages.empty()) {
            EXPECT_EQ(list.GetItemText(row, COL_PAGES), cases[i].pages) << cases[i].name;
        }
        // A count that could not finish shows no numbers.
        if (status == "Corrupt") {
            EXPECT_EQ(list.GetItemText(row, COL_WORDS), "") << cases[i].name;
        }
    }
    EXPECT_EQ(list.GetItemText(0, COL_WORDS), "2");
    EXPECT_EQ(list.GetItemText(static_cast<int>(cases.size()) - 1, COL_WORDS), "2");
    EXPECT_EQ(list.GetItemText(1, COL_WORDS_LIST), "");  // no pass over pages nobody can draw

    // Side reports whole and well-formed.
    const std::string reports = dir / "reports";
    ExpectLines(reports + "/notext_report.txt", [](const std::string& l) { return FileLine(l, -1); });
    ExpectLines(reports + "/color_report.csv",
                [](const std::string& l) { return l == "Filename,Color pages,Gray/BW pages" || FileLine(l, 2); });
    int summaryLines = 0;
    for (char ch : ReadFile(reports + "/color_report.csv")) summaryLines += ch == '\n';
    EXPECT_EQ(summaryLines, static_cast<int>(cases.size()) + 1);
    auto pageNumbers = [](int count) {
        return [count](const std::string& l) {
            size_t digits = l.find(',');
            return digits != 0 && digits != std::string::npos && CommaNumbers(l, digits, count);
        };
    };
    auto inventoryLine = [](const std::string& l) {
        size_t close = l.rfind('"');
        return l.empty() || (l[0] == '"' && close > 0 && close != std::string::npos && CommaNumbers(l, close + 1, 1));
    };
    for (const auto& entry : fs::directory_iterator(reports)) {
        const std::string name = entry.path().filename();
        const std::string path = entry.path();
        if (name.find("_words_per_page_report.txt") != std::string::npos) ExpectLines(path, pageNumbers(1));
        if (name.find("_color_report.csv") != std::string::npos)
            ExpectLines(path, [&](const std::string& l) { return l == "Page,Color,Gray/BW" || pageNumbers(2)(l); });
        if (name.find("_words_inventory.csv") != std::string::npos) ExpectLines(path, inventoryLine);
    }

    core.reset();  // its workers end, and leave any reports
    unsetenv("ASAN_OPTIONS");
    unsetenv("UBSAN_OPTIONS");
    for (const auto& report : fs::directory_iterator(dir / "sanitizer"))
        ADD_FAILURE() << ReadFile(report.path().string());
}
