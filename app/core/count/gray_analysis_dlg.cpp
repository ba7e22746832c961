/*
 * Runs a dialog that takes a file name and a page number, passes them to the gray analysis or
 * opens the file on the desktop. Browse, add and view each call TakeData first, which copies the
 * controls into the members, and stop when it fails. After that they work from the members, not
 * the controls.
 */
#include "app/core/count/gray_analysis_dlg.h"

#include "app/core/count/colour_analysis.h"
#include "app/core/list/integer_text.h"
#include "resources/tallyleaf_ids.h"

int CGrayAnalysisDlg::TemplateId() const { return ids::IDD_GRAYBW; }

void CGrayAnalysisDlg::OnInitDialog(DialogControls& dlg) {
    dlg.SetItemText(ids::IDC_GRAY_FILE_NAME, m_strFileName);
    dlg.SetItemText(ids::IDC_GRAY_PAGE_NO, std::to_string(m_nPageNo));
}

void CGrayAnalysisDlg::OnCommand(DialogControls& dlg, int id) {
    switch (id) {
    case ids::IDC_GRAY_BROWSE:
        OnBrowse(dlg);
        break;
    case ids::IDC_GRAY_ADD:
        OnAdd(dlg);
        break;
    case ids::IDC_GRAY_VIEW:
        OnView(dlg);
        break;
    default:
        DialogLogic::OnCommand(dlg, id);
        break;
    }
}

bool CGrayAnalysisDlg::TakeData(DialogControls& dlg) {
    int page = 0;
    if (!ParseInteger(dlg.GetItemText(ids::IDC_GRAY_PAGE_NO), page)) {
        m_ui.MessageBox("Please enter an integer.", "", MB_OK | MB_ICONWARNING);
        dlg.SetFocus(ids::IDC_GRAY_PAGE_NO);
        return false;
    }
    // Both members are set only once the page has parsed, so a bad number leaves the earlier pair
    // as it was.
    m_strFileName = dlg.GetItemText(ids::IDC_GRAY_FILE_NAME);
    m_nPageNo = page;
    return true;
}

void CGrayAnalysisDlg::OnBrowse(DialogControls& dlg) {
    if (!TakeData(dlg)) return;
    std::string chosen;
    if (!m_ui.ChooseOpenFile("Use PDF File", "*.pdf|*.pdf|All Files *.*|*", "PDF", chosen)) return;
    m_strFileName = chosen;
    // Refills both fields from the members; a page typed before browsing survives because TakeData
    // has already stored it.
    OnInitDialog(dlg);
}

void CGrayAnalysisDlg::OnAdd(DialogControls& dlg) {
    if (!TakeData(dlg)) return;
    switch (AddGrayAnalysisPage(m_strFileName, m_nPageNo)) {
    case GrayAnalysisMessage::NoFileChosen:
        m_ui.MessageBox(kGrayAnalysisNoFileText, "", MB_OK);
        break;
    case GrayAnalysisMessage::NotAdded:
        m_ui.MessageBox(kGrayAnalysisNotAddedText, "", MB_OK);
        break;
    case GrayAnalysisMessage::None:
        break;
    }
}

void CGrayAnalysisDlg::OnView(DialogControls& dlg) {
    if (!TakeData(dlg)) return;
    // Nothing to open without a name.
    if (!m_strFileName.empty()) m_ui.OpenWithDesktop(m_strFileName);
}
