// comreg [-u] library: registers (or with -u unregisters) an in-process
// server by calling its DllRegisterServer (DllUnregisterServer).
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/com_server_library.h"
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
    // A name without a folder is taken from the current folder, never from
    // the library search path.
    std::string path = argv[next];
    if (path.find('/') == std::string::npos)
        path = "./" + path;
    std::string failure;
    if (FAILED(RegisterServerLibrary(path, unregister, failure))) {
        std::fprintf(stderr, "comreg: %s\n", failure.c_str());
        const std::string problem = RegistryFileProblem();
        if (!problem.empty())
            std::fprintf(stderr, "comreg: %s\n", problem.c_str());
        return 1;
    }
    std::printf("%s in %s succeeded.\n", unregister ? "DllUnregisterServer" : "DllRegisterServer", argv[next]);
    return 0;
}
