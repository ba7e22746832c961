// The count of one file: its pages with Poppler, the own reader when
// Poppler finds none, the raw scan when neither does, and its words page by
// page when word counting is on.
#include <ErrorCodes.h>
#include <goo/GooString.h>
#include <PDFDoc.h>
#include <TextOutputDev.h>

#include "huewell/printed_page.h"
#include <XRef.h>

#include <cstdio>
#include <memory>

#include "app/core/count_state.h"
#include "app/core/processing_dlg.h"
#include "app/core/regular_file.h"
#include "app/core/tallyleaf_core.h"
#include "app/core/text_output_callback.h"
#include "app/core/xpdf_settings.h"
#include "reader/GetPdfPageCount.h"

namespace {

constexpr size_t kWordsListLimit = 1000;

int CountPagesWithOwnReader(const std::string& path) { return pdfreader::mainprogram::GetPdfPageCount(path.c_str()); }

// The own reader's answer, or the given value when it throws.
int OwnReaderAnswer(const std::string& path, int onException) {
    try {
        return CountPagesWithOwnReader(path);
    } catch (...) {
        return onException;
    }
}

bool CanOpen(const std::string& path) { return RegularFile(path).IsOpen(); }

// Poppler failed to open the document: did it find it encrypted? The
// cross-reference table is missing when the file could not be read at all.
bool FoundEncrypted(PDFDoc& doc) {
    if (doc.getErrorCode() == errEncrypted) return true;
    XRef* xref = doc.getXRef();
    return xref && xref->isEncrypted();
}

}  // namespace

bool CTallyleafCore::CountStopRequested() const {
    return (m_pProgressDlg && m_pProgressDlg->StopRequested()) || ExitRequested();
}

int CTallyleafCore::CountFilePages(const std::string& path) {
    CountState& state = g_countState;
    state.Reset(m_optionsDlg.m_bCountSpaces != 0);
    if (path.empty() || !CanOpen(path)) return kCountReadError;
    if (m_pProgressDlg) {
        m_pProgressDlg->m_strFileText = path;
        m_pProgressDlg->m_strStatusText = "Page 1";
        m_pProgressDlg->UpdateData();
        PumpMessages();
    }
    if (!XpdfSettingsExist()) CreateXpdfSettings();

    int result = kCountCorrupt;
    std::unique_ptr<PDFDoc> doc;
    try {
        doc = std::make_unique<PDFDoc>(std::make_unique<GooString>(path));
    } catch (...) {
        doc.reset();
    }
    if (doc && doc->isOk()) {
        int pages = 0;
        try {
            pages = doc->getNumPages();
        } catch (...) {
            pages = 0;
        }
        if (pages > 0) {
            result = pages;
        } else {
            result = OwnReaderAnswer(path, kCountCorrupt);
            if (result == kCountStopped) result = kCountEncrypted;  // the reader's "encrypted"
        }
    } else if (doc) {
        result = FoundEncrypted(*doc) ? kCountEncrypted : kCountCorrupt;
        // Only the reader's "encrypted" answer counts here.
        if (OwnReaderAnswer(path, 0) == kCountStopped) result = kCountEncrypted;
    }

    if (doc && result > 0 && m_optionsDlg.m_bCountWords) {
        try {
            CountWordsOfPages(*doc, path, result);
        } catch (...) {
            // A page that cannot be rendered leaves the file unreadable.
            state.Reset(m_optionsDlg.m_bCountSpaces != 0);
            result = kCountCorrupt;
        }
    }
    doc.reset();

    if (result > 0) return result;
    // The file may have gone meanwhile.
    if (!CanOpen(path)) return kCountReadError;
    return result < 0 ? result : ScanPageMarkers(path);
}

void CTallyleafCore::CountWordsOfPages(PDFDoc& doc, const std::string& path, int pageCount) {
    CountState& state = g_countState;
    SideReports& files = g_sideReports;
    if (files.noTextSummary) {
        std::fputs(path.c_str(), files.noTextSummary);
        std::fflush(files.noTextSummary);
    }

    // Poppler's device writes nothing without a stream; the callback
    // ignores this one.
    char scratch[256] = {};
    TextOutputDev device(TextOutputCallback, scratch, true, 0, true);
    if (device.isOk()) {
        device.setTextEOL(eolDOS);
        int limit = pageCount;
        if (m_optionsDlg.m_nCountNPages > 0 && m_optionsDlg.m_nCountNPages < pageCount)
            limit = m_optionsDlg.m_nCountNPages;

        bool stop = false;
        int wordsBefore = 0;
        for (int page = 1; page <= limit && !stop; ++page) {
            if (m_pProgressDlg) m_pProgressDlg->ShowPageStep(page, limit, "count words");
            stop = CountStopRequested();
            PumpMessages();

            state.textSeen = false;
            // The page as it prints, without building the form-field tree
            // (some files make it grow without end), within a time limit.
            huewell::DrawPrintedPage(&doc, page, &device);

            int pageWords = state.words - wordsBefore;
            wordsBefore = state.words;
            if (!state.textSeen || pageWords <= m_optionsDlg.m_nThresholdWords) NoteNoTextPage(page);

            if (state.wordsList.empty())
                state.wordsList = std::to_string(pageWords);
            else if (state.wordsList.size() < kWordsListLimit)
                state.wordsList += "," + std::to_string(pageWords);

            if (files.wordsPerPageFile) {
                std::fprintf(files.wordsPerPageFile, "%d,%d\r\n", page, pageWords);
                std::fflush(files.wordsPerPageFile);
            }
        }
    }
    if (files.noTextSummary) std::fputs("\r\n", files.noTextSummary);
}

void CTallyleafCore::NoteNoTextPage(int page) {
    CountState& state = g_countState;
    state.pageWithoutText = true;
    CountUp(state.noTextPages);
    SideReports& files = g_sideReports;
    if (files.noTextFile) {
        std::fprintf(files.noTextFile, std::ftell(files.noTextFile) == 0 ? "%d" : ",%d", page);
        std::fflush(files.noTextFile);
    }
    if (files.noTextSummary) {
        std::fprintf(files.noTextSummary, ",%d", page);
        std::fflush(files.noTextSummary);
    }
}
