#include "app/core/list/division_dlg.h"

#include <string>

#include "app/core/list/integer_text.h"
#include "resources/tallyleaf_ids.h"

int CDivisionDlg::DoModal() { return m_ui.RunModal(*this) == IDOK ? IDOK : 0; }

int CDivisionDlg::TemplateId() const { return ids::IDD_DIVISION; }

void CDivisionDlg::OnInitDialog(DialogControls& dlg) {
    dlg.SetItemText(ids::IDC_DIVISION_NUMBER, std::to_string(m_nNumber));
    dlg.SetItemText(ids::IDC_DIVISION_REMAINDER, std::to_string(m_nRemainder));
}

void CDivisionDlg::OnCommand(DialogControls& dlg, int id) {
    if (id == IDCANCEL) {
        dlg.EndDialog(0);
        return;
    }
    if (id != IDOK) return;
    // A box that holds no integer keeps the dialog open on that box, so the
    // command never runs with a number the user did not enter.
    int number = 0, remainder = 0;
    for (int box : {ids::IDC_DIVISION_NUMBER, ids::IDC_DIVISION_REMAINDER}) {
        int& value = box == ids::IDC_DIVISION_NUMBER ? number : remainder;
        if (!ParseInteger(dlg.GetItemText(box), value)) {
            m_ui.MessageBox("Please enter an integer.", "", MB_OK | MB_ICONWARNING);
            dlg.SetFocus(box);
            return;
        }
    }
    m_nNumber = number;
    m_nRemainder = remainder;
    OnInitDialog(dlg);
    dlg.EndDialog(IDOK);
}
