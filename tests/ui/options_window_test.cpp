// The Options dialog and the folder chooser as real windows.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dirctrl.h>
#include <wx/textctrl.h>

#include <filesystem>
#include <functional>

#include "app/core/list/folder_chooser.h"
#include "app/core/settings/options_dlg.h"
#include "app/ui/template_dialog.h"
#include "app/ui/wx_user_interface.h"
#include "resources/tallyleaf_resources.h"
#include "tests/support/temp_work_folder.h"
#include "tests/ui/template_dialog_driver.h"

namespace {

CTemplateDialog* ModalDialog() {
    return FindTemplateDialog([](CTemplateDialog& dialog) { return dialog.IsModal(); });
}

// Runs `steps` inside the next modal dialog's loop, then makes sure the
// dialog ends even when a step failed.
void InNextDialog(std::function<void(CTemplateDialog&)> steps) {
    // Queued now and run by the event loop of the dialog opened next, so InNextDialog has to come
    // before the blocking call, DoModal or ChooseFolder. The steps are copied because this
    // function has returned by then; locals they capture by reference must live until that call
    // returns.
    wxTheApp->CallAfter([steps] {
        CTemplateDialog* dialog = ModalDialog();
        ASSERT_NE(dialog, nullptr);
        steps(*dialog);
        // A failed ASSERT inside the steps leaves only the steps, so control still gets here and
        // the blocking call can return. Steps that ended the dialog themselves skip this.
        if (dialog->IsModal()) dialog->EndDialog(ids::IDCANCEL);
    });
}

// The marker for a control that is no wxTextCtrl keeps a wrong id from passing as an empty box.
wxString Text(CTemplateDialog& dialog, int id) {
    auto* text = dynamic_cast<wxTextCtrl*>(dialog.Control(id));
    return text ? text->GetValue() : wxString("<not an edit box>");
}

}  // namespace

TEST(OptionsWindow, ShowsTheSettingsAndSaveExitWritesTheFile) {
    TempWorkFolder folder;
    TempWorkFolder::WriteFile("setup.ini", "VALIDATE\r\nTHRESHOLDWORDS;3\r\n");
    WxUserInterface ui(TallyleafResources());
    COptionsDlg options;
    InNextDialog([](CTemplateDialog& dialog) {
        EXPECT_EQ(dialog.GetTitle(), "Options");
        auto* validate = dynamic_cast<wxCheckBox*>(dialog.Control(ids::IDC_VALIDATE));
        ASSERT_NE(validate, nullptr);
        EXPECT_TRUE(validate->GetValue());
        EXPECT_EQ(Text(dialog, ids::IDC_THRESHOLD_WORDS), "3");
        auto* reader = dynamic_cast<wxTextCtrl*>(dialog.Control(ids::IDC_ACROBAT_PATH));
        ASSERT_NE(reader, nullptr);
        EXPECT_FALSE(reader->IsEditable());
        for (int id : {ids::IDC_BROWSE_READER, ids::IDC_BROWSE_WORDS_REPORTS, ids::IDC_BROWSE_INVENTORY,
                       ids::IDC_BROWSE_COLOUR_REPORTS, ids::IDC_GRAY_ANALYSIS, ids::IDC_OPTIONS_CANCEL})
            EXPECT_NE(dynamic_cast<wxButton*>(dialog.Control(id)), nullptr) << id;
        // ChangeValue sends no text event, so the 25 expected in m_nCountNPages and in
        // "COUNTNPAGES;25" has to be picked up from the box without one.
        dynamic_cast<wxTextCtrl*>(dialog.Control(ids::IDC_COUNT_N_PAGES))->ChangeValue("25");
        Click(dialog, ids::IDC_SAVE_EXIT);
    });
    EXPECT_EQ(options.DoModal(ui), 1);
    EXPECT_EQ(options.m_nCountNPages, 25);
    std::string written = TempWorkFolder::ReadFile("setup.ini");
    EXPECT_NE(written.find("VALIDATE\r\n"), std::string::npos);
    EXPECT_NE(written.find("COUNTNPAGES;25\r\n"), std::string::npos);
}

TEST(FolderChooserWindow, SelectingInTheTreeFillsTheEditBox) {
    TempWorkFolder start;
    std::filesystem::create_directory(start / "inner");
    WxUserInterface ui(TallyleafResources());
    std::string chosen = start.Path();
    std::string inner = start / "inner";
    InNextDialog([&](CTemplateDialog& dialog) {
        EXPECT_EQ(dialog.GetTitle(), "Directory...");
        EXPECT_EQ(Text(dialog, ids::IDC_FOLDER_EDIT), start.Path());
        auto* tree = dynamic_cast<wxGenericDirCtrl*>(dialog.Control(ids::IDC_FOLDER_TREE));
        ASSERT_NE(tree, nullptr);
        // The box is read right after SetPath, with no turn of the event loop between, so the
        // selection has to reach it during that call.
        tree->SetPath(inner);
        EXPECT_EQ(Text(dialog, ids::IDC_FOLDER_EDIT), inner);
        // SetValue, unlike ChangeValue, sends a text event, which lets the dialog switch OK off
        // for an empty box and on again below.
        dynamic_cast<wxTextCtrl*>(dialog.Control(ids::IDC_FOLDER_EDIT))->SetValue("");
        EXPECT_FALSE(dialog.Control(ids::IDOK)->IsEnabled());
        dynamic_cast<wxTextCtrl*>(dialog.Control(ids::IDC_FOLDER_EDIT))->SetValue(inner);
        EXPECT_TRUE(dialog.Control(ids::IDOK)->IsEnabled());
        Click(dialog, ids::IDOK);
    });
    EXPECT_TRUE(ChooseFolder(ui, "Directory...", chosen));
    EXPECT_EQ(chosen, inner);
}

TEST(FolderChooserWindow, WithoutAUsableInitialFolderTheTreeSelectionIsOfferedAndCancelKeepsTheValue) {
    WxUserInterface ui(TallyleafResources());
    for (std::string initial : {"", "/no/such/folder"}) {
        SCOPED_TRACE(initial);
        std::string chosen = initial;
        InNextDialog([&](CTemplateDialog& dialog) {
            auto* tree = dynamic_cast<wxGenericDirCtrl*>(dialog.Control(ids::IDC_FOLDER_TREE));
            ASSERT_NE(tree, nullptr);
            // Where the tree stands without a start folder depends on the machine, so the expected
            // text is taken from the tree, and OK is expected to be on exactly when that path is
            // not empty.
            EXPECT_EQ(Text(dialog, ids::IDC_FOLDER_EDIT), tree->GetPath());
            EXPECT_EQ(dialog.Control(ids::IDOK)->IsEnabled(), !tree->GetPath().empty());
            Click(dialog, ids::IDCANCEL);
        });
        // The value stays as it went in, empty or the missing path, though the box offered the
        // tree's path.
        EXPECT_FALSE(ChooseFolder(ui, "Directory...", chosen));
        EXPECT_EQ(chosen, initial);
    }
}

TEST(OptionsWindow, GrayAnalysisButtonOpensTheGrayBwDialog) {
    TempWorkFolder folder;
    WxUserInterface ui(TallyleafResources());
    COptionsDlg options;
    bool shown = false;
    InNextDialog([&](CTemplateDialog& dialog) {
        // Has to be queued before the click below, so that it is pending when the Gray/BW dialog
        // starts its own loop.
        wxTheApp->CallAfter([&] {
            // Options is still modal underneath, so IsModal() alone, as in ModalDialog(), would
            // not tell the two apart; the title does.
            CTemplateDialog* gray = FindTemplateDialog(
                [](CTemplateDialog& d) { return d.IsModal() && d.GetTitle() == "Gray/BW Analysis"; });
            ASSERT_NE(gray, nullptr);
            shown = true;
            EXPECT_EQ(Text(*gray, ids::IDC_GRAY_FILE_NAME), "");
            EXPECT_EQ(Text(*gray, ids::IDC_GRAY_PAGE_NO), "1");
            for (auto [id, label] : {std::pair{ids::IDC_GRAY_BROWSE, "&Browse"}, std::pair{ids::IDC_GRAY_VIEW, "&View"},
                                     std::pair{ids::IDC_GRAY_ADD, "Add"}})
                EXPECT_EQ(gray->Control(id)->GetLabel(), label);
            Click(*gray, ids::IDCANCEL);
            EXPECT_FALSE(gray->IsModal());
        });
        Click(dialog, ids::IDC_GRAY_ANALYSIS);
        Click(dialog, ids::IDC_OPTIONS_CANCEL);
    });
    options.DoModal(ui);
    // Stays false if the inner steps never ran, in which case their own checks would have reported
    // nothing.
    EXPECT_TRUE(shown);
}
