/*
 * Gives the About box its web and mail link addresses as it opens, and lets the splash screen
 * close itself: opening starts a timer, whose first tick stops it and ends the dialog with IDOK.
 */
#include "app/core/about/about_dialogs.h"

#include <string>

#include "resources/maker_settings.h"
#include "resources/tallyleaf_ids.h"

int CAboutDlg::TemplateId() const { return ids::IDD_ABOUTBOX; }

void CAboutDlg::OnInitDialog(DialogControls& dlg) {
    dlg.SetLinkAddress(ids::IDC_ABOUT_HOME_LINK, kHomePageAddress);
    dlg.SetLinkAddress(ids::IDC_ABOUT_EMAIL_LINK, std::string("mailto:") + kSupportEmailAddress);
}

int CSplashDlg::TemplateId() const { return ids::IDD_SPLASH; }

void CSplashDlg::OnInitDialog(DialogControls& dlg) { dlg.SetTimer(kTimerId, kShowMilliseconds); }

void CSplashDlg::OnTimer(DialogControls& dlg, int) {
    dlg.KillTimer(kTimerId);
    dlg.EndDialog(IDOK);
}
