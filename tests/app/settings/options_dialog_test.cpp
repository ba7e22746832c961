// The Options dialog over "setup.ini": what it shows, what Save/Exit,
// Enter, Cancel and Esc keep, its Browse buttons, and the main window's
// start-up and exit around the settings.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/core/tallyleaf_core.h"
#include "resources/tallyleaf_ids.h"
#include "tests/support/scripted_user_interface.h"
#include "tests/support/temp_work_folder.h"

using namespace ids;

namespace {

// Settings are saved under the relative name "setup.ini", so each test relies on `folder` giving
// it a working folder where that file does not exist yet. The checks that nothing was written
// depend on this. `options` outlives a single DoModal, which lets a test open the dialog
// repeatedly and see what its members carry from one opening to the next.
struct OptionsDialogTest : ::testing::Test {
    TempWorkFolder folder;
    ScriptedUserInterface ui;
    COptionsDlg options;
    // This only stores the actions; they run inside the next DoModal, so call it first. A second
    // call replaces the earlier script for the dialog.
    void Script(std::function<void(ScriptedDialog&)> actions) { ui.dialogActions[IDD_OPTIONS] = std::move(actions); }
    // The folder chooser that a folder Browse button opens types `path`.
    void ChooserTypes(const std::string& path) {
        // `path` is captured by value because the chooser opens later, during DoModal, when the
        // argument of ChooserTypes may be gone.
        ui.dialogActions[IDD_FOLDER_CHOOSER] = [path](ScriptedDialog& d) {
            d.Type(IDC_FOLDER_EDIT, path);
            d.Click(ids::IDOK);
        };
    }
};

}  // namespace

// Walks the whole round trip: file to members to controls on opening, then controls to members to
// file on Save/Exit.
TEST_F(OptionsDialogTest, OpeningReadsTheFileAndSaveExitWritesTheControls) {
    TempWorkFolder::WriteFile("setup.ini", "SPLASH\r\nTHRESHOLDWORDS;7\r\nINVENTORYPATH;/inv\r\nKEYWORDS;1\r\n");
    options.m_nCountNPages = 9;  // e.g. from the command line: the file's value replaces it
    Script([](ScriptedDialog& d) {
        EXPECT_TRUE(d.IsChecked(IDC_NO_SPLASH));
        EXPECT_TRUE(d.IsChecked(IDC_KEYWORDS));
        EXPECT_FALSE(d.IsChecked(IDC_VALIDATE));
        EXPECT_EQ(d.GetItemText(IDC_THRESHOLD_WORDS), "7");
        // The file has no COUNTNPAGES line, so the 9 set above gives way to 0: reading resets this
        // number before it looks at the lines.
        EXPECT_EQ(d.GetItemText(IDC_COUNT_N_PAGES), "0");
        EXPECT_EQ(d.GetItemText(IDC_INVENTORY_PATH), "/inv");
        d.Check(IDC_NO_SPLASH, false);
        d.Check(IDC_COUNT_COLOUR_PAGES, true);
        // A leading blank and a minus sign are accepted. " -4" becomes the integer -4 and is
        // written back without the blank.
        d.Type(IDC_COUNT_N_PAGES, " -4");
        d.Type(IDC_COLOUR_REPORT_PATH, "/colour");
        d.Click(IDC_SAVE_EXIT);
    });
    EXPECT_EQ(options.DoModal(ui), 1);
    EXPECT_EQ(options.m_nCountNPages, -4);
    // The whole file is compared, so order counts. SPLASH disappears because its box was unticked,
    // and COUNTCOLORPAGES appears as a bare key because its box was ticked. KEYWORDS carries its
    // value instead, and the reader path is the built-in default, since the starting file did not
    // name one.
    EXPECT_EQ(TempWorkFolder::ReadFile("setup.ini"),
              "ACROBATPATH;C:\\Program Files\\Adobe\\Acrobat 7.0\\Reader\\AcroRd32.exe\r\nWORDSREPORTSPATH;\r\n"
              "INVENTORYPATH;/inv\r\nCOLORPAGEREPORT;/colour\r\nTHRESHOLDWORDS;7\r\nDOSSCRIPT;\r\n"
              "COUNTNPAGES;-4\r\nKEYWORDS;1\r\nCOUNTCOLORPAGES\r\n");
}

TEST_F(OptionsDialogTest, ANumberBoxWithoutAnIntegerKeepsTheDialogOpenAndWritesNothing) {
    // The whole text must be an int: "12x", "1.5" and "0x10" start with digits but have a rest,
    // and 99999999999 is above 2147483647. The file reader is more lenient and takes what it can
    // from such values.
    for (const char* bad : {"", "12x", "1.5", "99999999999", "0x10"}) {
        SCOPED_TRACE(bad);
        // `ui` is shared by all rounds, so the count of two messages below holds only if each
        // round starts from an empty list.
        ui.messages.clear();
        Script([&](ScriptedDialog& d) {
            d.Check(IDC_VALIDATE, true);
            d.Type(IDC_THRESHOLD_WORDS, bad);
            d.Click(IDC_SAVE_EXIT);
            EXPECT_FALSE(d.Ended());
            // Enter goes through the same number check as Save/Exit, which gives the second
            // message.
            d.PressEnter();
            EXPECT_FALSE(d.Ended());
        });
        EXPECT_EQ(options.DoModal(ui), ids::IDCANCEL);  // closed by the test afterwards
        ASSERT_EQ(ui.messages.size(), 2u);
        EXPECT_EQ(ui.messages[0].text, "Please enter an integer.");
        EXPECT_FALSE(std::filesystem::exists("setup.ini"));
        // The Validate box was ticked, yet its member is still 0. The refusal comes before any of
        // the controls is taken over, so a bad number cannot leave the members half updated.
        EXPECT_EQ(options.m_bValidate, 0);  // nothing was taken
    }
}

// Three openings of one dialog object, with no "setup.ini" at any point, so whatever persists does
// so in the members alone.
TEST_F(OptionsDialogTest, EnterTakesTheValuesWithoutWritingAndSwitchesSurviveTheNextOpening) {
    Script([](ScriptedDialog& d) {
        d.Check(IDC_COUNT_WORDS, true);
        d.Check(IDC_FILTER, true);
        d.PressEnter();
    });
    // Enter returns 1 just as Save/Exit does, so the result tells a caller that the values were
    // taken, not that they were written.
    EXPECT_EQ(options.DoModal(ui), 1);
    EXPECT_FALSE(std::filesystem::exists("setup.ini"));
    EXPECT_EQ(options.m_bCountWords, 1);
    EXPECT_EQ(options.m_bFilter, 1);

    Script([](ScriptedDialog& d) {
        EXPECT_TRUE(d.IsChecked(IDC_COUNT_WORDS));  // kept: the file has no line for it
        EXPECT_FALSE(d.IsChecked(IDC_FILTER));      // reset by every reading
        d.Check(IDC_VALIDATE, true);
        d.Click(IDC_OPTIONS_CANCEL);
        EXPECT_FALSE(d.IsChecked(IDC_VALIDATE));  // the controls show the members again
    });
    // The Cancel button returns 0, while Esc further down returns IDCANCEL. Both drop the ticked
    // Validate box, but a caller comparing results has to expect two different values.
    EXPECT_EQ(options.DoModal(ui), 0);
    EXPECT_EQ(options.m_bValidate, 0);

    Script([](ScriptedDialog& d) {
        d.Check(IDC_VALIDATE, true);
        d.PressEscape();
    });
    EXPECT_EQ(options.DoModal(ui), ids::IDCANCEL);
    EXPECT_EQ(options.m_bValidate, 0);
    EXPECT_FALSE(std::filesystem::exists("setup.ini"));
}

// Three kinds of Browse outcome in one opening: a choice, a cancelled chooser, and a refusal
// because a number box is invalid. The order of clicks matters, since the scripted answers are
// used up in turn.
TEST_F(OptionsDialogTest, BrowseButtons) {
    ChooserTypes(folder / "words");
    ui.answers.push_back(ids::IDYES);  // create the missing folder
    ui.openAnswers = {"/usr/bin/evince", ""};
    Script([&](ScriptedDialog& d) {
        // What the user typed and ticked before a Browse stays as left.
        d.Type(IDC_INVENTORY_PATH, "/unsaved");
        d.Check(IDC_COUNT_WORDS, true);
        d.Type(IDC_THRESHOLD_WORDS, "4");
        d.Click(IDC_BROWSE_WORDS_REPORTS);
        EXPECT_EQ(d.GetItemText(IDC_WORDS_REPORTS_PATH), folder / "words");
        EXPECT_EQ(d.GetItemText(IDC_INVENTORY_PATH), "/unsaved");
        EXPECT_TRUE(d.IsChecked(IDC_COUNT_WORDS));
        EXPECT_EQ(d.GetItemText(IDC_THRESHOLD_WORDS), "4");
        d.Check(IDC_VALIDATE, true);
        d.Click(IDC_BROWSE_READER);
        EXPECT_EQ(d.GetItemText(IDC_ACROBAT_PATH), "/usr/bin/evince");
        EXPECT_TRUE(d.IsChecked(IDC_VALIDATE));
        d.Click(IDC_BROWSE_READER);  // cancelled
        EXPECT_EQ(d.GetItemText(IDC_ACROBAT_PATH), "/usr/bin/evince");
        // A number box without an integer is told first; no chooser opens.
        d.Type(IDC_COUNT_N_PAGES, "x");
        // The chooser is still scripted to type the words folder, so an unchanged inventory path
        // shows that the number check stopped the click before any folder was picked.
        d.Click(IDC_BROWSE_INVENTORY);
        EXPECT_EQ(d.GetItemText(IDC_INVENTORY_PATH), "/unsaved");
        EXPECT_EQ(d.GetItemText(IDC_COUNT_N_PAGES), "x");
        d.Click(IDC_OPTIONS_CANCEL);
    });
    // Cancel returns 0 here too, although the two browsed paths checked below have already reached
    // the members.
    EXPECT_EQ(options.DoModal(ui), 0);
    ASSERT_EQ(ui.messages.size(), 2u);  // the new folder's question, the integer
    EXPECT_EQ(ui.messages[1].text, "Please enter an integer.");
    // What Browse chose stays in force after Cancel.
    EXPECT_EQ(options.m_strWordsReportsPath, folder / "words");
    EXPECT_EQ(options.m_strAcrobatPath, "/usr/bin/evince");
    EXPECT_TRUE(std::filesystem::is_directory(folder / "words"));
    // Two requests for the two reader clicks; the folder buttons use the chooser dialog and add
    // none. Just the first request's starting folder is checked, as the reader path has changed by
    // the second.
    ASSERT_EQ(ui.openRequests.size(), 2u);
    EXPECT_EQ(ui.openRequests[0].title, "Open Acrobat Reader Program File");
    EXPECT_EQ(ui.openRequests[0].path, "/usr/bin/");
    EXPECT_EQ(ui.openRequests[0].filter, "All Files *.*|*.*");
    EXPECT_EQ(ui.openRequests[0].defaultExt, "");  // programs have no extension to add
}

TEST_F(OptionsDialogTest, APathWithALineBreakIsRefusedAndNeverSplitsTheFile) {
    // Written as it stands, this one value would become three lines: a path, a VALIDATE switch and
    // a new ACROBATPATH. The next reading would then change two settings the user never touched.
    const std::string evil = "/reports\r\nVALIDATE\r\nACROBATPATH;/tmp/evil-viewer.sh";
    // The folder really exists, so its line break is the reason for refusal, and no question about
    // creating it adds to the message count.
    std::filesystem::create_directory(folder / "a\nb");
    ChooserTypes(folder / "a\nb");
    ui.openAnswers = {"/tmp/evil\nVALIDATE"};
    Script([&](ScriptedDialog& d) {
        d.Click(IDC_BROWSE_WORDS_REPORTS);
        d.Click(IDC_BROWSE_READER);
        EXPECT_EQ(d.GetItemText(IDC_WORDS_REPORTS_PATH), "");
        d.Type(IDC_COLOUR_REPORT_PATH, evil);
        d.Click(IDC_SAVE_EXIT);
        EXPECT_FALSE(d.Ended());
        d.PressEnter();
        EXPECT_FALSE(d.Ended());
        d.PressEscape();
    });
    options.DoModal(ui);
    // One message for each attempt: two Browse clicks, Save/Exit and Enter. Esc adds none.
    ASSERT_EQ(ui.messages.size(), 4u);
    for (const auto& m : ui.messages) EXPECT_EQ(m.text, "Please enter a path without a line break.");
    EXPECT_FALSE(std::filesystem::exists("setup.ini"));
    EXPECT_EQ(options.m_strColourReportPath, "");
    EXPECT_EQ(options.m_strWordsReportsPath, "");
    EXPECT_EQ(options.m_strAcrobatPath, COptionsDlg().m_strAcrobatPath);

    // A value that got in some other way is left out, not split.
    options.m_strDosScript = "/x.par\nVALIDATE";
    // Setting members directly bypasses the dialog's checks, so SaveSettings has to do its own.
    // This value has a lone carriage return and the script path a lone line feed; either one must
    // be caught.
    options.m_strInventoryPath = "/inv\rSPLASH";
    // Leaving values out still counts as success: the result is 0.
    ASSERT_EQ(options.SaveSettings(ui), 0);
    const std::string text = TempWorkFolder::ReadFile("setup.ini");
    EXPECT_EQ(text.find("VALIDATE"), std::string::npos) << text;
    EXPECT_EQ(text.find("SPLASH"), std::string::npos) << text;
    // The key goes along with its value. VALIDATE and SPLASH are off here, so those words could
    // only have come from the split texts.
    EXPECT_EQ(text.find("DOSSCRIPT"), std::string::npos) << text;
}

TEST_F(OptionsDialogTest, TheExitPathWritesTheSettingsOnlyWhenTheStartUpReadThem) {
    {
        // OnInitDialog never runs for this object, so its members are mere defaults. Writing them
        // on exit would replace the user's settings with values that were never read.
        CTallyleafCore notStarted(ui);
        notStarted.RunExitPath();
        EXPECT_FALSE(std::filesystem::exists("setup.ini"));
    }
    TempWorkFolder::WriteFile("setup.ini", "COUNTWORDS\r\n");
    CTallyleafCore core(ui);
    ASSERT_TRUE(core.OnInitDialog());
    EXPECT_TRUE(core.m_bSettingsLoaded);
    EXPECT_EQ(core.m_optionsDlg.m_bCountWords, 1);

    // "/" exists already, so the chooser has no folder to create and asks nothing.
    ChooserTypes("/");
    Script([](ScriptedDialog& d) {
        d.Click(IDC_BROWSE_COLOUR_REPORTS);
        d.Click(IDC_OPTIONS_CANCEL);
    });
    EXPECT_TRUE(core.ExecuteCommand(ID_OPTIONS));
    // The dialog was cancelled, so the browsed path reaches the file through this call: the exit
    // path saves the members as they are.
    core.RunExitPath();
    std::string written = TempWorkFolder::ReadFile("setup.ini");
    EXPECT_NE(written.find("COLORPAGEREPORT;/\r\n"), std::string::npos);
    // The line end is part of the search because COUNTWORDSSPACES begins with the same letters.
    EXPECT_NE(written.find("COUNTWORDS\r\n"), std::string::npos);
}
