#include "platform/registry_recovery.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <ctime>

#include "platform/registry_file_lock.h"
#include "platform/registry_path.h"
#include "platform/registry_store.h"
#include "platform/registry_text.h"

namespace win32 {

namespace {

using namespace registry_detail;

// Whether this process replaced the registry file without a flush since
// the copy was last made.
std::atomic<bool> g_unflushed{false};

std::string CopyPathOf(const std::string& path)
{
    return path + ".flushed";
}

// Reads a file and tells whether it is a registry file that can be read.
bool ReadSound(const std::string& path, std::string& text)
{
    RegistryTree tree;
    return platform::ReadFileContents(path, text) == 0 && ParseRegistryText(text, tree);
}

std::string TimeStamp()
{
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    char text[32] = "";
    if (localtime_r(&now, &local))
        std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

// Gives the file (the one a link names) a second name that says it is
// damaged, so that it stays when the copy takes its place.
int PutAside(const std::string& path, std::string& aside)
{
    const std::string base = path + ".damaged-" + TimeStamp();
    for (int n = 1; n < 100; ++n) {
        aside = n == 1 ? base : base + "-" + std::to_string(n);
        if (linkat(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return 0;
        if (errno != EEXIST)
            return errno;
    }
    return EEXIST;
}

int Fsync(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const int error = fsync(fd) == 0 ? 0 : errno;
    close(fd);
    return error;
}

}  // namespace

std::string FlushedRegistryCopyPath()
{
    return CopyPathOf(RegistryFilePath());
}

LSTATUS FlushRegistryFile()
{
    if (!g_unflushed)
        return ERROR_SUCCESS;
    const std::string path = RegistryFilePath();
    RegistryFileLock lock(path);
    std::string text;
    int error = platform::ReadFileContents(path, text);
    if (error == ENOENT)
        return ERROR_SUCCESS;
    RegistryTree tree;
    if (!error && !ParseRegistryText(text, tree))
        return ERROR_BADDB;
    if (!error)
        error = Fsync(path);
    std::string copy;
    if (!error && (platform::ReadFileContents(CopyPathOf(path), copy) != 0 || copy != text))
        error = platform::ReplaceFileContents(CopyPathOf(path), text, platform::Durability::Synced,
                                              platform::Target::RegularFile);
    if (error)
        return ErrorFromErrno(error);
    g_unflushed = false;
    return ERROR_SUCCESS;
}

std::string RestoreDamagedRegistryFile()
{
    const std::string path = RegistryFilePath();
    // A look first, and the lock only when there is something to mend.
    std::string text;
    RegistryTree tree;
    if (platform::ReadFileContents(path, text) != 0 || ParseRegistryText(text, tree))
        return std::string();
    RegistryFileLock lock(path);
    RegistryTextError damage;
    std::string copy;
    if (platform::ReadFileContents(path, text) != 0 || ParseRegistryText(text, tree, &damage) ||
        !ReadSound(CopyPathOf(path), copy))
        return std::string();
    std::string aside;
    if (PutAside(path, aside) != 0)
        return std::string();
    if (platform::ReplaceFileContents(path, copy, platform::Durability::Synced, platform::Target::RegularFile) != 0) {
        unlink(aside.c_str());
        return std::string();
    }
    return "The registry file " + path + " was damaged (line " + std::to_string(damage.line) + ": " + damage.what +
           "). It was put aside as " + aside + " and replaced by its copy as last flushed to disk, " +
           CopyPathOf(path) + ".";
}

namespace registry_detail {

LSTATUS WriteRegistryFile(const std::string& path, const std::string& text, platform::Durability sync)
{
    if (int error = platform::ReplaceFileContents(path, text, sync, platform::Target::RegularFile))
        return ErrorFromErrno(error);
    // The file itself is whole; a copy that could not be made is tried
    // again at the next flush.
    g_unflushed = sync == platform::Durability::Unsynced ||
                  platform::ReplaceFileContents(CopyPathOf(path), text, platform::Durability::Synced,
                                                platform::Target::RegularFile) != 0;
    return ERROR_SUCCESS;
}

}  // namespace registry_detail

}  // namespace win32
