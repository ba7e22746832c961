// The report commands and the commands that open side reports.
#include "app/core/count/side_report_names.h"
#include "app/core/tallyleaf_core.h"
#include "platform/shell_open.h"

void CTallyleafCore::OnCsvReport() {
    std::string path;
    if (m_ui.ChooseSaveFile("Export Files to CSV file", "*.csv|*.csv|All Files *.*|*.*", "CSV", path))
        WriteCsvReport(path);
}

void CTallyleafCore::OnTextReport() {
    std::string path;
    if (m_ui.ChooseSaveFile("Export Files to TXT file", "*.txt|*.txt|All Files *.*|*.*", "TXT", path))
        WriteTextReport(path);
}

namespace {

// Opens the report of every highlighted row, in list order. A report that
// does not exist is simply not opened.
void OpenHighlightedReports(const CFileListModel& list, const std::string& folder,
                            std::string (*reportPath)(const std::string&, const std::string&)) {
    for (int row = list.GetNextHighlighted(-1); row >= 0; row = list.GetNextHighlighted(row))
        ShellOpen(reportPath(folder, list.GetItemText(row, COL_FILENAME)));
}

}  // namespace

void CTallyleafCore::OnShowWordsPerPageReport() {
    OpenHighlightedReports(m_fileList, m_optionsDlg.m_strWordsReportsPath, WordsPerPageReportPath);
}

void CTallyleafCore::OnShowNoTextReport() {
    OpenHighlightedReports(m_fileList, m_optionsDlg.m_strWordsReportsPath, NoTextReportPath);
}

void CTallyleafCore::OnOpenNoTextSummary() {
    if (m_optionsDlg.m_bCountWords && !m_optionsDlg.m_strWordsReportsPath.empty())
        ShellOpen(NoTextSummaryPath(m_optionsDlg.m_strWordsReportsPath));
}
