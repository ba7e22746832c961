/*
 * Runs a modal dialog that edits two integers, a number and a remainder. The members fill the
 * boxes at the start and change only when OK finds both boxes valid, so Cancel or a bad entry
 * leaves them as they were.
 */
#include "app/core/division_dlg.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "resources/tallyleaf_ids.h"

namespace {
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
}  // namespace

// Accepts blanks around an optionally signed decimal: " +12 " gives 12, while "1 2" and "-" fail.
// The value is written only on success.
bool ParseDialogInteger(const std::string& text, int& value) {
    size_t begin = 0, end = text.size();
    while (begin < end && IsBlank(text[begin])) ++begin;
    while (end > begin && IsBlank(text[end - 1])) --end;
    std::string number = text.substr(begin, end - begin);
    size_t digits = (!number.empty() && (number[0] == '+' || number[0] == '-')) ? 1 : 0;
    if (digits == number.size()) return false;
    for (size_t i = digits; i < number.size(); ++i)
        if (number[i] < '0' || number[i] > '9') return false;
    errno = 0;
    long long parsed = std::strtoll(number.c_str(), nullptr, 10);
    // Two limits apply: 2147483648 fits a long long but exceeds a 32-bit INT_MAX, while a far
    // longer number sets ERANGE.
    if (errno == ERANGE || parsed < INT_MIN || parsed > INT_MAX) return false;
    value = static_cast<int>(parsed);
    return true;
}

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
    // Both boxes are parsed into locals first, so a bad remainder cannot leave a new number
    // stored.
    for (int box : {ids::IDC_DIVISION_NUMBER, ids::IDC_DIVISION_REMAINDER}) {
        int& value = box == ids::IDC_DIVISION_NUMBER ? number : remainder;
        if (!ParseDialogInteger(dlg.GetItemText(box), value)) {
            m_ui.MessageBox("Please enter an integer.", "", MB_OK | MB_ICONWARNING);
            dlg.SetFocus(box);
            return;
        }
    }
    m_nNumber = number;
    m_nRemainder = remainder;
    // Shows the stored values in plain form, so "+07" becomes "7".
    OnInitDialog(dlg);
    dlg.EndDialog(IDOK);
}
