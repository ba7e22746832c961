/*
 * Takes a file's identity from a single stat call and compares two such snapshots field by field.
 */
#include "platform/file_identity.h"

#include <sys/stat.h>

namespace platform {

namespace {

bool SameTime(const timespec& a, const timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

}  // namespace

bool IdentifyFile(const std::string& path, FileIdentity& identity)
{
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        return false;
    // The change time is kept as well because a program can set the modification time back with an
    // ordinary call, but not this one.
    identity = {info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim};
    return true;
}

bool operator==(const FileIdentity& a, const FileIdentity& b)
{
    return a.device == b.device && a.inode == b.inode && a.size == b.size && SameTime(a.modified, b.modified) &&
           SameTime(a.changed, b.changed);
}

}  // namespace platform
