// The Gray/BW Analysis dialog: adds the colours of one page of a PDF to the
// colour library's gray exceptions.
#pragma once

#include <string>

#include "platform/user_interface.h"

class CGrayAnalysisDlg : public DialogLogic {
public:
    explicit CGrayAnalysisDlg(UserInterface& ui) : m_ui(ui) {}

    int TemplateId() const override;
    void OnInitDialog(DialogControls& dlg) override;
    void OnCommand(DialogControls& dlg, int id) override;

    std::string m_strFileName;
    int m_nPageNo = 1;

private:
    // Takes the file name and the page number from their boxes; false (after
    // saying so) when the page box holds no integer.
    bool TakeData(DialogControls& dlg);
    void OnBrowse(DialogControls& dlg);
    void OnAdd(DialogControls& dlg);
    void OnView(DialogControls& dlg);

    UserInterface& m_ui;
};
