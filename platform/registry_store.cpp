#include "platform/registry_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/file_replace.h"
#include "platform/registry_path.h"
#include "platform/registry_text.h"

namespace win32::registry_detail {

namespace {

// Holds an exclusive lock on the registry's lock file while it lives. When
// the lock file cannot be had (a folder that cannot be written) it holds
// nothing: no change can be written there either.
class RegistryFileLock {
public:
    explicit RegistryFileLock(const std::string& registryPath)
    {
        const std::string lockPath = registryPath + ".lock";
        fd_ = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd_ < 0)
            fd_ = open(lockPath.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ >= 0)
            while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
            }
    }
    ~RegistryFileLock()
    {
        if (fd_ >= 0)
            close(fd_);  // releases the lock
    }
    RegistryFileLock(const RegistryFileLock&) = delete;
    RegistryFileLock& operator=(const RegistryFileLock&) = delete;

private:
    int fd_ = -1;
};

void MakeFolders(const std::string& filePath)
{
    for (std::size_t slash = filePath.find('/', 1); slash != std::string::npos; slash = filePath.find('/', slash + 1))
        mkdir(filePath.substr(0, slash).c_str(), 0755);
}

// The owner's "chmod a-w" counts even for a process that could write anyway.
bool IsReadOnly(const std::string& path)
{
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        return false;
    return (info.st_mode & 0222) == 0 || access(path.c_str(), W_OK) != 0;
}

LSTATUS ReadWholeFile(const std::string& path, std::string& text)
{
    text.clear();
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? ERROR_FILE_NOT_FOUND : ErrorFromErrno(errno);
    char buffer[65536];
    LSTATUS status = ERROR_SUCCESS;
    for (;;) {
        ssize_t got = read(fd, buffer, sizeof buffer);
        if (got == 0)
            break;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            status = ErrorFromErrno(errno);
            break;
        }
        text.append(buffer, static_cast<std::size_t>(got));
    }
    close(fd);
    return status;
}

LSTATUS LoadFrom(const std::string& path, RegistryTree& tree)
{
    std::string text;
    LSTATUS status = ReadWholeFile(path, text);
    if (status == ERROR_FILE_NOT_FOUND) {
        tree = RegistryTree();
        return ERROR_SUCCESS;
    }
    if (status != ERROR_SUCCESS)
        return status;
    return ParseRegistryText(text, tree) ? ERROR_SUCCESS : ERROR_BADDB;
}

}  // namespace

LSTATUS ErrorFromErrno(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
        return ERROR_ACCESS_DENIED;
    case ENOSPC:
    case EDQUOT:
        return ERROR_DISK_FULL;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    default:
        return ERROR_REGISTRY_IO_FAILED;
    }
}

LSTATUS LoadRegistry(RegistryTree& tree)
{
    return LoadFrom(RegistryFilePath(), tree);
}

LSTATUS ChangeRegistry(const RegistryChange& change)
{
    const std::string path = RegistryFilePath();
    MakeFolders(path);
    RegistryFileLock lock(path);
    RegistryTree tree;
    LSTATUS status = LoadFrom(path, tree);
    if (status != ERROR_SUCCESS)
        return status;
    bool changed = false;
    status = change(tree, changed);
    if (status != ERROR_SUCCESS || !changed)
        return status;
    if (IsReadOnly(path))
        return ERROR_ACCESS_DENIED;
    int error = platform::ReplaceFileContents(path, FormatRegistryText(tree));
    return error ? ErrorFromErrno(error) : ERROR_SUCCESS;
}

}  // namespace win32::registry_detail
