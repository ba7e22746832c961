// The metadata object at start-up and the keywords column, through the
// built server registered in a registry of the test program's own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/core/tallyleaf_core.h"
#include "tests/metadex/MetadexTestSupport.h"
#include "tests/support/registered_metadex.h"
#include "tests/support/scripted_user_interface.h"
#include "tests/support/temp_registry.h"
#include "tests/support/temp_work_folder.h"

namespace {

// Runs a CTallyleafCore against small generated PDFs and checks what reaches its keywords column.
// Each test hands the core a scripted user interface and calls OnInitDialog; where that succeeds,
// it sets the keywords option by hand, then adds a row or asks GetKeywords directly. RunExitPath
// closes the work. The environment is added during static initialisation because googletest must
// know it before the tests start, and googletest then owns the object.
const ::testing::Environment* const kRegistered = ::testing::AddGlobalTestEnvironment(new RegisteredMetadexEnvironment);

class MetadexKeywordsTest : public ::testing::Test {
protected:
    // Members are built before this body runs, so temp already exists. The PDFs go to files
    // instead, which lets a test demand that temp is empty at the end.
    MetadexKeywordsTest() { setenv("TMPDIR", temp.Path().c_str(), 1); }
    ~MetadexKeywordsTest() override { unsetenv("TMPDIR"); }

    // Takes one PDF through start-up, row and exit, and also checks that its bytes are unchanged.
    std::string KeywordsOf(const std::string& info)
    {
        const std::string pdf = files.Write("k.pdf", metadextest::SamplePdf(info));
        const std::string before = TempDir::ReadFile(pdf);
        CTallyleafCore core(ui);
        EXPECT_TRUE(core.OnInitDialog());
        core.m_optionsDlg.m_bKeywords = 1;
        core.AddFileRow(pdf, 1);
        core.RunExitPath();
        EXPECT_EQ(TempDir::ReadFile(pdf), before);
        // The exchange file is gone again.
        EXPECT_TRUE(std::filesystem::is_empty(temp.Path()));
        return core.List().GetItemText(0, COL_KEYWORDS);
    }

    TempWorkFolder work;
    TempDir temp, files;
    ScriptedUserInterface ui;
};

}  // namespace

TEST_F(MetadexKeywordsTest, TheColumnTakesTheKeywordsElementOnly)
{
    struct Case {
        const char* info;
        const char* keywords;
    };
    // In the UTF-16 case 00E9 becomes the bytes C3 A9 and 003C a plain <, so markup characters
    // must arrive unescaped.
    for (const Case& c : {
             Case{"/Keywords (alpha, beta & <gamma>)", "alpha, beta & <gamma>"},
             // UTF-16 with a byte-order mark, shown as UTF-8.
             Case{"/Keywords <FEFF0061002600E90020003C0062>", "a&\xC3\xA9 <b"},
             // Another entry that holds the tag stands before Keywords.
             Case{"/Author (x<Keywords>y) /Keywords (real)", "real"},
             Case{"/Title (no keywords)", ""},
         })
        EXPECT_EQ(KeywordsOf(c.info), c.keywords) << c.info;
}

TEST_F(MetadexKeywordsTest, WithTheOptionOffTheColumnStaysEmpty)
{
    const std::string pdf = files.Write("k.pdf", metadextest::SamplePdf());
    CTallyleafCore core(ui);
    ASSERT_TRUE(core.OnInitDialog());
    core.m_optionsDlg.m_bKeywords = 0;
    core.AddFileRow(pdf, 1);
    EXPECT_EQ(core.List().GetItemText(0, COL_KEYWORDS), "");
    core.RunExitPath();
}

TEST_F(MetadexKeywordsTest, AnUnregisteredServerShowsTheBoxAndCutsTheStartUpShort)
{
    // Declared before the core, so it outlives it.
    TempRegistry empty;
    CTallyleafCore core(ui);
    EXPECT_FALSE(core.OnInitDialog());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Class not registered");
    EXPECT_FALSE(core.m_bSettingsLoaded);
    core.RunExitPath();
    // Start-up stopped before the settings were loaded, so the exit path must leave no settings
    // file behind.
    EXPECT_FALSE(std::filesystem::exists("setup.ini"));
    EXPECT_EQ(core.GetKeywords(files.Write("k.pdf", metadextest::SamplePdf())), "");
}

TEST_F(MetadexKeywordsTest, OnlyPdfFilesThatAreNotEncryptedAreAsked)
{
    const std::string pdf = files.Write("k.pdf", metadextest::SamplePdf("/Keywords (secret)"));
    // A list of files for the module, named like one.
    const std::string list = files.Write("list.txt", pdf + "\n");
    const std::string encrypted = files / "enc.pdf";
    // Encrypted from the same PDF, so an empty answer below cannot come from missing keywords.
    ASSERT_EQ(RunProgram({"qpdf", "--encrypt", "", "owner", "256", "--", pdf, encrypted}), 0);
    CTallyleafCore core(ui);
    ASSERT_TRUE(core.OnInitDialog());
    core.m_optionsDlg.m_bKeywords = 1;
    EXPECT_EQ(core.GetKeywords(pdf), "secret");
    // The list names the PDF above, so "secret" here would mean the list had been followed.
    EXPECT_EQ(core.GetKeywords(list), "");
    EXPECT_EQ(core.GetKeywords(encrypted), "");
    core.RunExitPath();
    EXPECT_TRUE(std::filesystem::is_empty(temp.Path()));
}
