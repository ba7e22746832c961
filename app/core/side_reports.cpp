// The side reports of a count: per run the no-text and colour summaries,
// per file the words-per-page, no-text and colour reports and the words
// inventory; and the colour pass that fills the colour reports.
#include <algorithm>
#include <cstdio>

#include "app/core/colour_analysis.h"
#include "app/core/count_state.h"
#include "app/core/csv_field.h"
#include "app/core/processing_dlg.h"
#include "app/core/side_report_names.h"
#include "app/core/tallyleaf_core.h"
#include "app/core/words_inventory.h"
#include "platform/whole_file.h"

namespace {

void ReportOpenFailure(UserInterface& ui, const std::string& name) {
    ui.MessageBox("Unable to open file: " + name, "Tallyleaf", MB_OK);
}

std::FILE* OpenSideReport(UserInterface& ui, const std::string& name) {
    std::FILE* file = std::fopen(name.c_str(), "wb");
    if (!file) ReportOpenFailure(ui, name);
    return file;
}

// Closes the report and removes it when nothing was written to it.
void CloseSideReport(std::FILE*& file, const std::string& name) {
    if (!file) return;
    std::fflush(file);
    std::fseek(file, 0, SEEK_END);
    long size = std::ftell(file);
    std::fclose(file);
    file = nullptr;
    if (size == 0) std::remove(name.c_str());
}

// Names of the open reports, for removing them when they stay empty.
std::string g_wordsPerPageName, g_noTextName, g_noTextSummaryName, g_colorSummaryName;

}  // namespace

void CTallyleafCore::OpenRunSummaries() {
    SideReports& files = g_sideReports;
    if (m_optionsDlg.m_bCountColourPages && !m_optionsDlg.m_strColourReportPath.empty()) {
        g_colorSummaryName = m_optionsDlg.m_strColourReportPath + "/" + m_szColourSummaryName;
        files.colorSummary = OpenSideReport(m_ui, g_colorSummaryName);
        if (files.colorSummary) std::fputs("Filename,Color pages,Gray/BW pages\r\n", files.colorSummary);
    }
    if (m_optionsDlg.m_bCountWords && !m_optionsDlg.m_strWordsReportsPath.empty()) {
        g_noTextSummaryName = NoTextSummaryPath(m_optionsDlg.m_strWordsReportsPath);
        files.noTextSummary = OpenSideReport(m_ui, g_noTextSummaryName);
    }
}

void CTallyleafCore::CloseRunSummaries() {
    CloseSideReport(g_sideReports.noTextSummary, g_noTextSummaryName);
    CloseSideReport(g_sideReports.colorSummary, g_colorSummaryName);
}

void CTallyleafCore::OpenFileReports(const std::string& path) {
    const std::string& folder = m_optionsDlg.m_strWordsReportsPath;
    g_wordsPerPageName = WordsPerPageReportPath(folder, path);
    g_sideReports.wordsPerPageFile = OpenSideReport(m_ui, g_wordsPerPageName);
    g_noTextName = NoTextReportPath(folder, path);
    g_sideReports.noTextFile = OpenSideReport(m_ui, g_noTextName);
}

void CTallyleafCore::CloseFileReports() {
    CloseSideReport(g_sideReports.wordsPerPageFile, g_wordsPerPageName);
    CloseSideReport(g_sideReports.noTextFile, g_noTextName);
}

void CTallyleafCore::RunColourPass(const std::string& path, int result, bool& stopByte) {
    CountState& state = g_countState;
    SideReports& files = g_sideReports;
    const std::string& folder = m_optionsDlg.m_strColourReportPath;
    if (!folder.empty()) {
        files.colorFile = OpenSideReport(m_ui, FileReportPath(folder, path, "_color_report.csv"));
        if (files.colorFile) std::fputs("Page,Color,Gray/BW\r\n", files.colorFile);
    }

    state.colorPages = 0;
    state.grayPages = 0;
    // The worker judged the file's pages with its count; a file counted
    // some other way is judged now, under the same bound.
    if (result > 0 && (m_countedPath != path || !m_countedColour)) {
        CountJob job = MakeCountJob(path);
        job.countWords = false;
        job.countColour = true;
        m_countedPath = path;
        m_countedFile = RunCountJobNow(job, false);
        m_countedColour = true;
    }
    const std::vector<int>& answers = m_countedFile.colour;
    // Only the pages that were judged (those Poppler can draw).
    const int pages = m_countedFile.ranOut ? 0 : std::min(result, static_cast<int>(answers.size()));
    // A Stop pressed earlier in this row still counts: start from the flag.
    stopByte = CountStopRequested();
    for (int page = 1; page <= pages && !stopByte; ++page) {
        if (m_pProgressDlg) m_pProgressDlg->ShowPageStep(page, result, "color analysis");
        stopByte = CountStopRequested();
        PumpMessages();
        PageColour colour = PageColourOf(answers[static_cast<size_t>(page - 1)]);
        if (colour == PageColour::Colour) CountUp(state.colorPages);
        if (colour == PageColour::Gray) CountUp(state.grayPages);
        if (files.colorFile)
            std::fprintf(files.colorFile, "%d,%d,%d\r\n", page, colour == PageColour::Colour ? 1 : 0,
                         colour == PageColour::Gray ? 1 : 0);
        PumpMessages();
    }

    if (files.colorSummary)
        std::fprintf(files.colorSummary, "%s,%d,%d\r\n", CsvField(path).c_str(), state.colorPages, state.grayPages);
    if (files.colorFile) {
        std::fclose(files.colorFile);
        files.colorFile = nullptr;
    }
}

void CTallyleafCore::WriteWordsInventoryFile(const std::string& path) {
    std::string name = FileReportPath(m_optionsDlg.m_strInventoryPath, path, "_words_inventory.csv");
    std::string text;
    long long total = 0;
    for (const WordsInventory::Entry& entry : g_wordsInventory.Sorted()) {
        text += QuotedCsvField(entry.word) + "," + std::to_string(entry.count) + "\r\n";
        total += entry.count;
    }
    text += "\r\n" + QuotedCsvField("Total Count") + "," + std::to_string(total) + "\r\n";
    // Written whole or not at all.
    if (platform::ReplaceFileContents(name, text) != 0) ReportOpenFailure(m_ui, name);
}
