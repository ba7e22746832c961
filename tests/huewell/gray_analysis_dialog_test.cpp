// The Gray/BW Analysis dialog's logic with scripted answers, over the real
// colour library and a registry folder of its own.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/core/count/gray_analysis_entry.h"
#include "platform/shell_open.h"
#include "platform/whole_file.h"
#include "resources/tallyleaf_ids.h"
#include "support/scripted_user_interface.h"
#include "support/temp_dir.h"
#include "support/temp_registry.h"
#include "test_pdf.h"

namespace {

// Goes through the dialog once, from the empty start to Cancel, with the user's answers prepared
// beforehand. RunGrayAnalysisDialog runs the stored action, whose clicks depend on each other: the
// list must get the page's red before the second Add can be refused. Messages, opened files and
// the written list are gathered on the way and compared afterwards.
TEST(GrayAnalysisDialog, BrowseAddAndViewWithTheirMessages)
{
    TempRegistry registry;
    const std::string pdf = registry.folder() + "/red page.pdf";
    TempDir::WriteFile(pdf, MakeTestPdf({{"1 0 0 rg 20 20 100 100 re f"}}));
    std::vector<std::string> opened;
    // The opener keeps a reference to the local list, so the previous one has to be put back
    // before this test ends.
    ShellOpener previous = SetShellOpener([&](const std::string& target) {
        opened.push_back(target);
        return true;
    });

    ScriptedUserInterface ui;
    // One answer for each Browse, in order. The empty one stands for a cancelled file dialog.
    ui.openAnswers = {"", pdf};
    ui.dialogActions[ids::IDD_GRAYBW] = [&](ScriptedDialog& dlg) {
        EXPECT_EQ(dlg.GetItemText(ids::IDC_GRAY_FILE_NAME), "");
        EXPECT_EQ(dlg.GetItemText(ids::IDC_GRAY_PAGE_NO), "1");
        dlg.Click(ids::IDC_GRAY_ADD);  // no file yet
        // No file is chosen at this point either, yet no message is expected, so the page number
        // is looked at before the file. The same goes for "one", which brings up the message about
        // integers and not the one about the file.
        dlg.Type(ids::IDC_GRAY_PAGE_NO, "0");
        dlg.Click(ids::IDC_GRAY_ADD);  // page below 1: nothing at all
        dlg.Type(ids::IDC_GRAY_PAGE_NO, "one");
        dlg.Click(ids::IDC_GRAY_ADD);  // not an integer
        dlg.Type(ids::IDC_GRAY_PAGE_NO, "1");
        dlg.Click(ids::IDC_GRAY_BROWSE);  // cancelled: nothing changes
        EXPECT_EQ(dlg.GetItemText(ids::IDC_GRAY_FILE_NAME), "");
        dlg.Click(ids::IDC_GRAY_BROWSE);
        EXPECT_EQ(dlg.GetItemText(ids::IDC_GRAY_FILE_NAME), pdf);
        dlg.Click(ids::IDC_GRAY_ADD);  // added: no message
        // The page's only colour, 255,0,0, is in the list since the click before, so this one ends
        // in the "not added" message.
        dlg.Click(ids::IDC_GRAY_ADD);  // nothing new to add
        dlg.Click(ids::IDC_GRAY_VIEW);
        dlg.Click(ids::IDCANCEL);
    };
    RunGrayAnalysisDialog(ui);
    SetShellOpener(previous);

    std::vector<std::string> texts;
    for (const auto& m : ui.messages)
        texts.push_back(m.text);
    // Five clicks on Add give three messages: page 0 is passed over in silence, and the one
    // successful addition says nothing.
    EXPECT_EQ(texts, (std::vector<std::string>{"Please select a pdf file to do analysis on!", "Please enter an integer.",
                                               "Error, not added - please check file"}));
    EXPECT_EQ(opened, std::vector<std::string>{pdf});
    std::string list;
    platform::ReadFileContents(registry.folder() + "/PDFPageColorGray.csv", list);
    // A single row although Add was clicked twice on the same page, so the refused click did not
    // write the colour again.
    EXPECT_EQ(list, "Red,Green,Blue\r\n255,0,0\r\n");
}

}  // namespace
