#include "app/core/count/processing_dlg.h"

#include "resources/tallyleaf_ids.h"

CProcessingDlg::CProcessingDlg(UserInterface& ui) {
    OnInitDialog();
    m_window = ui.CreateModeless(ids::IDD_PROCESSING, [this](int id) { OnCommand(id); });
}

void CProcessingDlg::UpdateData() {
    if (!m_window) return;
    m_window->SetItemText(ids::IDC_PROCESSING_FILE, m_strFileText);
    m_window->SetItemText(ids::IDC_PROCESSING_STATUS, m_strStatusText);
}

void CProcessingDlg::ShowPageStep(int page, int pages, const char* step) {
    m_strStatusText = "Page: " + std::to_string(page) + "/" + std::to_string(pages) + " " + step;
    UpdateData();
}

void CProcessingDlg::OnCommand(int id) {
    // Enter presses the default button, Stop; Esc stops the count as
    // closing the window does, since a hidden window could stop it no more.
    const bool stop = id == ids::IDC_PROCESSING_STOP || id == ids::IDOK || id == ids::IDCANCEL;
    if (!stop) return;
    m_bStopRequested = true;
    // The window only hides; the object lives on until the count deletes it.
    if (m_window) m_window->Hide();
}
