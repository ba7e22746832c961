// Command lines whose words reach the other handlers: list files, the
// count, clearing and the removal of non-PDF rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/command_words.h"
#include "app/core/count/xpdf_settings.h"
#include "app/core/tallyleaf_core.h"
#include "tests/app/pdf_fixtures.h"
#include "tests/support/command_line_words.h"
#include "tests/support/scripted_user_interface.h"
#include "tests/support/temp_dir.h"
#include "tests/support/temp_registry.h"

namespace {

// Each test feeds a list of words through Run to one core and then checks the rows, the messages
// the scripted interface recorded, the exit value or the written reports. The words act from left
// to right, so the position of an option among the file names is part of what is tested. The core
// keeps its rows and flags between two Run calls of one test, and each test starts with a fresh
// fixture.
class CommandLineRunTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Runs once before the first test and leaves an existing settings file as it is.
        if (!XpdfSettingsExist()) CreateXpdfSettings();
    }
    CommandWordsReset resetWords;
    void Run(const std::vector<std::string>& words) { RunCommandLine(core, words); }
    // Joins the use mark and the name, so one comparison checks both along with the row order.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (int i = 0; i < core.List().GetItemCount(); ++i)
            names.push_back(core.List().GetItemText(i, COL_USE) + " " + core.List().GetItemText(i, COL_FILENAME));
        return names;
    }

    std::string TextFile(const std::string& name, const std::vector<std::vector<std::string>>& pages) {
        return dir.Write(name, pdf_fixtures::TextPdf(pages));
    }

    TempRegistry registry;  // a count of more than two words publishes its values
    ScriptedUserInterface ui;
    // Takes ui by reference, so ui has to be declared above it.
    CTallyleafCore core{ui};
    TempDir dir;
};

TEST_F(CommandLineRunTest, WordsHoldingLstAreListFiles) {
    // The leading "~" makes a row that is not in use, and the doubled carriage return must not end
    // up in the name.
    dir.Write("my.lst", "~/x/a.pdf\r\r\n/x/b.pdf\n");
    std::filesystem::create_directories(dir / "x.lst/files");
    dir.Write("x.lst/files/a.pdf", "/y/one.pdf\n");  // read as a list because of its folder
    // The five words give 1 + 2 + 1 + 0 + 1 rows.
    Run({dir / "c.pdf", dir / "my.lst", dir / "x.lst/files/a.pdf", dir / "none.lst", dir / "d.pdf"});
    EXPECT_EQ(Names(), (std::vector<std::string>{"Yes " + dir / "c.pdf", "No /x/a.pdf", "Yes /x/b.pdf",
                                                 "Yes /y/one.pdf", "Yes " + dir / "d.pdf"}));
    ASSERT_EQ(ui.messages.size(), 1u);  // the missing list file, and the run goes on
    EXPECT_EQ(ui.messages[0].caption, "Can't read list file.");
    EXPECT_EQ(core.m_strListFile, dir / "none.lst");
}

TEST_F(CommandLineRunTest, ClearKeepsTotalsAndQuietRemovalShowsNothing) {
    core.m_lTotalPages = 7;
    // -r drops the first two rows but not the total; -f then removes only d.txt.
    Run({dir / "a.pdf", dir / "b.txt", "-r", dir / "c.pdf", dir / "d.txt", "-s", "-f"});
    EXPECT_EQ(Names(), std::vector<std::string>{"Yes " + dir / "c.pdf"});
    EXPECT_EQ(core.m_lTotalPages, 7);
    EXPECT_TRUE(ui.messages.empty());

    Run({dir / "e.txt", "-f"});  // -s stays in force
    EXPECT_EQ(core.List().GetItemCount(), 1);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(CommandLineRunTest, RemovalWithoutQuietShowsItsCount) {
    Run({dir / "a.pdf", dir / "b.txt", "-f"});
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "1 file(s) removed from list.");
}

TEST_F(CommandLineRunTest, ExitValueIsTheLastCountedFilesCountAndWordOrderMatters) {
    core.m_optionsDlg.m_bCountWords = 1;
    const std::string a = TextFile("a.pdf", {{"one two three four"}, {"five"}});
    const std::string b = TextFile("b.pdf", {{"six seven"}, {}, {"eight"}});

    Run({a, b, "-W", "-h", "-p", "-q"});
    EXPECT_TRUE(ui.ended);
    EXPECT_EQ(core.List().GetItemText(1, COL_WORDS), "3");
    // The words of b, 2 + 0 + 1, not the 5 of a or the sum 8.
    EXPECT_EQ(ui.endResult, 3);
    EXPECT_TRUE(ui.modeless.empty());

    // -W after the count has no effect on it; a later count takes it.
    CTallyleafCore second{ui};
    // The interface is shared, and -q in the first run left this set.
    ui.ended = false;
    second.m_optionsDlg.m_bCountWords = 1;
    std::vector<const char*> argv = {"tallyleaf", a.c_str(), "-p", "-W"};
    // The 4 includes the program name.
    InitCommandWords(4, argv.data());
    second.ProcessCommandLine();
    EXPECT_EQ(second.m_nExitValue, 0);
    // Shows that the count did run, so the 0 above comes from the word order.
    EXPECT_EQ(second.List().GetItemText(0, COL_WORDS), "5");
}

TEST_F(CommandLineRunTest, CountThenReportHoldsTheCounts) {
    const std::string a = TextFile("a.pdf", {{"x"}, {"y"}});
    const std::string b = TextFile("b.pdf", {{"z"}});
    Run({a, b, "-h", "-P", "-p", "-C" + dir / "r.csv", "-T" + dir / "r.txt"});
    EXPECT_EQ(core.m_nExitValue, 1);
    const std::string csv = TempDir::ReadFile(dir / "r.csv");
    EXPECT_NE(csv.find("\"" + a + "\",\"" + std::to_string(std::filesystem::file_size(a))), std::string::npos);
    // The totals line: 2 + 1 pages.
    EXPECT_NE(csv.find("\"\",\"\",\"\",\"\",\"3\","), std::string::npos);
    EXPECT_NE(TempDir::ReadFile(dir / "r.txt").find("\r\n3" + std::string(60, ' ') + "\r\n"), std::string::npos);
}

}  // namespace
