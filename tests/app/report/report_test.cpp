// The CSV and text reports, their questions, and the commands that open
// side reports.
#include <gtest/gtest.h>

#include <cstdio>

#include <map>
#include <string>
#include <vector>

#include "app/core/count/csv_field.h"
#include "app/core/tallyleaf_core.h"
#include "platform/shell_open.h"
#include "resources/tallyleaf_ids.h"
#include "tests/support/scripted_user_interface.h"
#include "tests/support/temp_dir.h"

namespace {

using Cells = std::map<int, std::string>;

// Longer than the CSV report keeps: ExpectedCsvRows expects only 254 of these 300 bytes in the
// Words List field.
const std::string kLongWordsList(300, 'w');

// One row of every kind a count leaves, plus an unused one.
const std::vector<Cells> kRows = {
    {{COL_USE, "Yes"}, {COL_FILENAME, "/d/say \"hi\".pdf"}, {COL_FILESIZE, "1234"}, {COL_STATUS, "Done"},
     {COL_PAGES, "3"}, {COL_WORDS, "120"}, {COL_WORDS_ON_EVERY_PAGE, "Yes"}, {COL_NO_TEXT_PAGES, "0"},
     {COL_CREATED, "C1"}, {COL_MODIFIED, "M1"}, {COL_WORDS_LIST, "alpha beta"}, {COL_KEYWORDS, "kw"},
     {COL_CHARACTERS, "600"}, {COL_COLOUR_PAGES, "1"}, {COL_GRAY_PAGES, "2"}},
    {{COL_USE, "Yes"}, {COL_FILENAME, "/d/b.pdf"}, {COL_FILESIZE, "10"}, {COL_STATUS, "Ready."}},
    {{COL_USE, "Yes"}, {COL_FILENAME, "/d/c.pdf"}, {COL_FILESIZE, "20"}, {COL_STATUS, "Encrypted"}},
    {{COL_USE, "Yes"}, {COL_FILENAME, "/d/d.pdf"}, {COL_FILESIZE, "30"}, {COL_STATUS, "Corrupt"},
     {COL_PAGES, "Invalid"}, {COL_COLOUR_PAGES, "0"}, {COL_GRAY_PAGES, "0"}},
    {{COL_USE, "Yes"}, {COL_FILENAME, "/d/e.pdf"}, {COL_FILESIZE, "40"}, {COL_STATUS, "Done"}, {COL_PAGES, "5"},
     {COL_WORDS, "Not Counted, see Setup"}, {COL_WORDS_ON_EVERY_PAGE, "Not Counted, see Setup"},
     {COL_NO_TEXT_PAGES, "Not Counted, see Setup"}, {COL_CHARACTERS, "0"},
     {COL_COLOUR_PAGES, "Not Counted, see Setup"}, {COL_GRAY_PAGES, "Not Counted, see Setup"}},
    {{COL_USE, "No"}, {COL_FILENAME, "/d/f.pdf"}, {COL_STATUS, "Done"}, {COL_PAGES, "50"}, {COL_WORDS, "9"}},
    {{COL_USE, "Yes"}, {COL_FILENAME, "/d/" + std::string(70, 'g') + ".pdf"}, {COL_FILESIZE, "0"},
     {COL_STATUS, "Done"}, {COL_PAGES, "2"}, {COL_WORDS, "7"}, {COL_WORDS_ON_EVERY_PAGE, "No"},
     {COL_NO_TEXT_PAGES, "1"}, {COL_WORDS_LIST, kLongWordsList}, {COL_CHARACTERS, "40"},
     {COL_COLOUR_PAGES, "0"}, {COL_GRAY_PAGES, "2"}},
};

// The 13 fields in the order the CSV report writes them, which is neither the order of the cells
// in kRows nor all of them: the keywords cell "kw" has no field here. ExpectedCsvRows and
// kCsvTotals have to follow this order by hand.
const char kCsvHeader[] =
    "\"Filename\",\"File Bytes\",\"Created Time\",\"Modified Time\",\"Pages\",\"Color Pages\",\"Gray BW Pages\","
    "\"Words\",\"Characters\",\"Words On Every Page\",\"No Text Pages\",\"Words List\",\"Status\"\r\n";

// Written out by hand rather than derived from kRows, so a change to a row there must be repeated
// here and in kCsvTotals. The row whose use cell is "No" is left out, a cell that was never set
// becomes an empty quoted field, and the status "Done" comes out as "OK" while the other statuses
// pass unchanged.
std::string ExpectedCsvRows() {
    const std::string ncs = "\"Not Counted, see Setup\"";
    return "\"/d/say \"\"hi\"\".pdf\",\"1234\",\"C1\",\"M1\",\"3\",\"1\",\"2\",\"120\",\"600\",\"Yes\",\"0\","
           "\"alpha beta\",\"OK\"\r\n"
           "\"/d/b.pdf\",\"10\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"Ready.\"\r\n"
           "\"/d/c.pdf\",\"20\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"Encrypted\"\r\n"
           "\"/d/d.pdf\",\"30\",\"\",\"\",\"Invalid\",\"0\",\"0\",\"\",\"\",\"\",\"\",\"\",\"Corrupt\"\r\n"
           "\"/d/e.pdf\",\"40\",\"\",\"\",\"5\"," + ncs + "," + ncs + "," + ncs + ",\"0\"," + ncs + "," + ncs +
           ",\"\",\"OK\"\r\n"
           "\"/d/" + std::string(70, 'g') + ".pdf\",\"0\",\"\",\"\",\"2\",\"0\",\"2\",\"7\",\"40\",\"No\",\"1\",\"" +
           std::string(254, 'w') + "\",\"OK\"\r\n";
}

// Sums over the used rows of kRows: pages 3 + 5 + 2 = 10, words 120 + 7 = 127, characters 600 + 0
// + 40 = 640. "Invalid", "Not Counted, see Setup" and empty cells add nothing, and the unused
// row's 50 pages and 9 words stay out. Words On Every Page has no number to add, so its total is
// the count of "Yes", here 1.
const char kCsvTotals[] = "\"\",\"\",\"\",\"\",\"10\",\"1\",\"4\",\"127\",\"640\",\"1\",\"1\",\"\",\"\"\r\n";

// Pads the pages to 10 characters and the name to 60, but never cuts: the 77-character name in
// kRows comes out whole with no blanks after it.
std::string TextLine(const std::string& pages, const std::string& name) {
    // The size is compared first because the subtraction is unsigned: a text longer than its
    // column would otherwise ask for a huge run of blanks.
    std::string line = pages + std::string(pages.size() < 10 ? 10 - pages.size() : 0, ' ') + name;
    return line + std::string(name.size() < 60 ? 60 - name.size() : 0, ' ') + "\r\n";
}

// Same rows and order as ExpectedCsvRows, but quotes in a name are not doubled here. Rows without
// a page count start with ten blanks.
std::string ExpectedTextRows() {
    return TextLine("3", "/d/say \"hi\".pdf") + TextLine("", "/d/b.pdf") + TextLine("", "/d/c.pdf") +
           TextLine("Invalid", "/d/d.pdf") + TextLine("5", "/d/e.pdf") +
           TextLine("2", "/d/" + std::string(70, 'g') + ".pdf");
}

// The sum is followed by 60 blanks whatever its own width, so unlike TextLine it is not padded to
// the 10-character column.
std::string TextTotals(const std::string& sum) { return "\r\n" + sum + std::string(60, ' ') + "\r\n"; }

// GoogleTest builds a new fixture for each test, so the list, the recorded messages and the opened
// targets start empty every time. Only the shell opener outlives a test and has to be put back.
class ReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        previousOpener = SetShellOpener([this](const std::string& target) {
            opened.push_back(target);
            // True tells the core that the target was opened, so no error box joins the recorded
            // messages.
            return true;
        });
    }
    // The installed opener captures this fixture, which is gone after the test, so it must not
    // stay in place.
    void TearDown() override { SetShellOpener(previousOpener); }

    void AddRows(const std::vector<Cells>& rows) {
        for (const Cells& cells : rows) {
            // A row must have a COL_USE cell, as at() throws without one. Rows are appended, so
            // their indexes follow the order of the vectors passed in.
            int row = core.List().InsertItem(core.List().GetItemCount(), cells.at(COL_USE));
            for (const auto& [column, text] : cells) core.List().SetItemText(row, column, text);
        }
    }
    std::vector<std::string> Captions() const {
        std::vector<std::string> captions;
        for (const auto& m : ui.messages) captions.push_back(m.caption);
        return captions;
    }

    // Declared before core, which is constructed with it; members are built in this order and
    // destroyed in reverse.
    ScriptedUserInterface ui;
    CTallyleafCore core{ui};
    TempDir dir;
    std::vector<std::string> opened;
    ShellOpener previousOpener;
};

TEST_F(ReportTest, CommandLineReportsAreByteExactForEveryKindOfRow) {
    AddRows(kRows);
    // With these flags the reports ask nothing, offer nothing to open, and carry both header and
    // totals.
    core.m_bCsvFromCommandLine = core.m_bTextFromCommandLine = true;
    core.WriteCsvReport(dir / "r.csv");
    core.WriteTextReport(dir / "r.txt");
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(TempDir::ReadFile(dir / "r.csv"), kCsvHeader + ExpectedCsvRows() + kCsvTotals);
    EXPECT_EQ(TempDir::ReadFile(dir / "r.txt"), TextLine("Pages", "Filename") + ExpectedTextRows() + TextTotals("10"));
}

TEST_F(ReportTest, EmptyListOrNoUsedRowGivesHeaderAndZeroTotals) {
    core.m_bCsvFromCommandLine = core.m_bTextFromCommandLine = true;
    // Both rounds write to the same paths, so the second also shows that a report replaces an
    // existing file.
    for (bool withUnusedRow : {false, true}) {
        // Index 5 is the one row in kRows with "No" in its use cell; reordering kRows breaks this.
        if (withUnusedRow) AddRows({kRows[5]});
        core.WriteCsvReport(dir / "e.csv");
        core.WriteTextReport(dir / "e.txt");
        EXPECT_EQ(TempDir::ReadFile(dir / "e.csv"),
                  std::string(kCsvHeader) + "\"\",\"\",\"\",\"\",\"0\",\"0\",\"0\",\"0\",\"0\",\"0\",\"0\",\"\",\"\"\r\n");
        EXPECT_EQ(TempDir::ReadFile(dir / "e.txt"), TextLine("Pages", "Filename") + TextTotals("0"));
    }
}

TEST_F(ReportTest, SumsDoNotWrapAt32Bits) {
    // 3000000000 is already above the signed 32-bit maximum, and the sum is above the unsigned
    // one: wrapped, it would read 1705032704.
    AddRows({{{COL_USE, "Yes"}, {COL_PAGES, "3000000000"}}, {{COL_USE, "Yes"}, {COL_PAGES, "3000000000"}}});
    core.m_bTextFromCommandLine = true;
    core.WriteTextReport(dir / "big.txt");
    // The line break before and the blank after make sure the whole number is matched at the start
    // of a line.
    EXPECT_NE(TempDir::ReadFile(dir / "big.txt").find("\r\n6000000000 "), std::string::npos);
}

TEST_F(ReportTest, MenuCommandsAskSaveAndOfferToOpen) {
    // The expected text comes from a plain function pointer, so the lambdas in the table cannot
    // capture anything.
    struct Case {
        int command;
        const char* name;
        std::vector<std::string> captions;
        std::string (*expected)(bool header, bool totals);
    } cases[] = {
        {ids::ID_CSV_REPORT, "m.csv", {"CSV Report", "Export CSV Report", "File Saved", "Open File"},
         [](bool header, bool totals) {
             return (header ? kCsvHeader : "") + ExpectedCsvRows() + (totals ? kCsvTotals : "");
         }},
        {ids::ID_TEXT_REPORT, "m.txt", {"Text Report", "Export TXT Report", "File Saved", "Open File"},
         [](bool header, bool totals) {
             return (header ? TextLine("Pages", "Filename") : "") + ExpectedTextRows() +
                    (totals ? TextTotals("10") : "");
         }},
    };
    AddRows(kRows);
    for (const Case& c : cases) {
        // Each round starts from the same rows, and header and totals get opposite answers, so
        // mixing up the two questions would change the file.
        for (bool yes : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (yes ? " yes" : " no"));
            ui.messages.clear();
            opened.clear();
            const std::string path = dir / c.name;
            ui.saveAnswers = {path};
            // In the order the boxes appear: header, totals, the "File Saved" notice, open the
            // file.
            ui.answers = {yes ? IDYES : IDNO, yes ? IDNO : IDYES, IDOK, yes ? IDYES : IDNO};
            ASSERT_TRUE(core.ExecuteCommand(c.command));
            EXPECT_EQ(Captions(), c.captions);
            EXPECT_EQ(ui.messages[2].text, "Done");
            EXPECT_EQ(TempDir::ReadFile(path), c.expected(yes, !yes));
            EXPECT_EQ(opened, yes ? std::vector<std::string>{path} : std::vector<std::string>{});
        }
    }
    ui.messages.clear();
    // No box at all appears, which shows that the save dialog comes before the header and totals
    // questions.
    ASSERT_TRUE(core.ExecuteCommand(ids::ID_CSV_REPORT));  // the save dialog is cancelled
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(ReportTest, UnwritablePathGetsOneBoxAndNoSuccess) {
    AddRows(kRows);
    struct Case {
        std::string path;
        bool quiet;
    } cases[] = {
        {dir / "missing/r.csv", true},
        {dir.Path(), true},   // a folder
        {"", true},
        {"/dev/full", true},  // opens, but nothing can be written: no "Done"
        {"/dev/full", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ui.messages.clear();
        core.m_bCsvFromCommandLine = c.quiet;
        // Used only by the case that is not quiet; set again each round so that every round starts
        // with the same two answers.
        ui.answers = {IDYES, IDYES};
        core.WriteCsvReport(c.path);
        ASSERT_FALSE(ui.messages.empty());
        EXPECT_EQ(ui.messages.back().text, "Can't write to " + c.path);
        EXPECT_EQ(ui.messages.back().caption, "File Report Error");
        EXPECT_EQ(ui.messages.size(), c.quiet ? 1u : 3u);  // the two questions come first
    }
    EXPECT_TRUE(opened.empty());
    // The folder "missing" is not created for the report's sake either.
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));  // no temporary file left behind
}

TEST_F(ReportTest, SideReportCommandsOpenEachHighlightedRowsReport) {
    AddRows({{{COL_USE, "Yes"}, {COL_FILENAME, "/a/one.pdf"}},
             {{COL_USE, "No"}, {COL_FILENAME, "/a/two.pdf"}},
             {{COL_USE, "Yes"}, {COL_FILENAME, "/b/three.pdf"}},
             {{COL_USE, "Yes"}, {COL_FILENAME, "/b/four.pdf"}}});
    const std::string r = dir.Path();
    core.m_optionsDlg.m_strWordsReportsPath = r;
    // Reports exist for all four rows, so the absence of "three" below can only come from its not
    // being highlighted.
    for (const char* name : {"one", "two", "three", "four"})
        for (const char* suffix : {".pdf_words_per_page_report.txt", ".pdf_notext_report.txt"})
            TempDir::WriteFile(r + "/" + name + suffix, "1");
    std::remove((r + "/two.pdf_notext_report.txt").c_str());  // never written: not opened
    // Row 1 is marked "No" for use, yet its report is expected: highlighting decides here, not the
    // use cell.
    for (int row : {0, 1, 3}) core.List().SetHighlighted(row, true);

    ASSERT_TRUE(core.ExecuteCommand(ids::ID_SHOW_WORDS_PER_PAGE_REPORT));
    ASSERT_TRUE(core.ExecuteCommand(ids::ID_SHOW_NO_TEXT_REPORT));
    // One command after the other, and within a command in row order.
    EXPECT_EQ(opened, (std::vector<std::string>{
                          r + "/one.pdf_words_per_page_report.txt", r + "/two.pdf_words_per_page_report.txt",
                          r + "/four.pdf_words_per_page_report.txt", r + "/one.pdf_notext_report.txt",
                          r + "/four.pdf_notext_report.txt"}));

    opened.clear();
    ASSERT_TRUE(core.ExecuteCommand(ids::ID_OPEN_NO_TEXT_SUMMARY));  // COUNTWORDS off
    core.m_optionsDlg.m_bCountWords = 1;
    ASSERT_TRUE(core.ExecuteCommand(ids::ID_OPEN_NO_TEXT_SUMMARY));
    core.m_optionsDlg.m_strWordsReportsPath.clear();
    ASSERT_TRUE(core.ExecuteCommand(ids::ID_OPEN_NO_TEXT_SUMMARY));
    // Only the middle of the three calls opens the summary: it needs both word counting switched
    // on and a reports folder.
    EXPECT_EQ(opened, std::vector<std::string>{r + "/notext_report.txt"});
    EXPECT_TRUE(ui.messages.empty());
}

}  // namespace

// Quotes are doubled wherever they stand, the first and last characters
// and runs of them included; every other byte passes as it is.
TEST(CsvFieldQuoting, EveryQuoteDoubledNothingElseChanged) {
    // The case with a zero byte gives its lengths, since a plain literal would end at that byte: 5
    // bytes in, 7 with the two quotes.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "\"\""},
        {"plain, text", "\"plain, text\""},
        {"\"", "\"\"\"\""},
        {"\"a", "\"\"\"a\""},
        {"a\"", "\"a\"\"\""},
        {"a\"\"b\"c", "\"a\"\"\"\"b\"\"c\""},
        {std::string("n\0l\r\n", 5), std::string("\"n\0l\r\n\"", 7)},
    };
    for (const auto& [text, quoted] : cases) {
        EXPECT_EQ(QuotedCsvField(text), quoted) << text;
        // Starting with text already in place shows that the field is appended and the earlier
        // bytes are kept.
        std::string out = "x,";
        AppendQuotedCsvField(out, text);
        EXPECT_EQ(out, "x," + quoted) << text;
    }
}
