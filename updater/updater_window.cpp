/*
 * Gives an update check its window and its dialogs. Run carries out the whole check first, while
 * the window is still hidden; the check calls back into this object to write fields, pump events,
 * show message boxes and make the offer. Only a check that has not ended by itself leads to the
 * modal loop, whose result then replaces the check's own.
 */
#include "updater/updater_window.h"

#include <wx/app.h>
#include <wx/icon.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>

#include "app/ui/message_box.h"
#include "app/ui/wx_text.h"
#include "updater/new_version_dlg.h"
#include "updater/updater_dlg.h"
#include "updater/updater_ids.h"
#include "updater/updater_resources.h"

using namespace updater_ids;

CUpdaterWindow::CUpdaterWindow() : CBackgroundDialog(IDD_UPDATER_DIALOG, wxMINIMIZE_BOX)
{
    SwallowEnterAndEscape();
    LoadBackground(IDB_BACKGROUND);
    wxBitmap icon = LoadUpdaterBitmap(IDR_MAINFRAME);
    // Without a usable bitmap the window keeps its default icon.
    if (icon.IsOk()) {
        wxIcon windowIcon;
        windowIcon.CopyFromBitmap(icon);
        SetIcon(windowIcon);
    }
    // The About item sits where the desktop lets a program put it: in the
    // window's context menu.
    Bind(wxEVT_CONTEXT_MENU, &CUpdaterWindow::OnContextMenu, this);
}

int CUpdaterWindow::Run(CUpdaterDlg& check)
{
    check.OnInitDialog();
    if (check.HasEnded())
        return check.Result();
    return ShowModal();
}

void CUpdaterWindow::MessageBox(const std::string& text, MessageIcon icon)
{
    long style = wxOK | (icon == MessageIcon::Stop ? wxICON_ERROR : wxICON_EXCLAMATION);
    ShowMessageBox(nullptr, ToWx(text), "Updater", style);
}

int CUpdaterWindow::RunNewVersionDlg(const std::string& text, const std::string& question)
{
    CNewVersionDlg offer(text, question);
    return offer.ShowModal();
}

void CUpdaterWindow::ShowFields(const UpdaterFields& fields)
{
    SetItemText(IDC_PRODUCT_NAME, fields.productName);
    SetItemText(IDC_INSTALLED_VERSION, fields.installedVersion);
    SetItemText(IDC_STATUS, fields.status);
    SetItemText(IDC_MAKER_VERSION, fields.makerVersion);
    SetItemText(IDC_DOWNLOAD_SITE_VERSION, fields.downloadSiteVersion);
}

void CUpdaterWindow::PumpMessages()
{
    // The argument true makes a nested call return quietly instead of raising an assertion, in
    // case an event handled here pumps again.
    if (wxTheApp)
        wxTheApp->Yield(true);
}

void CUpdaterWindow::OnContextMenu(wxContextMenuEvent&)
{
    std::string about = UpdaterResources().LoadString(IDS_ABOUTBOX);
    if (about.empty())
        return;
    wxMenu menu;
    menu.Append(IDM_ABOUTBOX, ToWx(about));
    // Dismissing the menu yields wxID_NONE, which opens nothing.
    if (GetPopupMenuSelectionFromUser(menu) == IDM_ABOUTBOX) {
        CUpdaterAboutDlg dialog;
        dialog.ShowModal();
    }
}
