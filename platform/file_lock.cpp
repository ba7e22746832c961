/*
 * Ties a flock to an open descriptor, from constructor to destructor.
 */
#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

ExclusiveFileLock::ExclusiveFileLock(const std::string& path, Missing missing)
{
    if (missing == Missing::Create)
        fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
    // Also reached when opening for writing failed: flock needs no write access, so a read-only
    // file can still be locked.
    if (fd_ < 0)
        fd_ = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ >= 0)
        while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
        }
}

ExclusiveFileLock::~ExclusiveFileLock()
{
    if (fd_ >= 0)
        close(fd_);  // releases the lock
}

}  // namespace platform
