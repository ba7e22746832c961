/*
 * Reads a folder into sorted entries and gets the device and inode that identify a folder. Both go
 * through stat, which follows symbolic links, so a link is reported as what it points to.
 */
#include "app/core/list/folder_listing.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

namespace {

// Changes ASCII letters only; the bytes of UTF-8 letters pass unchanged, and the locale has no
// say.
unsigned char Lower(unsigned char c) { return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c; }

int CompareNoCase(const std::string& a, const std::string& b) {
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        unsigned char x = Lower(static_cast<unsigned char>(a[i])), y = Lower(static_cast<unsigned char>(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    // One name begins the other: the shorter goes first, "ab" before "abc".
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool WalkOrder(const FolderEntry& a, const FolderEntry& b) {
    int c = CompareNoCase(a.name, b.name);
    // "a.pdf" and "A.pdf" tie without case; the bytes then put "A.pdf" first, so the result does
    // not depend on the order readdir gives.
    return c != 0 ? c < 0 : a.name < b.name;
}

}  // namespace

std::string JoinFolderPath(const std::string& folder, const std::string& name) {
    if (!folder.empty() && folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

bool IdentifyFolder(const std::string& folder, FolderIdentity& identity) {
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) return false;
    identity.device = status.st_dev;
    identity.inode = status.st_ino;
    return true;
}

std::vector<FolderEntry> ListFolder(const std::string& folder) {
    std::vector<FolderEntry> entries;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return entries;
    while (const dirent* d = ::readdir(dir)) {
        std::string name = d->d_name;
        if (name == "." || name == "..") continue;
        FolderEntry entry;
        entry.path = JoinFolderPath(folder, name);
        struct stat status {};
        if (::stat(entry.path.c_str(), &status) != 0) continue;
        // Moved only now, since the path above was built from the name.
        entry.name = std::move(name);
        entry.isFolder = S_ISDIR(status.st_mode);
        entry.isRegular = S_ISREG(status.st_mode);
        entries.push_back(std::move(entry));
    }
    ::closedir(dir);
    std::sort(entries.begin(), entries.end(), WalkOrder);
    return entries;
}
