/*
 * Works out from the environment, afresh on each call, where the registry file lives, and makes
 * the folders that lead to a file. The path functions only build strings and do not check that
 * anything exists there.
 */
#include "platform/registry_path.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace win32 {

namespace {

std::string HomeFolder()
{
    const char* home = std::getenv("HOME");
    if (home && *home)
        return home;
    if (const passwd* entry = getpwuid(getuid()))
        if (entry->pw_dir)
            return entry->pw_dir;
    return "/tmp";
}

}  // namespace

std::string RegistryFilePath()
{
    const char* chosen = std::getenv("TALLYLEAF_REGISTRY");
    if (chosen && *chosen)
        return chosen;
    // Relative values of XDG_CONFIG_HOME are to be ignored.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string folder = (config && *config == '/') ? std::string(config) : HomeFolder() + "/.config";
    return folder + "/tallyleaf/registry.reg";
}

std::string PathBesideRegistry(const std::string& fileName)
{
    std::string path = RegistryFilePath();
    std::string::size_type slash = path.rfind('/');
    // Without a slash the registry lies in the current folder, so the bare name is enough.
    return slash == std::string::npos ? fileName : path.substr(0, slash + 1) + fileName;
}

int MakeFolderOf(const std::string& filePath, std::string& folder)
{
    const std::size_t last = filePath.rfind('/');
    struct stat info {};
    if (last == std::string::npos || last == 0 || stat(filePath.substr(0, last).c_str(), &info) == 0)
        return 0;  // there already: no need to try every level
    // Starting at 1 passes over a leading slash: /a/b/c.reg makes /a, then /a/b, and leaves c.reg
    // alone. EEXIST is no failure, since upper levels are often there already.
    for (std::size_t slash = filePath.find('/', 1); slash != std::string::npos; slash = filePath.find('/', slash + 1)) {
        folder = filePath.substr(0, slash);
        if (mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST)
            return errno;
    }
    return 0;
}

}  // namespace win32
