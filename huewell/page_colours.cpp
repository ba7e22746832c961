/*
 * Turns a path and page number into a verdict by drawing the cached document's page onto a device
 * that reports to a judge. Colour means that at least one mark remained after drawing. Each failed
 * step returns its own negative code.
 */
#include "page_colours.h"

#include <poppler/PDFDoc.h>
#include <poppler/Page.h>

#include "colour_watch_dev.h"
#include "document_cache.h"
#include "gray_exceptions.h"
#include "huewell.h"
#include "printed_page.h"

namespace huewell {

PageColours JudgePage(const char* path, int page, bool collectColours)
{
    PageColours out;
    if (!path || !*path) {
        out.result = kHuewellBadArgument;
        return out;
    }
    PrintedDocument* printed = CachedDocument(path);
    if (!printed) {
        out.result = kHuewellUnreadableFile;
        return out;
    }
    PDFDoc* doc = printed->Doc();
    // The range is checked first, so getPage sees only numbers the document has.
    if (page < 1 || page > doc->getNumPages() || !doc->getPage(page)) {
        out.result = kHuewellNoSuchPage;
        return out;
    }
    ColourJudge judge(CurrentGrayExceptions(), collectColours);
    ColourWatchDev dev(judge);
    // An abandoned drawing gives no verdict and no colours, even if marks were already found.
    if (!printed->DrawPage(page, &dev)) {
        out.result = kHuewellTooSlow;
        return out;
    }
    out.result = dev.PageHasColour() ? kHuewellColour : kHuewellGray;
    if (collectColours)
        out.colours = judge.Seen();
    return out;
}

}  // namespace huewell
