// The main window's own commands: options, help and the about box.
#include "app/core/tallyleaf_core.h"
#include "platform/shell_open.h"

void CTallyleafCore::OnOptions() {
    m_optionsDlg.DoModal(m_ui);
    ShowTotals();
}

// The help file is looked for in the current folder, as it always was.
void CTallyleafCore::OnHtmlHelp() { ShellOpen("Tallyleaf.chm"); }

bool CTallyleafCore::OnHelpInfo() {
    OnHtmlHelp();
    return true;
}

void CTallyleafCore::OnAbout() {}
