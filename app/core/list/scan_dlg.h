// The modeless Scan window: shows the folder being walked and carries the
// stop flag that its Stop button sets. Without windows it only keeps the flag.
#pragma once

#include <memory>
#include <string>

#include "platform/user_interface.h"

class CScanDlg {
public:
    // Creates and shows the window; the stop flag starts cleared.
    explicit CScanDlg(UserInterface& ui);
    ~CScanDlg();
    CScanDlg(const CScanDlg&) = delete;
    CScanDlg& operator=(const CScanDlg&) = delete;

    // The folder being walked, shown in the window.
    void SetDirectory(const std::string& folder);
    const std::string& Directory() const { return m_strDirectory; }

    // Stop: sets the flag and hides the window at once.
    void OnStop();
    bool IsStopped() const { return m_state->m_bStop; }

private:
    // Shared with the window's command handler, which may outlive this
    // object until the toolkit has destroyed the window.
    struct State {
        bool m_bStop = false;
        ModelessDialog* window = nullptr;
        void Stop();
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
    std::string m_strDirectory;
    std::unique_ptr<ModelessDialog> m_window;
};
