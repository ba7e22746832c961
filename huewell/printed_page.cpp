#include "printed_page.h"

#include <algorithm>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

#include <poppler/Annot.h>
#include <poppler/Catalog.h>
#include <poppler/Gfx.h>
#include <poppler/OptionalContent.h>
#include <poppler/PDFDoc.h>
#include <poppler/Page.h>

namespace huewell {
namespace {

constexpr int kMaxAnnotations = 10000;

enum AnnotationFlag { kHidden = 2, kPrint = 4 };

// A page's time is the CPU time its drawing takes, so that a busy machine
// (or several counts at once) judges a page as an idle one does.
double ThreadCpuSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

struct Deadline {
    double end;
    bool passed = false;
};

bool PastDeadline(void* data)
{
    auto* deadline = static_cast<Deadline*>(data);
    if (ThreadCpuSeconds() > deadline->end)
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

// Whether Poppler may build the form-field tree: it visits a field shared
// by several parents once per path, so a small file can make the tree
// grow exponentially. The walk here follows the same paths and gives up
// past a budget.
class FieldTreeWalk {
public:
    explicit FieldTreeWalk(XRef* xref) : xref_(xref) {}

    bool Small(const Object& fields)
    {
        if (!fields.isArray())
            return true;
        std::vector<int> path;
        return Visit(fields, path);
    }

private:
    static constexpr long kBudget = 20000;
    static constexpr size_t kMaxDepth = 100;

    bool Visit(const Object& kids, std::vector<int>& path)
    {
        for (int i = 0; i < kids.arrayGetLength(); ++i) {
            if (++visits_ > kBudget || path.size() > kMaxDepth)
                return false;
            const Object& ref = kids.arrayGetNF(i);
            if (!ref.isRef() || std::find(path.begin(), path.end(), ref.getRefNum()) != path.end())
                continue;
            Object field = ref.fetch(xref_);
            if (!field.isDict())
                continue;
            Object children = field.dictLookup("Kids");
            if (!children.isArray())
                continue;
            path.push_back(ref.getRefNum());
            bool small = Visit(children, path);
            path.pop_back();
            if (!small)
                return false;
        }
        return true;
    }

    XRef* xref_;
    long visits_ = 0;
};

// An annotation drawn from the appearance it carries, for files whose field
// tree Poppler must not build (Poppler's own annotation objects build it).
void DrawStoredAppearance(Object& annot, Gfx* gfx, OCGs* optional)
{
    Object flags = annot.dictLookup("F");
    int f = flags.isInt() ? flags.getInt() : 0;
    if ((f & kHidden) || !(f & kPrint))
        return;
    Object oc = annot.dictLookupNF("OC").copy();
    if (optional && !oc.isNull() && !optional->optContentIsVisible(&oc))
        return;
    double r[4];
    Object appearance = NormalAppearance(annot);
    if (appearance.isNull() || !ReadRect(annot.dictLookup("Rect"), r))
        return;
    gfx->drawAnnot(&appearance, nullptr, nullptr, std::min(r[0], r[2]), std::min(r[1], r[3]), std::max(r[0], r[2]), std::max(r[1], r[3]), 0);
}

// Every annotation that prints, as Poppler prints it: with the appearance
// it carries or, lacking one (or when the form asks for new ones), the one
// Poppler generates. In a file with a hostile field tree (`formTreeSmall`
// false) every annotation keeps to its stored appearance.
void DrawPrintedAnnotations(PDFDoc* doc, Page* page, Gfx* gfx, Deadline* deadline,
                            const std::function<bool()>& formTreeSmall)
{
    Object annots = page->getAnnotsObject();
    if (!annots.isArray())
        return;
    if (formTreeSmall()) {
        Annots* printed = page->getAnnots();
        if (!printed)
            return;
        int drawn = 0;
        for (Annot* annot : printed->getAnnots()) {
            if (++drawn > kMaxAnnotations || PastDeadline(deadline))
                break;
            annot->draw(gfx, true);
        }
        return;
    }
    OCGs* optional = doc->getOptContentConfig();
    int count = std::min(annots.arrayGetLength(), kMaxAnnotations);
    for (int i = 0; i < count && !PastDeadline(deadline); ++i) {
        Object annot = annots.arrayGet(i);
        if (annot.isDict())
            DrawStoredAppearance(annot, gfx, optional);
    }
}

}  // namespace

bool PageOverTime()
{
    return t_current && PastDeadline(t_current);
}

bool PrintedDocument::FormTreeIsSmall()
{
    if (formTree_ == FormTree::Unknown) {
        Object* acroForm = doc_->getCatalog()->getAcroForm();
        const bool small = !acroForm || !acroForm->isDict() ||
                           FieldTreeWalk(doc_->getXRef()).Small(acroForm->dictLookup("Fields"));
        formTree_ = small ? FormTree::Small : FormTree::Hostile;
    }
    return formTree_ == FormTree::Small;
}

bool PrintedDocument::DrawPage(int pageNum, OutputDev* out, int seconds)
{
    PDFDoc* doc = doc_;
    Page* page = doc->getPage(pageNum);
    if (!page)
        return false;
    Deadline deadline {ThreadCpuSeconds() + seconds};
    CurrentDeadline current(&deadline);
    std::unique_ptr<Gfx> gfx(page->createGfx(out, 72, 72, 0, false, true, -1, -1, -1, -1, true, PastDeadline, &deadline));
    Object contents = page->getContents();
    if (!contents.isNull()) {
        gfx->saveState();
        gfx->display(&contents);
        gfx->restoreState();
    }
    DrawPrintedAnnotations(doc, page, gfx.get(), &deadline, [this] { return FormTreeIsSmall(); });
    return !deadline.passed;
}

}  // namespace huewell
