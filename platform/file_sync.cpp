/*
 * Flushes files and folders through one helper that opens, syncs and closes. Inside a batch,
 * folders collect in a per-thread set, which drops duplicates, and the outermost batch's
 * destructor flushes them.
 */
#include "platform/file_sync.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <set>

namespace platform {

namespace {

int SyncOpened(const char* path, int flags)
{
    const int fd = open(path, O_RDONLY | O_CLOEXEC | flags);
    if (fd < 0)
        return errno;
    // The errno is saved before close, which may overwrite it.
    const int error = fsync(fd) == 0 ? 0 : errno;
    close(fd);
    return error;
}

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    // "a.txt" gives ".", "/a.txt" gives "/" and "/x/a.txt" gives "/x".
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

thread_local int t_batches = 0;
thread_local std::set<std::string> t_noted;

}  // namespace

FolderSyncBatch::FolderSyncBatch()
{
    ++t_batches;
}

FolderSyncBatch::~FolderSyncBatch()
{
    // An inner batch leaves the noted folders to the outer one.
    if (--t_batches > 0)
        return;
    for (const std::string& folder : t_noted)
        SyncOpened(folder.c_str(), O_DIRECTORY);
    t_noted.clear();
}

int SyncFile(const std::string& path)
{
    return SyncOpened(path.c_str(), O_NONBLOCK);
}

int SyncFolderOf(const std::string& path)
{
    if (t_batches > 0) {
        t_noted.insert(FolderOf(path));
        return 0;
    }
    return SyncOpened(FolderOf(path).c_str(), O_DIRECTORY);
}

}  // namespace platform
