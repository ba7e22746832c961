// The metadata object at start-up and the keywords column, through the
// built server registered in a registry of the test program's own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/core/metadata/metadex_server.h"
#include "app/core/tallyleaf_core.h"
#include "resources/tallyleaf_ids.h"
#include "tests/metadex/MetadexTestSupport.h"
#include "tests/support/registered_metadex.h"
#include "tests/support/scripted_user_interface.h"
#include "tests/support/temp_registry.h"
#include "tests/support/temp_work_folder.h"

namespace {

// Runs the core against the built metadata server and checks how start-up registers, keeps or
// replaces that server and which text reaches the keywords column. The environment is added while
// the program's globals are initialised, so GoogleTest sets it up before the first test;
// GoogleTest also owns and deletes it. A test typically writes sample PDFs, starts a core with
// OnInitDialog, sets the keywords option, adds rows or calls GetKeywords, and ends with
// RunExitPath. Tests about registration put a TempRegistry of their own in place first.
const ::testing::Environment* const kRegistered = ::testing::AddGlobalTestEnvironment(new RegisteredMetadexEnvironment);

class MetadexKeywordsTest : public ::testing::Test {
protected:
    // The members are built before this body runs, so the folder exists by now; the destructor
    // body unsets the variable before the folder is removed.
    MetadexKeywordsTest() { setenv("TMPDIR", temp.Path().c_str(), 1); }
    ~MetadexKeywordsTest() override { unsetenv("TMPDIR"); }

    std::string KeywordsOf(const std::string& info)
    {
        const std::string pdf = files.Write("k.pdf", metadextest::SamplePdf(info));
        // Kept to show that reading the keywords leaves the PDF byte for byte as it was.
        const std::string before = TempDir::ReadFile(pdf);
        CTallyleafCore core(ui);
        EXPECT_TRUE(core.OnInitDialog());
        core.m_optionsDlg.m_bKeywords = 1;
        core.AddFileRow(pdf, 1);
        // The capture starts just before the cell is read, because the keywords are fetched at
        // that moment and not when the row is added.
        testing::internal::CaptureStdout();
        const std::string keywords = core.List().GetItemText(0, COL_KEYWORDS);
        // The module's progress lines never reach the program's output.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        core.RunExitPath();
        EXPECT_EQ(TempDir::ReadFile(pdf), before);
        // The exchange file is gone again.
        EXPECT_TRUE(std::filesystem::is_empty(temp.Path()));
        return keywords;
    }

    TempWorkFolder work;
    // Two folders, because tests check that temp is empty at the end; the sample PDFs go into
    // files so that they do not count there.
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
    // The first case shows that &, < and > come back as plain characters. In the second, 0061 0026
    // 00E9 0020 003C 0062 is a, &, e acute, blank, <, b, and the e acute becomes the two bytes C3
    // A9.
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

TEST_F(MetadexKeywordsTest, KeywordsAreReadWhenTheColumnIsFirstReadAndNeverWithoutWindows)
{
    const std::string zeta = files.Write("z.pdf", metadextest::SamplePdf("/Keywords (zeta)"));
    const std::string alpha = files.Write("a.pdf", metadextest::SamplePdf("/Keywords (alpha)"));
    for (const bool windows : {false, true}) {
        SCOPED_TRACE(windows ? "windows" : "no display");
        // Set before the core is built, so that each round goes through start-up with its own
        // setting.
        ui.hasWindows = windows;
        CTallyleafCore core(ui);
        ASSERT_TRUE(core.OnInitDialog());
        core.m_optionsDlg.m_bKeywords = 1;
        core.AddFileRow(zeta, 1);
        core.AddFileRow(alpha, 1);
        // Adding the rows read nothing.
        EXPECT_EQ(core.List().IsItemTextDeferred(0, COL_KEYWORDS), windows);
        // Sorting on the column reads every cell.
        EXPECT_TRUE(core.ExecuteCommand(ids::ID_SORT_BY_KEYWORDS));
        // The rows were added as zeta, alpha, so with windows the sort has to read both cells to
        // exchange them.
        const std::vector<std::string> expected =
            windows ? std::vector<std::string>{"alpha", "zeta"} : std::vector<std::string>{"", ""};
        EXPECT_EQ((std::vector<std::string>{core.List().GetItemText(0, COL_KEYWORDS),
                                            core.List().GetItemText(1, COL_KEYWORDS)}),
                  expected);
        core.RunExitPath();
    }
    EXPECT_TRUE(std::filesystem::is_empty(temp.Path()));
}

TEST_F(MetadexKeywordsTest, AFirstStartRegistersTheServerBesideTheProgramSilently)
{
    std::string registeredByStart;
    {
        // The inner scope ends this registry before the tool gets its own below, so both texts are
        // built from nothing; registeredByStart carries the first one out.
        TempRegistry fresh;  // its file does not exist yet
        CTallyleafCore core(ui);
        ASSERT_TRUE(core.OnInitDialog());
        EXPECT_TRUE(ui.messages.empty());
        registeredByStart = fresh.Text();
        EXPECT_NE(registeredByStart.find("@=\"" + MetadexLibraryBesideProgram() + "\""), std::string::npos);
        core.RunExitPath();
        EXPECT_EQ(core.DialogResult(), 0);
    }
    // The keys and paths are the registration tool's.
    TempRegistry byTool;
    ASSERT_EQ(RegisterMetadexForTests(), 0);
    // The whole texts are compared, so start-up and the tool have to write the same keys in the
    // same form.
    EXPECT_EQ(byTool.Text(), registeredByStart);
}

namespace {

// The complete text of a registry that holds just this one entry, so a test can write it and later
// compare the whole registry to see that nothing was changed.
std::string RegistrationOf(const std::string& library)
{
    return "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\CLSID\\"
           "{97D24184-7D5E-43B1-8A0C-2146D223C1FF}\\InprocServer32]\n@=\"" +
           library + "\"\n\n";
}

}  // namespace

TEST_F(MetadexKeywordsTest, ARegisteredServerThatDoesNotLoadCutsTheStartUpShortSayingWhy)
{
    // There, so kept, whoever's it is.
    const std::string notALibrary = files.Write("libmetadex.so", "not a library");
    // The loader's own wording differs between systems, so the test compares this beginning and
    // then checks that more text follows it.
    const std::string text = "Error in the DLL\ncannot load " + notALibrary + ": ";  // then the loader's reason
    TempRegistry registry;
    registry.Write(RegistrationOf(notALibrary));
    CTallyleafCore core(ui);
    // Start-up stops here before the settings are loaded. The registration stays as it was,
    // because the file it names exists, even though it cannot be loaded.
    EXPECT_FALSE(core.OnInitDialog());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text.rfind(text, 0), 0u) << ui.messages[0].text;
    EXPECT_GT(ui.messages[0].text.size(), text.size());
    EXPECT_FALSE(core.m_bSettingsLoaded);
    EXPECT_EQ(registry.Text(), RegistrationOf(notALibrary));
    // Closing the empty window ends with the could-not-start status and
    // leaves the settings file alone.
    core.RunExitPath();
    EXPECT_EQ(core.DialogResult(), kExitCouldNotStart);
    EXPECT_FALSE(std::filesystem::exists("setup.ini"));
    // With no server loaded the keywords are empty, even for a PDF that could be read.
    EXPECT_EQ(core.GetKeywords(files.Write("k.pdf", metadextest::SamplePdf())), "");
}

TEST_F(MetadexKeywordsTest, ARegisteredServerThatIsGoneGivesWayToTheOneBesideTheProgramInABox)
{
    TempRegistry registry;
    // No file stands at this path, and that is what lets start-up replace the entry. It then goes
    // on normally, but with a box, unlike a first start with nothing registered, which is silent.
    registry.Write(RegistrationOf("/nonexistent/libmetadex.so"));
    CTallyleafCore core(ui);
    ASSERT_TRUE(core.OnInitDialog());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "The registered metadata server /nonexistent/libmetadex.so is gone; " +
                                       MetadexLibraryBesideProgram() + " was registered in its place.");
    EXPECT_EQ(ui.messages[0].caption, "Tallyleaf");
    EXPECT_NE(registry.Text().find("@=\"" + MetadexLibraryBesideProgram() + "\""), std::string::npos);
    core.RunExitPath();
    EXPECT_EQ(core.DialogResult(), 0);
}

TEST_F(MetadexKeywordsTest, OnlyPdfFilesThatAreNotEncryptedAreAsked)
{
    // This file is read first, so the empty answers for the other two cannot come from a server
    // that does not work at all.
    const std::string pdf = files.Write("k.pdf", metadextest::SamplePdf("/Keywords (secret)"));
    // A list of files for the module, named like one.
    const std::string list = files.Write("list.txt", pdf + "\n");
    const std::string encrypted = files / "enc.pdf";
    // Needs the qpdf program. The exit status is asserted because a missing output file could also
    // give empty keywords and let the check below pass for the wrong reason.
    ASSERT_EQ(RunProgram({"qpdf", "--encrypt", "", "owner", "256", "--", pdf, encrypted}), 0);
    CTallyleafCore core(ui);
    ASSERT_TRUE(core.OnInitDialog());
    core.m_optionsDlg.m_bKeywords = 1;
    EXPECT_EQ(core.GetKeywords(pdf), "secret");
    EXPECT_EQ(core.GetKeywords(list), "");
    EXPECT_EQ(core.GetKeywords(encrypted), "");
    core.RunExitPath();
    EXPECT_TRUE(std::filesystem::is_empty(temp.Path()));
}
