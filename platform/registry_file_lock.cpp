/*
 * Waits for an exclusive flock on the lock file and keeps it until the object is destroyed.
 */
#include "platform/registry_file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace win32::registry_detail {

RegistryFileLock::RegistryFileLock(const std::string& registryPath)
{
    const std::string lockPath = registryPath + ".lock";
    fd_ = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    // flock needs no write access, so a lock file that can only be read still serves.
    if (fd_ < 0)
        fd_ = open(lockPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ >= 0)
        while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
        }
}

RegistryFileLock::~RegistryFileLock()
{
    if (fd_ >= 0)
        close(fd_);  // releases the lock
}

}  // namespace win32::registry_detail
