/*
 * Runs a count job in the calling process through three functions looked up in a library opened on
 * first need. A job makes Poppler's settings, then counts, with the caller's count state and
 * inventory copied before and put back after. The settings can also be made or dropped on their
 * own.
 */
#include "app/core/count/count_here.h"

#include <dlfcn.h>

#include "app/core/count/count_library.h"
#include "app/core/count/count_state.h"
#include "platform/dynamic_library.h"

const char kCountLibraryName[] = "libtallyleaf_count.so";

namespace {

struct CountLibrary {
    CountHereFunction count = nullptr;
    PopplerSettingsFunction make = nullptr;
    PopplerSettingsFunction drop = nullptr;
};

// Loaded at the first need and kept: Poppler's settings live in it.
CountLibrary* g_library = nullptr;

const CountLibrary* Library() {
    static bool tried = false;
    // One attempt per process: after a failure g_library stays null, so later calls return null
    // without trying again.
    if (tried) return g_library;
    tried = true;
    void* handle = platform::OpenLibraryByName(kCountLibraryName);
    if (!handle) return nullptr;
    CountLibrary loaded;
    loaded.count = reinterpret_cast<CountHereFunction>(dlsym(handle, kCountHereEntryName));
    loaded.make = reinterpret_cast<PopplerSettingsFunction>(dlsym(handle, kMakeSettingsEntryName));
    loaded.drop = reinterpret_cast<PopplerSettingsFunction>(dlsym(handle, kDropSettingsEntryName));
    if (!loaded.count || !loaded.make || !loaded.drop) return nullptr;
    g_library = new CountLibrary(loaded);
    return g_library;
}

}  // namespace

CountJobResult RunCountJobHere(const CountJob& job) {
    CountState state = g_countState;
    WordsInventory inventory = g_wordsInventory;
    CountJobResult result;
    if (const CountLibrary* library = Library()) {
        library->make();
        library->count(&job, &result);
    } else {
        result.result = kCountCorrupt;
    }
    g_countState = state;
    g_wordsInventory = inventory;
    return result;
}

void MakePopplerSettingsHere() {
    if (const CountLibrary* library = Library()) library->make();
}

void DropPopplerSettingsHere() {
    // Reads g_library rather than calling Library(), so that dropping never loads the library at
    // exit.
    if (g_library) g_library->drop();
}
