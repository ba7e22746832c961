// The Scan window and the Division dialog as real windows.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/textctrl.h>

#include <functional>

#include "app/core/list/division_dlg.h"
#include "app/core/list/scan_dlg.h"
#include "app/ui/template_dialog.h"
#include "app/ui/wx_user_interface.h"
#include "resources/tallyleaf_resources.h"
#include "tests/ui/template_dialog_driver.h"

namespace {

// The whole title must match. The result can be null when no such window is open, so callers check
// it before use.
CTemplateDialog* TopLevel(const wxString& title) {
    return FindTemplateDialog([&](CTemplateDialog& dialog) { return dialog.GetTitle() == title; });
}

// Null comes back both for a missing control and for one that is not a text box.
wxTextCtrl* Edit(CTemplateDialog& dialog, int id) { return dynamic_cast<wxTextCtrl*>(dialog.Control(id)); }

}  // namespace

TEST(ScanWindow, ShowsTheFolderAndStopHidesIt) {
    WxUserInterface ui(TallyleafResources());
    CScanDlg scan(ui);
    CTemplateDialog* window = TopLevel("Scan");
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->IsShown());
    scan.SetDirectory("/data/scans");
    ASSERT_NE(Edit(*window, ids::IDC_SCAN_DIRECTORY), nullptr);
    EXPECT_EQ(Edit(*window, ids::IDC_SCAN_DIRECTORY)->GetValue(), "/data/scans");
    EXPECT_FALSE(Edit(*window, ids::IDC_SCAN_DIRECTORY)->IsEditable());
    EXPECT_FALSE(scan.IsStopped());
    Click(*window, ids::IDC_SCAN_STOP);
    EXPECT_TRUE(scan.IsStopped());
    // The window is hidden, not destroyed, while the scan object lives, so the pointer found
    // earlier still serves here.
    EXPECT_FALSE(window->IsShown());
}

TEST(DivisionWindow, OffersItsNumbersAndTakesNewOnes) {
    WxUserInterface ui(TallyleafResources());
    CDivisionDlg division(ui);
    // DoModal blocks in its own event loop, so the steps are queued beforehand and run from inside
    // that loop, once the dialog is up.
    wxTheApp->CallAfter([] {
        CTemplateDialog* dialog = TopLevel("Division");
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(Edit(*dialog, ids::IDC_DIVISION_NUMBER)->GetValue(), "4");
        EXPECT_EQ(Edit(*dialog, ids::IDC_DIVISION_REMAINDER)->GetValue(), "1");
        // ChangeValue sends no text event, so the new numbers have to be read from the boxes when
        // OK is pressed.
        Edit(*dialog, ids::IDC_DIVISION_NUMBER)->ChangeValue("6");
        Edit(*dialog, ids::IDC_DIVISION_REMAINDER)->ChangeValue("2");
        Click(*dialog, ids::IDOK);
        // Should OK leave the dialog open, DoModal would never return; ending it with IDCANCEL
        // turns a hang into a failed check.
        if (dialog->IsModal()) dialog->EndDialog(ids::IDCANCEL);
    });
    EXPECT_EQ(division.DoModal(), IDOK);
    EXPECT_EQ(division.m_nNumber, 6);
    EXPECT_EQ(division.m_nRemainder, 2);
}
