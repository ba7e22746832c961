#include "app/core/list/scan_dlg.h"

#include "resources/tallyleaf_ids.h"

void CScanDlg::State::Stop() {
    m_bStop = true;
    if (window) window->Hide();
}

CScanDlg::CScanDlg(UserInterface& ui) {
    std::shared_ptr<State> state = m_state;
    m_window = ui.CreateModeless(ids::IDD_SCAN, [state](int id) {
        // Stop, and also Esc or the close box: a hidden window could not be
        // stopped any more.
        if (id == ids::IDC_SCAN_STOP || id == ids::IDCANCEL) state->Stop();
    });
    m_state->window = m_window.get();
}

CScanDlg::~CScanDlg() { m_state->window = nullptr; }

void CScanDlg::SetDirectory(const std::string& folder) {
    m_strDirectory = folder;
    if (m_window) m_window->SetItemText(ids::IDC_SCAN_DIRECTORY, folder);
}

void CScanDlg::OnStop() { m_state->Stop(); }
