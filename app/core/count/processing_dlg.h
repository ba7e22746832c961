// The modeless progress window of a count: the file being counted, the
// current step, and a Stop button that sets the flag the count samples.
#pragma once

#include <memory>
#include <string>

#include "platform/user_interface.h"

class CProcessingDlg {
public:
    // Shows the window where windows can be shown; the object (and its
    // stop flag) exists either way.
    explicit CProcessingDlg(UserInterface& ui);
    CProcessingDlg(const CProcessingDlg&) = delete;
    CProcessingDlg& operator=(const CProcessingDlg&) = delete;

    bool StopRequested() const { return m_bStopRequested; }
    void OnInitDialog() { m_bStopRequested = false; }
    // Puts the file and status texts to the window.
    void UpdateData();
    // Shows "Page: page/pages step" as the status.
    void ShowPageStep(int page, int pages, const char* step);
    void OnCommand(int id);

    std::string m_strFileText;
    std::string m_strStatusText;

private:
    bool m_bStopRequested = false;
    std::unique_ptr<ModelessDialog> m_window;
};
