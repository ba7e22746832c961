#include "app/main_window_library.h"

#include <dlfcn.h>

#include <cstdio>

#include "app/main_window_entry.h"
#include "platform/dynamic_library.h"

bool RunMainWindowLibrary(int argc, char** argv, int& result) {
    // Never unloaded: the toolkit keeps running code of its own until exit.
    void* library = platform::OpenLibraryByName(kMainWindowLibraryName);
    auto run = library ? reinterpret_cast<MainWindowEntry>(dlsym(library, kMainWindowEntryName)) : nullptr;
    if (!run) {
        // The library search can refuse a name without a failed dlopen.
        const char* why = library ? "no entry point" : dlerror();
        std::fprintf(stderr, "%s cannot be loaded: %s\n", kMainWindowLibraryName, why ? why : "not found");
        return false;
    }
    return run(argc, argv, &result) != 0;
}
