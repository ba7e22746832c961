#include "printed_page.h"

#include <algorithm>
#include <chrono>
#include <memory>

#include <poppler/Gfx.h>
#include <poppler/OptionalContent.h>
#include <poppler/PDFDoc.h>
#include <poppler/Page.h>

namespace huewell {
namespace {

constexpr int kMaxAnnotations = 10000;

enum AnnotationFlag { kHidden = 2, kPrint = 4 };

struct Deadline {
    std::chrono::steady_clock::time_point end;
    bool passed = false;
};

bool PastDeadline(void* data)
{
    auto* deadline = static_cast<Deadline*>(data);
    if (std::chrono::steady_clock::now() > deadline->end)
        deadline->passed = true;
    return deadline->passed;
}

// The deadline of the page being drawn on this thread, for loops of our own
// that Poppler's check between operators never reaches.
thread_local Deadline* t_current = nullptr;

struct CurrentDeadline {
    explicit CurrentDeadline(Deadline* d) { t_current = d; }
    ~CurrentDeadline() { t_current = nullptr; }
};

bool ReadRect(const Object& array, double* r)
{
    if (!array.isArray() || array.arrayGetLength() != 4)
        return false;
    for (int i = 0; i < 4; ++i) {
        Object n = array.arrayGet(i);
        if (!n.isNum())
            return false;
        r[i] = n.getNum();
    }
    return true;
}

// The normal appearance the annotation shows in its current state.
Object NormalAppearance(Object& annot)
{
    Object ap = annot.dictLookup("AP");
    if (!ap.isDict())
        return Object(objNull);
    Object normal = ap.dictLookup("N");
    if (normal.isDict()) {
        Object state = annot.dictLookup("AS");
        if (!state.isName())
            return Object(objNull);
        normal = normal.dictLookup(state.getName());
    }
    return normal.isStream() ? std::move(normal) : Object(objNull);
}

void DrawPrintedAnnotations(PDFDoc* doc, Page* page, Gfx* gfx, Deadline* deadline)
{
    Object annots = page->getAnnotsObject();
    if (!annots.isArray())
        return;
    OCGs* optional = doc->getOptContentConfig();
    int count = std::min(annots.arrayGetLength(), kMaxAnnotations);
    for (int i = 0; i < count && !PastDeadline(deadline); ++i) {
        Object annot = annots.arrayGet(i);
        if (!annot.isDict())
            continue;
        Object flags = annot.dictLookup("F");
        int f = flags.isInt() ? flags.getInt() : 0;
        if ((f & kHidden) || !(f & kPrint))
            continue;
        Object oc = annot.dictLookupNF("OC").copy();
        if (optional && !oc.isNull() && !optional->optContentIsVisible(&oc))
            continue;
        double r[4];
        Object appearance = NormalAppearance(annot);
        if (appearance.isNull() || !ReadRect(annot.dictLookup("Rect"), r))
            continue;
        gfx->drawAnnot(&appearance, nullptr, nullptr, std::min(r[0], r[2]), std::min(r[1], r[3]), std::max(r[0], r[2]), std::max(r[1], r[3]), 0);
    }
}

}  // namespace

bool PageOverTime()
{
    return t_current && PastDeadline(t_current);
}

bool DrawPrintedPage(PDFDoc* doc, int pageNum, OutputDev* out, int seconds)
{
    Page* page = doc->getPage(pageNum);
    if (!page)
        return false;
    Deadline deadline {std::chrono::steady_clock::now() + std::chrono::seconds(seconds)};
    CurrentDeadline current(&deadline);
    std::unique_ptr<Gfx> gfx(page->createGfx(out, 72, 72, 0, false, true, -1, -1, -1, -1, true, PastDeadline, &deadline));
    Object contents = page->getContents();
    if (!contents.isNull()) {
        gfx->saveState();
        gfx->display(&contents);
        gfx->restoreState();
    }
    DrawPrintedAnnotations(doc, page, gfx.get(), &deadline);
    return !deadline.passed;
}

}  // namespace huewell
