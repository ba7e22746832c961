#pragma once
// Which file a path names and when it last changed: a file replaced whole
// is another file, one edited in place has other times. Files written again
// and again (the published values) are compared by this instead of being
// read back.
#include <sys/types.h>

#include <ctime>
#include <string>

namespace platform {

struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified {};
    timespec changed {};
};

// False when the path names nothing (links are followed).
bool IdentifyFile(const std::string& path, FileIdentity& identity);

bool operator==(const FileIdentity& a, const FileIdentity& b);

}  // namespace platform
