#include "platform/registry_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/registry.h"
#include "platform/registry_path.h"
#include "platform/registry_text.h"
#include "platform/whole_file.h"
#include "platform/win32_errno.h"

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

// A file that cannot be parsed answers ERROR_BADDB, never an empty
// registry, so that no change is ever written over it.
LSTATUS LoadFrom(const std::string& path, RegistryTree& tree, RegistryTextError* damage = nullptr)
{
    std::string text;
    int error = platform::ReadFileContents(path, text);
    if (error == ENOENT) {
        tree = RegistryTree();
        return ERROR_SUCCESS;
    }
    if (error)
        return ErrorFromErrno(error);
    return ParseRegistryText(text, tree, damage) ? ERROR_SUCCESS : ERROR_BADDB;
}

}  // namespace

LSTATUS ErrorFromErrno(int error)
{
    return Win32ErrorFromErrno(error, ERROR_REGISTRY_IO_FAILED);
}

LSTATUS LoadRegistry(RegistryTree& tree)
{
    return LoadFrom(RegistryFilePath(), tree);
}

}  // namespace win32::registry_detail

namespace win32 {

std::string RegistryFileProblem()
{
    const std::string path = RegistryFilePath();
    registry_detail::RegistryTree tree;
    registry_detail::RegistryTextError damage;
    if (registry_detail::LoadFrom(path, tree, &damage) != ERROR_BADDB)
        return std::string();
    return "The registry file " + path + " cannot be read (line " + std::to_string(damage.line) + ": " + damage.what +
           "). It is left as it is; mend or remove it.";
}

}  // namespace win32

namespace win32::registry_detail {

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
