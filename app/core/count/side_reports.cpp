// The side reports of a count: per run the no-text and colour summaries,
// per file the words-per-page, no-text and colour reports and the words
// inventory; and the colour pass that fills the colour reports.
#include <algorithm>
#include <cstdio>

#include "app/core/count/colour_analysis.h"
#include "app/core/count/count_state.h"
#include "app/core/count/csv_field.h"
#include "app/core/count/processing_dlg.h"
#include "app/core/count/side_report_names.h"
#include "app/core/count/words_inventory.h"
#include "app/core/environment/write_failures.h"
#include "app/core/tallyleaf_core.h"
#include "platform/whole_file.h"

namespace {

// A folder that cannot be written fails every report of every file: the
// user is told once a count, with the first name, and the count goes on.
bool g_reportFailureTold = false;

void ReportOpenFailure(UserInterface& ui, const std::string& name) {
    NoteWriteFailure();
    if (g_reportFailureTold) return;
    g_reportFailureTold = true;
    ui.MessageBox("Unable to open file: " + name +
                      "\n\nOther report files this count cannot write are not named again.",
                  "Tallyleaf", MB_OK);
}

// The reports are written beside their targets and put in place when they
// are closed, so a report that could not be written whole leaves the old
// one as it was.
platform::WholeFileWriter g_wordsPerPage, g_noText, g_noTextSummary, g_colorSummary, g_color;

std::FILE* OpenSideReport(UserInterface& ui, platform::WholeFileWriter& writer, const std::string& name) {
    if (writer.Open(name) != 0) {
        ReportOpenFailure(ui, name);
        return nullptr;
    }
    return writer.Stream();
}

// Puts the report in place, or, when nothing was written to it, removes it
// (a count replaces the reports of an earlier one).
void CloseSideReport(UserInterface& ui, std::FILE*& file, platform::WholeFileWriter& writer, bool removeWhenEmpty) {
    if (!file) return;
    file = nullptr;
    // A write that failed may have left nothing behind; that is no empty report.
    if (removeWhenEmpty && !writer.Failed() && writer.Size() == 0) {
        writer.Discard();
        std::remove(writer.Path().c_str());
        return;
    }
    if (writer.Commit() != 0) ReportOpenFailure(ui, writer.Path());
}

void DropSideReport(std::FILE*& file, platform::WholeFileWriter& writer) {
    if (!file) return;
    file = nullptr;
    writer.Discard();
}

}  // namespace

void CTallyleafCore::OpenRunSummaries() {
    g_reportFailureTold = false;
    SideReports& files = g_sideReports;
    if (m_optionsDlg.m_bCountColourPages && !m_optionsDlg.m_strColourReportPath.empty()) {
        files.colorSummary =
            OpenSideReport(m_ui, g_colorSummary, m_optionsDlg.m_strColourReportPath + "/" + m_szColourSummaryName);
        if (files.colorSummary) std::fputs("Filename,Color pages,Gray/BW pages\r\n", files.colorSummary);
    }
    if (m_optionsDlg.m_bCountWords && !m_optionsDlg.m_strWordsReportsPath.empty()) {
        files.noTextSummary = OpenSideReport(m_ui, g_noTextSummary, NoTextSummaryPath(m_optionsDlg.m_strWordsReportsPath));
    }
}

void CTallyleafCore::CloseRunSummaries() {
    CloseSideReport(m_ui, g_sideReports.noTextSummary, g_noTextSummary, true);
    CloseSideReport(m_ui, g_sideReports.colorSummary, g_colorSummary, true);
}

void CTallyleafCore::OpenFileReports(const std::string& path) {
    const std::string& folder = m_optionsDlg.m_strWordsReportsPath;
    g_sideReports.wordsPerPageFile = OpenSideReport(m_ui, g_wordsPerPage, WordsPerPageReportPath(folder, path));
    g_sideReports.noTextFile = OpenSideReport(m_ui, g_noText, NoTextReportPath(folder, path));
}

void CTallyleafCore::CloseFileReports() {
    SideReports& files = g_sideReports;
    if (files.noTextSummary) std::fputs(files.noTextSummaryLine.c_str(), files.noTextSummary);
    files.noTextSummaryLine.clear();
    CloseSideReport(m_ui, g_sideReports.wordsPerPageFile, g_wordsPerPage, true);
    CloseSideReport(m_ui, g_sideReports.noTextFile, g_noText, true);
}

void CTallyleafCore::DropFileReports() {
    g_sideReports.noTextSummaryLine.clear();
    DropSideReport(g_sideReports.wordsPerPageFile, g_wordsPerPage);
    DropSideReport(g_sideReports.noTextFile, g_noText);
}

bool CTallyleafCore::RunColourPass(const std::string& path, int result, bool& stopByte) {
    CountState& state = g_countState;
    SideReports& files = g_sideReports;
    const std::string& folder = m_optionsDlg.m_strColourReportPath;
    if (!folder.empty()) {
        files.colorFile = OpenSideReport(m_ui, g_color, FileReportPath(folder, path, "_color_report.csv"));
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
    int page = 1;
    for (; page <= pages && !stopByte; ++page) {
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
    // Stop before the last page: the file's colour is not known.
    if (page <= pages) {
        DropSideReport(files.colorFile, g_color);
        return false;
    }

    if (files.colorSummary)
        std::fprintf(files.colorSummary, "%s,%d,%d\r\n", CsvField(path).c_str(), state.colorPages, state.grayPages);
    CloseSideReport(m_ui, files.colorFile, g_color, false);
    return true;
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
