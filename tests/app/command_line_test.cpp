// The command line's words: option words, file words and patterns, acted
// on in their order.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/command_words.h"
#include "app/core/list/wildcard_match.h"
#include "app/core/tallyleaf_core.h"
#include "tests/support/command_line_words.h"
#include "tests/support/scripted_user_interface.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(WildcardMatch, Table) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"*.pdf", "a.pdf", true},      {"*.pdf", "A.PDF", true},     {"*.pdf", "a.pdf.txt", false},
        {"*.pdf", ".pdf", true},       {"a?c", "abc", true},         {"a?c", "ac", false},
        {"*", "", true},               {"", "", true},               {"", "a", false},
        {"*a*b", "xxaxxbxb", true},    {"*a*b", "xxaxxbx", false},   {"**", "x", true},
        {"*.*", "report.PDF", true},   {"*.*", "README", false},     {"[ab].pdf", "a.pdf", false},
        {"[ab].pdf", "[AB].pdf", true}, {"d\xC3\xA9j\xC3\xA0.pdf", "d\xC3\xA9j\xC3\xA0.pdf", true},
        // "?" is one letter of a UTF-8 name, and letters beyond ASCII have
        // case too: r?sum?.pdf finds résumé.pdf, *SUMÉ* finds résumé.pdf.
        {"r?sum?.pdf", "r\xC3\xA9sum\xC3\xA9.pdf", true},
        {"*SUM\xC3\x89*", "r\xC3\xA9sum\xC3\xA9.pdf", true},
        {"*sum\xC3\xA9.PDF", "R\xC3\x89SUM\xC3\x89.pdf", true},
        {"?", "\xC3\xA9", true},       {"??", "\xC3\xA9", false},  {"?", "\xE2\x82\xAC", true},
        {"?", "\xF0\x9F\x93\x84", true},  // four bytes, one letter
        {"\xD0\x94\xD0\x9E\xD0\x9A*", "\xD0\xB4\xD0\xBE\xD0\xBA.pdf", true},  // ДОК*, док.pdf
        {"*\xCF\x82.pdf", "\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3.PDF", true},  // final sigma against Σ
        {"stra\xC3\x9F""e", "STRA\xE1\xBA\x9E""E", true},               // ß against ẞ
        {"\xC3\xA9", "\xC3\xA8", false},
        // A byte outside a well-formed sequence is one letter that only
        // the same byte matches (a Latin-1 é, a cut or overlong sequence).
        {"?.pdf", "\xE9.pdf", true},   {"\xE9.pdf", "\xE9.PDF", true}, {"\xE9.pdf", "\xC9.pdf", false},
        {"?", "\xC3", true},           {"??", "\xC3(", true},       {"??", "\xC0\xAF", true},
        {"???", "\xED\xA0\x80", true},  // a surrogate is three bytes
        {"\xC3?", "\xC3\xA9", false},  // a raw byte never matches part of a letter
    };
    for (const Case& c : cases) EXPECT_EQ(WildcardMatch(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
    // A long run of stars against a long name stays quick.
    EXPECT_FALSE(WildcardMatch(std::string(40, '*') + "b", std::string(5000, 'a')));
}

class CommandLineTest : public ::testing::Test {
protected:
    CommandWordsReset resetWords;
    void Run(const std::vector<std::string>& words) { RunCommandLine(core, words); }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (int i = 0; i < core.List().GetItemCount(); ++i) names.push_back(core.List().GetItemText(i, COL_FILENAME));
        return names;
    }

    ScriptedUserInterface ui;
    CTallyleafCore core{ui};
    TempDir dir;
};

TEST_F(CommandLineTest, PatternsAddPlainFilesOfOneFolder) {
    for (const char* name : {"a.pdf", "B.PDF", "c.txt", ".hidden.pdf", "noext"}) dir.Write(name, "x");
    mkdir((dir / "folder.pdf").c_str(), 0755);
    mkdir((dir / "sub").c_str(), 0755);
    dir.Write("sub/d.pdf", "x");

    struct Case {
        std::string pattern;
        std::vector<std::string> names;
    } cases[] = {
        {dir / "*.pdf", {dir / "a.pdf", dir / "B.PDF"}},
        {dir / "*.*", {dir / "a.pdf", dir / "B.PDF", dir / "c.txt"}},
        {dir / "?.txt", {dir / "c.txt"}},
        {dir / "*", {dir / "a.pdf", dir / "B.PDF", dir / "c.txt", dir / "noext"}},
        {dir / "*.doc", {}},
        {dir / "nothere/*.pdf", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        core.List().DeleteAllItems();
        Run({c.pattern});
        EXPECT_EQ(Names(), c.names);  // in name order, so that runs repeat
        for (int i = 0; i < core.List().GetItemCount(); ++i) EXPECT_EQ(core.List().GetItemText(i, COL_USE), "Yes");
    }

    // Without a folder part the pattern is looked up in the current folder
    // and the names stay relative.
    const std::string previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.Path());
    core.List().DeleteAllItems();
    Run({"*.pdf"});
    std::filesystem::current_path(previous);
    EXPECT_EQ(Names(), (std::vector<std::string>{"a.pdf", "B.PDF"}));
}

TEST_F(CommandLineTest, FileWordsBecomeRowsInWordOrder) {
    dir.Write("b.pdf", "12345");
    dir.Write("quo\"te .pdf", "123");
    // A word is the name as the shell passed it: quotes and blanks left in
    // it belong to the name.
    Run({dir / "b.pdf", dir / "quo\"te .pdf", " ", dir / "missing.pdf", "\"-q\"", "-"});
    EXPECT_EQ(Names(),
              (std::vector<std::string>{dir / "b.pdf", dir / "quo\"te .pdf", " ", dir / "missing.pdf", "\"-q\""}));
    EXPECT_EQ(core.List().GetItemText(0, COL_FILESIZE), "5");
    EXPECT_EQ(core.List().GetItemText(1, COL_FILESIZE), "3");
    EXPECT_EQ(core.List().GetItemText(3, COL_FILESIZE), "0");  // a missing file is still a row
    EXPECT_FALSE(ui.ended);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(CommandLineTest, RunFlagsAndValues) {
    core.m_bNoProgressDialog = true;  // cleared by the walk itself
    Run({"-W", "-N", "-P", "-R", "-G", "-Zcolours.csv", "-t5", "-x", "-Wextra"});
    EXPECT_TRUE(core.m_bExitWithWords && core.m_bExitWithNoTextPages && core.m_bExitWithPages &&
                core.m_bExitWithColourPages && core.m_bExitWithGrayPages);
    EXPECT_EQ(core.m_szColourSummaryName, "colours.csv");
    EXPECT_EQ(core.m_optionsDlg.m_nThresholdWords, 5);
    EXPECT_FALSE(core.m_bNoProgressDialog);
    EXPECT_FALSE(core.m_bNoRemovalMessage);

    Run({"-h", "-s", "-t", "-t99999999999"});
    EXPECT_TRUE(core.m_bNoProgressDialog);
    EXPECT_TRUE(core.m_bNoRemovalMessage);
    EXPECT_EQ(core.m_optionsDlg.m_nThresholdWords, 2147483647);  // read like atoi, saturating
    EXPECT_EQ(core.List().GetItemCount(), 0);
}

TEST_F(CommandLineTest, ReportsInOneRunAndAnUnwritablePathDoesNotStopIt) {
    dir.Write("a.pdf", "x");
    Run({dir / "a.pdf", "-C" + dir / "no/such/r.csv", "-C" + dir / "r.csv", "-T" + dir / "r.txt", dir / "late.pdf"});
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Can't write to " + dir / "no/such/r.csv");
    EXPECT_TRUE(core.m_bCsvFromCommandLine && core.m_bTextFromCommandLine);
    EXPECT_EQ(core.m_szCsvReportPath, dir / "r.csv");
    EXPECT_EQ(core.m_szTextReportPath, dir / "r.txt");
    // The reports hold the rows named before them, with header and totals.
    const std::string csv = TempDir::ReadFile(dir / "r.csv");
    EXPECT_EQ(csv.rfind("\"Filename\"", 0), 0u);
    EXPECT_NE(csv.find(dir / "a.pdf"), std::string::npos);
    EXPECT_EQ(csv.find("late.pdf"), std::string::npos);
    EXPECT_NE(TempDir::ReadFile(dir / "r.txt").find("\r\n0" + std::string(60, ' ') + "\r\n"), std::string::npos);
    EXPECT_EQ(Names().back(), dir / "late.pdf");

    // Later menu commands skip their questions too.
    ui.saveAnswers = {dir / "menu.csv"};
    core.OnCsvReport();
    EXPECT_EQ(ui.messages.size(), 1u);
    const std::string menuCsv = TempDir::ReadFile(dir / "menu.csv");
    EXPECT_EQ(menuCsv.rfind("\"Filename\"", 0), 0u);
    EXPECT_NE(menuCsv.find("late.pdf"), std::string::npos);
}

TEST_F(CommandLineTest, QuitEndsTheRunWithTheExitValueAndLaterWordsAreIgnored) {
    core.m_nExitValue = 300;
    Run({dir / "a.pdf", "-q", dir / "b.pdf", "-C" + dir / "r.csv"});
    EXPECT_TRUE(ui.ended);
    EXPECT_EQ(ui.endResult, 300);
    EXPECT_EQ(Names(), std::vector<std::string>{dir / "a.pdf"});
    EXPECT_FALSE(std::filesystem::exists(dir / "r.csv"));
}

TEST_F(CommandLineTest, AReportOrListFileThatFailsEndsTheRunWithItsOwnStatus) {
    for (const std::string& word : {"-C" + dir / "no/such/r.csv", "-T" + dir / "no/such/r.txt", dir / "none.lst"}) {
        SCOPED_TRACE(word);
        ScriptedUserInterface failingUi;
        CTallyleafCore failing{failingUi};
        failing.m_nExitValue = 5;  // a count's value does not hide the failure
        RunCommandLine(failing, {dir / "a.pdf", word, "-q"});
        EXPECT_EQ(failingUi.messages.size(), 1u);
        EXPECT_TRUE(failingUi.ended);
        EXPECT_EQ(failingUi.endResult, kExitWordFailed);
    }
}

}  // namespace
