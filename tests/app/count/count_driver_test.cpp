// The count over the list: rows, statuses, totals, the question on a
// second count, the exit-code value, the scripts' values, Stop, and the
// side reports it leaves.
#include <signal.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <chrono>
#include <set>

#include "app/core/command_words.h"
#include "app/core/count/count_state.h"
#include "platform/environment_file.h"
#include "platform/registry.h"
#include "resources/tallyleaf_ids.h"
#include "tests/app/count/count_test_support.h"
#include "tests/support/process_group_probe.h"
#include "tests/support/temp_registry.h"

namespace fs = std::filesystem;

namespace {

const char kNotCounted[] = "Not Counted, see Setup";

void SetCommandWords(std::vector<const char*> words) {
    words.insert(words.begin(), "/usr/bin/tallyleaf");
    InitCommandWords(words.size() == 1 ? 1 : static_cast<int>(words.size()), words.data());
}

std::string Published(const std::string& name) {
    using namespace win32;
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, kSystemEnvironmentKey, KEY_READ, &key) != ERROR_SUCCESS) return "<absent>";
    char data[256] = {};
    DWORD size = sizeof data - 1;
    DWORD type = REG_NONE;
    LSTATUS status = RegQueryValueEx(key, name.c_str(), &type, data, &size);
    RegCloseKey(key);
    return status == ERROR_SUCCESS ? std::string(data) : "<absent>";
}

// The child worker that has the file open, or 0.
pid_t WorkerReading(const std::string& path) {
    for (pid_t worker : ChildrenRunning(::getpid(), "tallyleaf-counter")) {
        std::error_code ec;
        for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(worker) + "/fd", ec))
            if (fs::read_symlink(fd.path(), ec) == path) return worker;
    }
    return 0;
}

// The names of the folder's files closed after a read since the last call.
class FilesRead {
public:
    explicit FilesRead(const std::string& folder) : m_fd(inotify_init1(IN_NONBLOCK)) {
        inotify_add_watch(m_fd, folder.c_str(), IN_CLOSE_NOWRITE);
    }
    ~FilesRead() { ::close(m_fd); }
    void Into(std::set<std::string>& names) {
        alignas(inotify_event) char buffer[8192];
        for (ssize_t n; (n = ::read(m_fd, buffer, sizeof buffer)) > 0;)
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0) names.insert(event->name);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
    }

private:
    int m_fd;
};

}  // namespace

class CountDriverTest : public CountTest {
protected:
    void SetUp() override { SetCommandWords({}); }
    void TearDown() override { SetCommandWords({}); }

    int AddRow(const std::string& path, bool use = true) {
        core.AddFileRow(path, use ? 1 : 0);
        return core.List().GetItemCount() - 1;
    }
    const std::string& Cell(int row, int column) { return core.List().GetItemText(row, column); }
    std::vector<std::string> Row(int row) {
        return {Cell(row, COL_STATUS), Cell(row, COL_PAGES), Cell(row, COL_WORDS), Cell(row, COL_WORDS_ON_EVERY_PAGE),
                Cell(row, COL_NO_TEXT_PAGES), Cell(row, COL_WORDS_LIST), Cell(row, COL_CHARACTERS),
                Cell(row, COL_COLOUR_PAGES), Cell(row, COL_GRAY_PAGES)};
    }
    int DoneBoxes() {
        int n = 0;
        for (const auto& m : ui.messages) n += m.text == "Done.";
        return n;
    }
    // A file Poppler opens with no pages and in which nothing can find one.
    std::string NoPagesFile() {
        std::string pdf = pdf_fixtures::TextPdf({{"x"}}, "0");
        for (size_t p = pdf.find("/Type /Page /"); p != std::string::npos; p = pdf.find("/Type /Page /"))
            pdf.replace(p, 13, "/Type/Page  /");
        return dir.Write("no-pages.pdf", pdf);
    }
};

TEST_F(CountDriverTest, RowsGetTheirTextsStatusesAndTotals) {
    core.m_optionsDlg.m_bCountWords = 1;
    core.m_optionsDlg.m_bCountColourPages = 1;
    std::string text = TextFile("text.pdf", {{"Hello World"}, {}, {"one two"}});
    std::string zero = dir.Write("zero.pdf", "");
    AddRow(text);
    AddRow(Encrypted(text, "locked.pdf", "secret"));
    AddRow(dir / "missing.pdf");
    AddRow(zero);
    AddRow(NoPagesFile());
    AddRow(TextFile("unused.pdf", {{"a"}}), false);
    AddRow(TextFile("scan.pdf", {{"a"}, {"b"}}, "0"));

    core.OnCountFilesInList();

    using V = std::vector<std::string>;
    EXPECT_EQ(Row(0), (V{"Done", "3", "4", "No", "1", "2,0,2", "16", "0", "3"}));
    EXPECT_EQ(Row(1), (V{"Encrypted", "", "", "", "", "", "", "", ""}));
    EXPECT_EQ(Row(2), (V{"Read Error", "", "", "", "", "", "", "", ""}));
    EXPECT_EQ(Row(3), (V{"Corrupt", "", "", "", "", "", "", "", ""}));
    EXPECT_EQ(Row(4), (V{"Done", "0", "0", "Yes", "0", "", "0", "0", "0"}));
    EXPECT_EQ(Row(5), (V{"Ready.", "", "", "", "", "", "", "", ""}));
    EXPECT_EQ(Row(6), (V{"Done", "2", "0", "Yes", "0", "", "0", "0", "0"}));  // words only after Poppler's count
    EXPECT_EQ(core.m_lTotalPages, 5);
    EXPECT_EQ(ui.totalsTip, "Total pages: 5\r\nTotal color pages: 0\r\nTotal BW Gray pages: 3");
    EXPECT_EQ(DoneBoxes(), 1);
    EXPECT_TRUE(ui.modeless.empty());  // the processing window is gone
    EXPECT_EQ(core.m_pProgressDlg, nullptr);

    // Without word or colour counting those columns say so.
    core.m_optionsDlg.m_bCountWords = 0;
    core.m_optionsDlg.m_bCountColourPages = 0;
    ui.answers.push_back(IDYES);
    core.OnCountFilesInList();
    EXPECT_EQ(Row(0), (V{"Done", "3", kNotCounted, kNotCounted, kNotCounted, "", "0", kNotCounted, kNotCounted}));
    EXPECT_EQ(Row(1), (V{"Encrypted", "", "", "", "", "", "", "", ""}));
    EXPECT_EQ(core.m_lTotalPages, 5);
}

TEST_F(CountDriverTest, QuestionOnASecondCount) {
    std::string a = TextFile("a.pdf", {{"x"}, {"y"}});
    AddRow(a);
    AddRow(TextFile("b.pdf", {{"x"}}));
    core.OnCountFilesInList();
    ASSERT_EQ(core.m_lTotalPages, 3);
    EXPECT_TRUE(ui.messages.size() == 1 && ui.messages[0].text == "Done.");

    // Cancel: nothing at all happens.
    ui.messages.clear();
    core.List().SetItemText(1, COL_PAGES, "");
    core.List().SetItemText(1, COL_STATUS, "Ready.");
    ui.answers.push_back(IDCANCEL);
    core.OnCountFilesInList();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Previous page count has been run, do you wish to process all again ?");
    EXPECT_EQ(ui.messages[0].caption, "Processing");
    EXPECT_EQ(ui.messages[0].style & 0xF, static_cast<unsigned>(MB_YESNOCANCEL));
    EXPECT_EQ(Cell(1, COL_STATUS), "Ready.");
    EXPECT_EQ(core.m_lTotalPages, 3);

    // No: counted rows are skipped and the totals run on.
    ui.answers.push_back(IDNO);
    core.OnCountFilesInList();
    EXPECT_EQ(Cell(1, COL_PAGES), "1");
    EXPECT_EQ(core.m_lTotalPages, 4);

    // Yes: everything again, from zero.
    TempDir::WriteFile(a, pdf_fixtures::TextPdf({{"x"}, {"y"}, {"z"}}));
    ui.answers.push_back(IDYES);
    core.OnCountFilesInList();
    EXPECT_EQ(Cell(0, COL_PAGES), "3");
    EXPECT_EQ(core.m_lTotalPages, 4);

    // Only used rows with a count ask.
    core.List().SetItemText(0, COL_USE, "No");
    core.List().SetItemText(1, COL_USE, "No");
    ui.messages.clear();
    core.OnCountFilesInList();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Done.");
    EXPECT_EQ(core.m_lTotalPages, 0);
}

TEST_F(CountDriverTest, ExitValueIsTheLastCountedFilesAndLastOptionWins) {
    core.m_optionsDlg.m_bCountWords = 1;
    AddRow(TextFile("a.pdf", {{"one two three"}, {}, {"x"}}));
    AddRow(TextFile("b.pdf", {{"a b"}, {}}));
    struct Case {
        bool w, n, p, r, g;
        int value;
    } cases[] = {
        {true, false, false, false, false, 2},  // words of b
        {false, true, false, false, false, 1},  // its pages without text
        {true, true, true, false, false, 2},    // -P after -W and -N: b's pages
        {true, false, true, false, true, 0},    // -G last
        {false, false, false, false, false, 77},
    };
    for (const Case& c : cases) {
        core.m_bExitWithWords = c.w;
        core.m_bExitWithNoTextPages = c.n;
        core.m_bExitWithPages = c.p;
        core.m_bExitWithColourPages = c.r;
        core.m_bExitWithGrayPages = c.g;
        core.m_nExitValue = 77;
        ui.answers.push_back(IDYES);
        core.OnCountFilesInList();
        EXPECT_EQ(core.m_nExitValue, c.value);
    }
    // A failed last file sets its code.
    AddRow(dir / "missing.pdf");
    core.m_bExitWithPages = true;
    ui.answers.push_back(IDYES);
    core.OnCountFilesInList();
    EXPECT_EQ(core.m_nExitValue, kCountReadError);
}

TEST_F(CountDriverTest, ScriptValuesArePublishedOnlyAboveTwoWords) {
    TempRegistry registry;
    core.m_optionsDlg.m_bCountWords = 1;
    AddRow(TextFile("a.pdf", {{"one two three"}, {}}));
    SetCommandWords({"-p"});
    core.OnCountFilesInList();
    EXPECT_EQ(Published("TLFPAGECOUNT"), "<absent>");
    EXPECT_EQ(DoneBoxes(), 0);  // started with arguments

    SetCommandWords({"-p", "-q"});
    ui.answers.push_back(IDYES);
    core.OnCountFilesInList();
    EXPECT_EQ(Published("TLFPAGECOUNT"), "2");
    EXPECT_EQ(Published("TLFWORDCOUNT"), "3");
    EXPECT_EQ(Published("TLFNOPAGETEXTCOUNT"), "1");
    EXPECT_EQ(Published("TLFGRAYCOUNT"), kNotCounted);
    EXPECT_EQ(Published("TLFCOLORCOUNT"), kNotCounted);
    std::string sourced = TempDir::ReadFile(win32::EnvironmentFilePath());
    EXPECT_NE(sourced.find("TLFPAGECOUNT='2'"), std::string::npos) << sourced;

    AddRow(dir / "missing.pdf");
    ui.answers.push_back(IDYES);
    core.OnCountFilesInList();
    EXPECT_EQ(Published("TLFPAGECOUNT"), "-1");  // the last file's texts, as built
}

// Stop while a long file is counted, wherever its count is: the row goes
// back to "Ready." with no values, nothing of it reaches the totals,
// the scripts' values, the exit value, the side reports or the CSV report,
// and the row counted before it keeps its results.
TEST_F(CountDriverTest, StopLeavesTheRowItCutShortUncounted) {
    TempRegistry registry;
    SetCommandWords({"-p", "-q"});  // the values are published
    COptionsDlg& o = core.m_optionsDlg;
    o.m_bCountWords = 1;
    const std::string reports = dir / "reports";
    fs::create_directory(reports);
    o.m_strWordsReportsPath = o.m_strInventoryPath = o.m_strColourReportPath = reports;
    core.m_bExitWithWords = true;
    // One worker gets the long file only when its row comes, so Stop on its
    // first step finds the worker at it (the file takes it far longer).
    core.m_nCountWorkers = 1;
    AddRow(TextFile("a.pdf", {{"one two"}, {"three"}}));
    AddRow(TextFile("long.pdf", std::vector<std::vector<std::string>>(3000, {"alpha beta gamma"})));
    AddRow(TextFile("c.pdf", {{"x"}}));
    // A report of an earlier count stays as it was.
    TempDir::WriteFile(reports + "/long.pdf_words_per_page_report.txt", "earlier");

    struct Case {
        const char* what;
        bool colour;
        std::string stopAt;  // the processing window's step when Stop is pressed
        int command = ids::IDC_PROCESSING_STOP;
    } cases[] = {
        {"while its worker counts it", false, "Counting pages"},
        {"in its word pass", false, "Page: 2/3000 count words"},
        {"in its colour pass", true, "Page: 2/3000 color analysis"},
        {"by Esc in its word pass", false, "Page: 2/3000 count words", ids::IDCANCEL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        o.m_bCountColourPages = c.colour;
        ui.onPump = [&] {
            if (!ui.modeless.empty() && ui.modeless[0]->texts[ids::IDC_PROCESSING_STATUS] == c.stopAt &&
                ui.modeless[0]->texts[ids::IDC_PROCESSING_FILE] == Cell(1, COL_FILENAME))
                ui.modeless[0]->onCommand(c.command);
        };
        ui.answers.push_back(IDYES);
        core.OnCountFilesInList();

        using V = std::vector<std::string>;
        const std::string colour = c.colour ? "0" : kNotCounted, gray = c.colour ? "2" : kNotCounted;
        EXPECT_EQ(Row(0), (V{"Done", "2", "3", "Yes", "0", "2,1", "11", colour, gray}));
        EXPECT_EQ(Row(1), (V{"Ready.", "", "", "", "", "", "", "", ""}));
        EXPECT_EQ(Cell(2, COL_STATUS), "Ready.");
        EXPECT_EQ(core.m_lTotalPages, 2);
        EXPECT_EQ(core.m_nTotalGrayPages, c.colour ? 2 : 0);
        EXPECT_EQ(core.m_nExitValue, 3);
        EXPECT_EQ(Published("TLFPAGECOUNT"), "2");
        EXPECT_EQ(Published("TLFWORDCOUNT"), "3");

        EXPECT_EQ(TempDir::ReadFile(reports + "/long.pdf_words_per_page_report.txt"), "earlier");
        for (const char* name : {"long.pdf_notext_report.txt", "long.pdf_words_inventory.csv",
                                 "long.pdf_color_report.csv"})
            EXPECT_FALSE(fs::exists(reports + "/" + name)) << name;
        EXPECT_TRUE(fs::exists(reports + "/a.pdf_words_inventory.csv"));
        EXPECT_EQ(TempDir::ReadFile(reports + "/notext_report.txt"), core.List().GetItemText(0, COL_FILENAME) + "\r\n");
        if (c.colour) {
            EXPECT_EQ(TempDir::ReadFile(reports + "/color_report.csv"),
                      "Filename,Color pages,Gray/BW pages\r\n" + core.List().GetItemText(0, COL_FILENAME) + ",0,2\r\n");
        }

        core.m_bCsvFromCommandLine = true;
        ASSERT_TRUE(core.WriteCsvReport(dir / "report.csv"));
        const std::string csv = TempDir::ReadFile(dir / "report.csv");
        const size_t longLine = csv.find(dir / "long.pdf");
        ASSERT_NE(longLine, std::string::npos);
        const std::string line = csv.substr(longLine, csv.find("\r\n", longLine) - longLine);
        EXPECT_NE(line.find(R"(,"","","","","","","","","Ready.")"), std::string::npos) << line;
        const std::string totals = R"("","","","","2","0",")" + std::string(c.colour ? "2" : "0") +
                                   R"(","3","11","1","0","","")" + "\r\n";
        EXPECT_EQ(csv.substr(csv.size() - totals.size()), totals) << csv;
    }
}

// The same where no worker program can be started and the files are counted
// in this process: a copy of these tests, run from a folder without one.
TEST_F(CountDriverTest, StopLeavesTheRowItCutShortUncountedWithoutWorkers) {
    const fs::path self = fs::read_symlink("/proc/self/exe");
    ASSERT_TRUE(fs::exists(self.parent_path() / "tallyleaf-counter"));
    fs::copy_file(self, dir / "tests");
    for (const char* library : {"libhuewell.so", "libtallyleaf_count.so"})
        fs::copy_file(self.parent_path() / library, dir / library);
    EXPECT_EQ(RunProgram({dir / "tests", "--gtest_brief=1",
                          "--gtest_filter=CountDriverTest.StopLeavesTheRowItCutShortUncounted"}),
              0);
}

// While the driver waits for a long file, the other workers count every
// file behind it, however many: the worker on the long file is held until
// they all have been read (or long past that), then let go.
TEST_F(CountDriverTest, FilesBehindALongOneAreCountedWhileItRuns) {
    core.m_optionsDlg.m_bCountWords = 1;
    core.m_nCountWorkers = 2;
    const std::string longFile = dir.Write("long.pdf", pdf_fixtures::SlowPdf(40));
    AddRow(longFile);
    const std::string shortFolder = dir / "short";
    fs::create_directory(shortFolder);
    const int shortFiles = 40;  // many times what two workers hold
    for (int i = 0; i < shortFiles; ++i)
        AddRow(dir.Write("short/" + std::to_string(i) + ".pdf",
                         pdf_fixtures::TextPdf(std::vector<std::vector<std::string>>(1 + i % 3, {"some words"}))));

    FilesRead watch(shortFolder);
    std::set<std::string> read;
    pid_t held = 0;
    size_t readWhileHeld = 0;
    bool released = false;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    ui.onPump = [&] {
        if (released) return;
        watch.Into(read);
        if (held == 0 && (held = WorkerReading(longFile)) != 0) ::kill(held, SIGSTOP);
        if (held == 0 || (read.size() < static_cast<size_t>(shortFiles) && std::chrono::steady_clock::now() < giveUp))
            return;
        readWhileHeld = read.size();
        ::kill(held, SIGCONT);
        released = true;
    };
    core.OnCountFilesInList();

    ASSERT_TRUE(released) << "the long file was not seen counted";
    EXPECT_EQ(readWhileHeld, static_cast<size_t>(shortFiles)) << "files behind the long one waited for it";
    EXPECT_EQ(Cell(0, COL_PAGES), "40");
    for (int i = 0; i < shortFiles; ++i) {
        EXPECT_EQ(Cell(1 + i, COL_STATUS), "Done");
        EXPECT_EQ(Cell(1 + i, COL_PAGES), std::to_string(1 + i % 3));
        EXPECT_EQ(Cell(1 + i, COL_WORDS), std::to_string(2 * (1 + i % 3)));
    }
}

TEST_F(CountDriverTest, StopDuringTheRawScanEndsTheRunAtOnce) {
    core.m_optionsDlg.m_bCountWords = 1;
    core.m_optionsDlg.m_strWordsReportsPath = dir.Path();
    // Poppler and the reader find no pages; the raw scan meets many '/'.
    AddRow(TextFile("slow.pdf", {{std::string(20000, '/')}}, "0"));
    AddRow(TextFile("b.pdf", {{"x"}}));
    ui.onPump = [&] {
        if (ui.pumps == 50 && !ui.modeless.empty()) ui.modeless[0]->onCommand(ids::IDC_PROCESSING_STOP);
    };
    core.OnCountFilesInList();
    EXPECT_EQ(Cell(0, COL_STATUS), "Ready.");
    EXPECT_EQ(Cell(1, COL_STATUS), "Ready.");
    EXPECT_EQ(core.m_lTotalPages, 0);
    EXPECT_TRUE(ui.modeless.empty());
    EXPECT_EQ(DoneBoxes(), 1);
    EXPECT_FALSE(fs::exists(dir / "slow.pdf_words_per_page_report.txt"));
    EXPECT_FALSE(fs::exists(dir / "notext_report.txt"));  // closed, and empty
}

TEST_F(CountDriverTest, RowDeletedDuringItsCountIsSkipped) {
    AddRow(TextFile("a.pdf", {{"x"}}));
    AddRow(TextFile("b.pdf", {{"x"}, {"y"}}));
    AddRow(TextFile("c.pdf", {{"x"}, {"y"}, {"z"}}));
    ui.onPump = [&] {
        int row = core.List().GetItemCount() > 1 ? 1 : -1;
        if (row >= 0 && Cell(row, COL_STATUS) == "Processing" && Cell(row, COL_FILENAME) == dir / "b.pdf")
            core.List().DeleteItem(row);
    };
    core.OnCountFilesInList();
    ASSERT_EQ(core.List().GetItemCount(), 2);
    EXPECT_EQ(Cell(0, COL_PAGES), "1");
    EXPECT_EQ(Cell(1, COL_PAGES), "3");
    EXPECT_EQ(core.m_lTotalPages, 4);
}

TEST_F(CountDriverTest, NoProcessingWindowWithOptionH) {
    core.m_bNoProgressDialog = true;
    AddRow(TextFile("a.pdf", {{"x"}}));
    std::set<int> templates;
    ui.onPump = [&] {
        for (auto* m : ui.modeless) templates.insert(m->templateId);
    };
    core.OnCountFilesInList();
    EXPECT_TRUE(templates.empty());
    EXPECT_EQ(Cell(0, COL_PAGES), "1");

    core.m_bNoProgressDialog = false;
    ui.answers.push_back(IDYES);
    core.OnCountFilesInList();
    EXPECT_EQ(templates, std::set<int>{ids::IDD_PROCESSING});
}

TEST_F(CountDriverTest, SecondCountWhileOneRunsIsRefused) {
    AddRow(TextFile("a.pdf", {{"x"}}));
    AddRow(TextFile("b.pdf", {{"x"}}));
    int nested = 0;
    ui.onPump = [&] {
        if (nested++ == 0) {
            EXPECT_FALSE(core.ExecuteCommand(ids::IDC_COUNT_BUTTON));
            core.OnCountFilesInList();  // returns at once
        }
    };
    core.OnCountFilesInList();
    EXPECT_EQ(DoneBoxes(), 1);
    EXPECT_EQ(core.m_lTotalPages, 2);
}

// A count of pages alone over many more rows than its workers run ahead:
// jobs go out in batches, several behind each running one, and every
// answer still lands on its own row, rows not in use passed over.
TEST_F(CountDriverTest, PagesOfALongListLandOnTheirOwnRows) {
    core.m_nCountWorkers = 2;
    const std::string folder = dir / "many";
    fs::create_directory(folder);
    const int files = 300;  // more than twice what two workers hold ahead
    long long expectedTotal = 0;
    for (int i = 0; i < files; ++i) {
        const int pages = 1 + (i * 7) % 9;
        AddRow(dir.Write("many/" + std::to_string(i) + ".pdf",
                         pdf_fixtures::TextPdf(std::vector<std::vector<std::string>>(pages, {"x"}))),
               i % 37 != 5);
        if (i % 37 != 5) expectedTotal += pages;
    }
    core.OnCountFilesInList();
    for (int i = 0; i < files; ++i) {
        SCOPED_TRACE(i);
        if (i % 37 == 5) {
            EXPECT_EQ(Cell(i, COL_PAGES), "");
            continue;
        }
        EXPECT_EQ(Cell(i, COL_STATUS), "Done");
        EXPECT_EQ(Cell(i, COL_PAGES), std::to_string(1 + (i * 7) % 9));
    }
    EXPECT_EQ(core.m_lTotalPages, expectedTotal);
}
