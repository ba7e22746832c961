// A file's count as the worker process runs it: its pages with Poppler (the
// own reader when Poppler finds none), then its words and its colour page
// by page over the pages Poppler can draw. Each step may be cut short by
// the worker's limits; a step that runs out ends the file.
#include <ErrorCodes.h>
#include <goo/GooString.h>
#include <PDFDoc.h>
#include <TextOutputDev.h>
#include <XRef.h>

#include <memory>
#include <new>

#include "app/core/count/colour_analysis.h"
#include "app/core/count/count_job.h"
#include "app/core/count/count_state.h"
#include "app/core/count/text_output_callback.h"
#include "app/core/count/xpdf_settings.h"
#include "app/core/list/regular_file.h"
#include "huewell/huewell.h"
#include "huewell/printed_page.h"
#include "reader/GetPdfPageCount.h"

namespace {

// The own reader's answer, or the given value when it throws. The reader
// says nothing: in the program's own process standard output may be the
// user's report (-T/dev/stdout).
int OwnReaderAnswer(const std::string& path, int onException) {
    try {
        return pdfreader::mainprogram::GetPdfPageCountQuietly(path.c_str());
    } catch (...) {
        return onException;
    }
}

// Poppler failed to open the document: did it find it encrypted? The
// cross-reference table is missing when the file could not be read at all.
bool FoundEncrypted(PDFDoc& doc) {
    if (doc.getErrorCode() == errEncrypted) return true;
    XRef* xref = doc.getXRef();
    return xref && xref->isEncrypted();
}

int Limited(int pages, int limit) { return limit > 0 && limit < pages ? limit : pages; }

// The pages Poppler can draw: the page tree is walked in order, so the
// first page it cannot find ends them.
int DrawablePages(PDFDoc& doc) {
    const int claimed = doc.getNumPages();
    int drawable = 0;
    while (drawable < claimed && doc.getPage(drawable + 1)) ++drawable;
    return drawable;
}

// Words page by page; false when a page ran out of time.
bool CountWords(PDFDoc& doc, const CountJob& job, int pages, CountJobResult& out,
                void (*step)(const CountBounds&)) {
    CountState& state = g_countState;
    // Poppler's device writes nothing without a stream; the callback
    // ignores this one.
    char scratch[256] = {};
    TextOutputDev device(TextOutputCallback, scratch, true, 0, true);
    if (!device.isOk()) return true;
    device.setTextEOL(eolDOS);
    const int limit = Limited(pages, job.wordPageLimit);
    huewell::PrintedDocument printed(&doc);
    for (int page = 1; page <= limit; ++page) {
        step(job.bounds);
        state.textSeen = false;
        // The page as it prints, without building a hostile form-field tree.
        if (!printed.DrawPage(page, &device, job.bounds.pageSeconds)) return false;
        out.pages.push_back({state.words, state.characters, state.textSeen});
    }
    return true;
}

// The colour library's answer page by page; false when a page ran out.
bool JudgeColours(const CountJob& job, int pages, CountJobResult& out, void (*step)(const CountBounds&)) {
    const int limit = Limited(pages, job.colourPageLimit);
    for (int page = 1; page <= limit; ++page) {
        step(job.bounds);
        int answer = AnalysePageColour(job.path, page);
        if (answer == kHuewellTooSlow) return false;
        out.colour.push_back(answer);
    }
    return true;
}

}  // namespace

CountJobResult RunCountJob(const CountJob& job, void (*step)(const CountBounds&)) {
    CountJobResult out;
    g_countState.Reset(job.spacesAsCharacters);
    g_wordsInventory.Clear();
    g_wordsInventory.enabled = job.inventory;
    g_wordsInventory.filterPunctuation = job.filterPunctuation;
    if (!XpdfSettingsExist()) CreateXpdfSettings();
    // What is not a regular file (a FIFO would hold Poppler's open for
    // good) or cannot be read is left to the program to report.
    if (!RegularFile(job.path).IsOpen()) {
        out.result = kCountReadError;
        return out;
    }

    step(job.bounds);
    int result = kCountCorrupt;
    std::unique_ptr<PDFDoc> doc;
    try {
        doc = std::make_unique<PDFDoc>(std::make_unique<GooString>(job.path));
    } catch (...) {
        doc.reset();
    }
    try {
        if (doc && doc->isOk()) {
            int pages = doc->getNumPages();
            if (pages > 0) {
                result = pages;
            } else {
                result = OwnReaderAnswer(job.path, kCountCorrupt);
                if (result == kCountStopped) result = kCountEncrypted;  // the reader's "encrypted"
            }
        } else if (doc) {
            result = FoundEncrypted(*doc) ? kCountEncrypted : kCountCorrupt;
            // Only the reader's "encrypted" answer counts here.
            if (OwnReaderAnswer(job.path, 0) == kCountStopped) result = kCountEncrypted;
        }
        out.result = result;
        if (result <= 0 || !doc || !doc->isOk()) return out;

        // Only the word and colour passes need the pages Poppler can draw;
        // finding them loads every page object, which a count of pages
        // alone need not pay for.
        if (!job.countWords && !job.countColour) return out;
        step(job.bounds);
        out.drawablePages = DrawablePages(*doc);
        bool inTime = true;
        if (job.countWords) inTime = CountWords(*doc, job, out.drawablePages, out, step);
        doc.reset();  // the colour library opens the file itself
        if (inTime && job.countColour) {
            inTime = JudgeColours(job, out.drawablePages, out, step);
            // A worker's memory bound is one file's: the next file must not
            // find this one's document still held.
            ForgetColourDocument();
        }
        if (!inTime) return RanOutCountJobResult();
        out.inventory = g_wordsInventory.entries;
    } catch (...) {
        // Out of memory (or another failure inside Poppler): a count that
        // could not finish.
        if (job.countColour) ForgetColourDocument();
        out = RanOutCountJobResult();
    }
    return out;
}
