/*
 * Opens a library in two tries: first the file beside the executable, by full path, then the bare
 * name through dlopen's own search. The second try is checked twice, against LD_LIBRARY_PATH
 * before the load and against the loader's recorded path after it. Folders are resolved with
 * realpath first, so a link does not make one folder look like two.
 */
#include "platform/dynamic_library.h"

#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

namespace platform {
namespace {

std::string RealFolder(const std::string& path)
{
    char resolved[PATH_MAX];
    if (!realpath(path.c_str(), resolved))
        return {};
    std::string folder = resolved;
    size_t slash = folder.rfind('/');
    // For a file directly under the root the slash is at 0; a length of 1 then keeps "/", as an
    // empty result means failure.
    return slash == std::string::npos ? std::string() : folder.substr(0, slash ? slash : 1);
}

std::string CurrentFolder()
{
    char buffer[PATH_MAX];
    if (!getcwd(buffer, sizeof buffer))
        return {};
    char resolved[PATH_MAX];
    return realpath(buffer, resolved) ? resolved : buffer;
}

// An empty or relative entry in LD_LIBRARY_PATH makes the loader look in the
// current folder.
bool SearchMayUseCurrentFolder()
{
    const char* list = std::getenv("LD_LIBRARY_PATH");
    if (!list)
        return false;
    std::string entries = list;
    size_t start = 0;
    while (true) {
        size_t end = entries.find_first_of(":;", start);
        std::string entry = entries.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // "/opt/lib:" counts too: its last entry, after the colon, is empty.
        if (entry.empty() || entry[0] != '/')
            return true;
        if (end == std::string::npos)
            return false;
        start = end + 1;
    }
}

bool LoadedFromCurrentFolder(void* handle)
{
    link_map* map = nullptr;
    // An unknown origin counts as the current folder.
    if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name)
        return true;
    if (map->l_name[0] != '/')
        return true;
    std::string folder = RealFolder(map->l_name);
    return folder.empty() || folder == CurrentFolder();
}

}  // namespace

std::string ProgramFolder() { return RealFolder("/proc/self/exe"); }

void* OpenLibraryByName(const std::string& fileName)
{
    if (fileName.empty() || fileName.find('/') != std::string::npos)
        return nullptr;
    const int flags = RTLD_NOW | RTLD_LOCAL;
    std::string folder = ProgramFolder();
    if (!folder.empty()) {
        std::string beside = folder + "/" + fileName;
        struct stat st;
        if (stat(beside.c_str(), &st) == 0)
            if (void* handle = dlopen(beside.c_str(), flags))
                return handle;
    }
    struct stat st;
    // Asked before dlopen, because loading already runs the library's initializers and closing it
    // cannot undo them.
    if (SearchMayUseCurrentFolder() && stat(fileName.c_str(), &st) == 0)
        return nullptr;
    void* handle = dlopen(fileName.c_str(), flags);
    // A program that itself lives in the current folder may load from there.
    if (handle && LoadedFromCurrentFolder(handle) && folder != CurrentFolder()) {
        dlclose(handle);
        return nullptr;
    }
    return handle;
}

}  // namespace platform
