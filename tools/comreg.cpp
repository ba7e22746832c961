// comreg [-u] library: registers (or with -u unregisters) an in-process
// server by calling its DllRegisterServer (DllUnregisterServer).
#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/com_error.h"
#include "platform/com_runtime.h"
#include "platform/registry.h"

using namespace win32;

int main(int argc, char** argv)
{
    int next = 1;
    const bool unregister = next < argc && std::strcmp(argv[next], "-u") == 0;
    if (unregister)
        ++next;
    if (argc - next != 1) {
        std::fprintf(stderr, "usage: comreg [-u] library\n");
        return 2;
    }
    const char* library = argv[next];
    // A name without a folder is taken from the current folder, never from
    // the library search path.
    std::string path = library;
    if (path.find('/') == std::string::npos)
        path = "./" + path;
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        std::fprintf(stderr, "comreg: cannot load %s: %s\n", library, dlerror());
        return 1;
    }
    const char* entry = unregister ? "DllUnregisterServer" : "DllRegisterServer";
    auto call = reinterpret_cast<DllRegisterServerFunc>(dlsym(handle, entry));
    if (!call) {
        std::fprintf(stderr, "comreg: %s has no entry point %s\n", library, entry);
        dlclose(handle);
        return 1;
    }
    const HRESULT result = call();
    dlclose(handle);
    if (FAILED(result)) {
        std::fprintf(stderr, "comreg: %s in %s failed: %s (0x%08X)\n", entry, library,
                     _com_error(result).ErrorMessage(), static_cast<unsigned>(result));
        const std::string problem = RegistryFileProblem();
        if (!problem.empty())
            std::fprintf(stderr, "comreg: %s\n", problem.c_str());
        return 1;
    }
    std::printf("%s in %s succeeded.\n", entry, library);
    return 0;
}
