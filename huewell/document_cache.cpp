#include "document_cache.h"

#include <sys/stat.h>

#include <memory>

#include <poppler/GlobalParams.h>
#include <poppler/PDFDoc.h>

#include "printed_page.h"
#include "same_file.h"

namespace huewell {
namespace {

struct Cached {
    std::string path;
    struct stat st {};
    // Released on purpose only when replaced: at exit the host may already
    // have torn down Poppler's global settings.
    PDFDoc* doc = nullptr;
    std::unique_ptr<PrintedDocument> printed;  // over doc, with what the document answers once
    bool valid = false;
};

// Poppler needs its global settings; the host program normally made them and
// owns them. Only a host without them gets ours, which are kept for good.
void EnsureGlobalParams()
{
    if (!globalParams)
        globalParams = std::make_unique<GlobalParams>();
}

Cached& TheCache()
{
    static Cached cache;
    return cache;
}

void Forget(Cached& cache)
{
    cache.printed.reset();
    delete cache.doc;
    cache.doc = nullptr;
    cache.valid = false;
}

}  // namespace

PrintedDocument* CachedDocument(const std::string& path)
{
    Cached& cache = TheCache();
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return nullptr;
    if (cache.valid && cache.path == path && SameFile(cache.st, st))
        return cache.printed.get();
    EnsureGlobalParams();
    Forget(cache);
    auto doc = std::make_unique<PDFDoc>(std::make_unique<GooString>(path));
    if (doc->isOk()) {
        cache.doc = doc.release();
        cache.printed = std::make_unique<PrintedDocument>(cache.doc);
    }
    cache.path = path;
    cache.st = st;
    cache.valid = true;
    return cache.printed.get();
}

void ForgetCachedDocument()
{
    Forget(TheCache());
}

}  // namespace huewell
