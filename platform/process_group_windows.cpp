#include "platform/process_group_windows.h"

#include <dlfcn.h>

#include <cstdlib>

#include "platform/dynamic_library.h"
#include "platform/x11_windows_entry.h"

namespace {

// No display, or no way to reach it: nothing to see.
class NoWindows : public ProcessGroupWindows {
public:
    std::vector<TopLevelWindow> Windows() override { return {}; }
    bool IsWindow(WindowId) override { return false; }
    void Close(WindowId) override {}
    void Activate(WindowId) override {}
    void PressEnter(WindowId) override {}
};

// Loaded at the first need and never unloaded: the windows it opens run
// its code until they are closed.
X11WindowsEntry X11Entry() {
    static const X11WindowsEntry entry = [] {
        void* library = platform::OpenLibraryByName(kX11WindowsLibraryName);
        return library ? reinterpret_cast<X11WindowsEntry>(dlsym(library, kX11WindowsEntryName)) : nullptr;
    }();
    return entry;
}

}  // namespace

std::unique_ptr<ProcessGroupWindows> OpenProcessGroupWindows(pid_t group) {
    const char* name = std::getenv("DISPLAY");
    X11WindowsEntry open = (name && *name && group > 0) ? X11Entry() : nullptr;
    ProcessGroupWindows* windows = open ? open(name, group) : nullptr;
    if (!windows) return std::make_unique<NoWindows>();
    return std::unique_ptr<ProcessGroupWindows>(windows);
}
