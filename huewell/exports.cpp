// The library's exports. Calls are serialised: the document cache and
// Poppler's objects are not shared between threads.
#include <mutex>

#include "document_cache.h"
#include "gray_exceptions.h"
#include "huewell.h"
#include "page_colours.h"

#define HUEWELL_EXPORT __attribute__((visibility("default")))

namespace {
// Held for the whole of each export, because the static document and exceptions caches below have
// no locks of their own.
std::mutex g_lock;
}

extern "C" HUEWELL_EXPORT int isColor(const char* path, int page)
{
    std::lock_guard<std::mutex> hold(g_lock);
    return huewell::JudgePage(path, page, false).result;
}

extern "C" HUEWELL_EXPORT int AddPageToGrayList(const char* path, int page)
{
    std::lock_guard<std::mutex> hold(g_lock);
    // Passing true makes the judge collect, which also keeps image scans from stopping at the
    // first sure verdict.
    huewell::PageColours seen = huewell::JudgePage(path, page, true);
    // A gray page has no colours to add, so it leaves the file untouched.
    if (seen.result < 0 || seen.colours.empty())
        return 0;
    return huewell::AddGrayExceptions(seen.colours);
}

extern "C" HUEWELL_EXPORT void ForgetDocument()
{
    std::lock_guard<std::mutex> hold(g_lock);
    huewell::ForgetCachedDocument();
}
