#include "app/core/list/regular_file.h"

#include <fcntl.h>
#include <sys/sysmacros.h>
#include <unistd.h>

RegularFile::RegularFile(const std::string& path) {
    if (path.empty()) return;
    // O_NONBLOCK so that a FIFO cannot hold the open; it is refused below.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return;
    if (!ReadStatus(fd) || !S_ISREG(m_status.st_mode)) {
        ::close(fd);
        return;
    }
    m_fd = fd;
}

// The status and the birth time in one call: a row added reads both for
// every file of a list.
bool RegularFile::ReadStatus(int fd) {
    struct statx sx {};
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0 ||
        (sx.stx_mask & STATX_BASIC_STATS) != STATX_BASIC_STATS)
        return ::fstat(fd, &m_status) == 0;  // a system without statx
    m_status.st_dev = makedev(sx.stx_dev_major, sx.stx_dev_minor);
    m_status.st_ino = sx.stx_ino;
    m_status.st_mode = sx.stx_mode;
    m_status.st_nlink = sx.stx_nlink;
    m_status.st_uid = sx.stx_uid;
    m_status.st_gid = sx.stx_gid;
    m_status.st_rdev = makedev(sx.stx_rdev_major, sx.stx_rdev_minor);
    m_status.st_size = static_cast<off_t>(sx.stx_size);
    m_status.st_blksize = static_cast<blksize_t>(sx.stx_blksize);
    m_status.st_blocks = static_cast<blkcnt_t>(sx.stx_blocks);
    m_status.st_atim = {static_cast<time_t>(sx.stx_atime.tv_sec), static_cast<long>(sx.stx_atime.tv_nsec)};
    m_status.st_mtim = {static_cast<time_t>(sx.stx_mtime.tv_sec), static_cast<long>(sx.stx_mtime.tv_nsec)};
    m_status.st_ctim = {static_cast<time_t>(sx.stx_ctime.tv_sec), static_cast<long>(sx.stx_ctime.tv_nsec)};
    m_hasBirthTime = (sx.stx_mask & STATX_BTIME) != 0;
    m_birthSeconds = sx.stx_btime.tv_sec;
    return true;
}

bool RegularFile::BirthTime(std::int64_t& seconds) const {
    if (!IsOpen() || !m_hasBirthTime) return false;
    seconds = m_birthSeconds;
    return true;
}

RegularFile::~RegularFile() {
    if (m_fd >= 0) ::close(m_fd);
}
