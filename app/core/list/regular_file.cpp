#include "app/core/list/regular_file.h"

#include <fcntl.h>
#include <unistd.h>

RegularFile::RegularFile(const std::string& path) {
    if (path.empty()) return;
    // O_NONBLOCK so that a FIFO cannot hold the open; it is refused below.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return;
    if (::fstat(fd, &m_status) != 0 || !S_ISREG(m_status.st_mode)) {
        ::close(fd);
        return;
    }
    m_fd = fd;
}

RegularFile::~RegularFile() {
    if (m_fd >= 0) ::close(m_fd);
}
