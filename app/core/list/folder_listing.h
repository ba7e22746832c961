// One folder's entries, read whole and sorted so that walks repeat: names
// without regard to case first, then by their bytes.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

struct FolderEntry {
    std::string name;
    std::string path;
    bool isFolder = false;   // a folder, or a link to one
    bool isRegular = false;  // a regular file, or a link to one
};

// The identity of a folder, to know it again through symbolic links.
struct FolderIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FolderIdentity& o) const { return device == o.device && inode == o.inode; }
};

// "folder/name" with one "/" between them.
std::string JoinFolderPath(const std::string& folder, const std::string& name);

// False when the path is not a folder that can be read.
bool IdentifyFolder(const std::string& folder, FolderIdentity& identity);

// The entries but "." and ".."; entries that cannot be looked at (a
// dangling link) are left out. Empty when the folder cannot be listed.
std::vector<FolderEntry> ListFolder(const std::string& folder);
