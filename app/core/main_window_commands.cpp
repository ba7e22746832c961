// The main window's own commands: options, help and the about box.
#include "app/core/about/about_dialogs.h"
#include "app/core/tallyleaf_core.h"

void CTallyleafCore::OnOptions() {
    m_optionsDlg.DoModal(m_ui);
    ShowTotals();
}

// The help file is looked for in the current folder, as it always was.
void CTallyleafCore::OnHtmlHelp() { m_ui.OpenWithDesktop("Tallyleaf.chm"); }

bool CTallyleafCore::OnHelpInfo() {
    OnHtmlHelp();
    return true;
}

void CTallyleafCore::OnAbout() {
    CAboutDlg about;
    m_ui.RunModal(about);
}

void CTallyleafCore::OnTimer(int id) {
    if (id != 1 || !m_bSplashArmed) return;
    m_bSplashArmed = false;  // at most once per run
    CSplashDlg splash;
    m_ui.RunModal(splash);
}
