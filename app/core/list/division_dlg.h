// The small dialog that asks for the divisor n and the remainder r of the
// remainder sort and selection. Its numbers stay for the next use.
#pragma once

#include "platform/user_interface.h"

class CDivisionDlg : public DialogLogic {
public:
    explicit CDivisionDlg(UserInterface& ui) : m_ui(ui) {}

    // IDOK after OK, 0 after Cancel, Esc or the close box.
    int DoModal();

    int TemplateId() const override;
    void OnInitDialog(DialogControls& dlg) override;
    void OnCommand(DialogControls& dlg, int id) override;

    int m_nNumber = 4;
    int m_nRemainder = 1;

private:
    UserInterface& m_ui;
};
