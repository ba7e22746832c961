// "New Version Available": offers the page of a newer version. Results:
// Update 1, Never 99, Not now and Cancel 2, closed from the title bar 0;
// Enter and Esc do nothing.
#pragma once

#include <string>

#include "updater/background_dialog.h"

class CNewVersionDlg : public CBackgroundDialog {
public:
    CNewVersionDlg(const std::string& text, const std::string& question);

    std::string m_strText;
    std::string m_strQuestion;

protected:
    void OnCommand(int id) override;
    void OnCloseWindow(wxCloseEvent& event) override;
};
