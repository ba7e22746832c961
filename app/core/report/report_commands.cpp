// The report commands and the commands that open side reports.
#include "app/core/count/side_report_names.h"
#include "app/core/list/regular_file.h"
#include "app/core/tallyleaf_core.h"
#include "resources/tallyleaf_ids.h"

void CTallyleafCore::OnCsvReport() {
    std::string path;
    // A false answer from the dialog ends the command with nothing written; the path is used only
    // after a true one.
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
// does not exist is simply not opened; one that exists and cannot be
// opened is told, and the rest are not tried.
void OpenHighlightedReports(UserInterface& ui, const CFileListModel& list, const std::string& folder,
                            std::string (*reportPath)(const std::string&, const std::string&)) {
    // Starting from -1 finds the first highlighted row and a negative result ends the walk: with
    // rows 2 and 5 highlighted, row goes 2, 5, then below zero.
    for (int row = list.GetNextHighlighted(-1); row >= 0; row = list.GetNextHighlighted(row)) {
        const std::string path = reportPath(folder, list.GetItemText(row, COL_FILENAME));
        // The file test must stand first, so that a missing report is skipped instead of ending
        // the loop as a failed opening would. The temporary holds its descriptor until the whole
        // condition is evaluated.
        if (RegularFile(path).IsOpen() && !ui.OpenWithDesktop(path)) return;
    }
}

}  // namespace

void CTallyleafCore::OnShowWordsPerPageReport() {
    OpenHighlightedReports(m_ui, m_fileList, m_optionsDlg.m_strWordsReportsPath, WordsPerPageReportPath);
}

void CTallyleafCore::OnShowNoTextReport() {
    OpenHighlightedReports(m_ui, m_fileList, m_optionsDlg.m_strWordsReportsPath, NoTextReportPath);
}

void CTallyleafCore::OnOpenNoTextSummary() {
    // Both settings are needed: the summary's path is built from the reports folder, so an empty
    // folder ends the command quietly.
    if (m_optionsDlg.m_bCountWords && !m_optionsDlg.m_strWordsReportsPath.empty())
        m_ui.OpenWithDesktop(NoTextSummaryPath(m_optionsDlg.m_strWordsReportsPath));
}

// Tells whether a command has a report to open, by opening the file and closing it again at once.
// It uses the same path functions as the commands above, and the two must stay in step.
bool CTallyleafCore::ReportIsThere(int command) const {
    const std::string& folder = m_optionsDlg.m_strWordsReportsPath;
    if (command == ids::ID_OPEN_NO_TEXT_SUMMARY)
        return m_optionsDlg.m_bCountWords && !folder.empty() && RegularFile(NoTextSummaryPath(folder)).IsOpen();
    auto reportPath = command == ids::ID_SHOW_WORDS_PER_PAGE_REPORT ? WordsPerPageReportPath
                      : command == ids::ID_SHOW_NO_TEXT_REPORT       ? NoTextReportPath
                                                                : nullptr;
    // A command that opens none of these reports has no file to wait for, so the answer is true.
    if (!reportPath) return true;
    // One existing report is enough: with rows 1 and 4 highlighted and a report only for row 4,
    // the answer is true.
    for (int row = m_fileList.GetNextHighlighted(-1); row >= 0; row = m_fileList.GetNextHighlighted(row))
        if (RegularFile(reportPath(folder, m_fileList.GetItemText(row, COL_FILENAME))).IsOpen()) return true;
    // Also reached when no row is highlighted.
    return false;
}
