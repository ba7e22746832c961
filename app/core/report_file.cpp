/*
 * Open resolves the target and gets a descriptor, usually of a temporary file beside it; Commit
 * writes, syncs, closes and renames that file over the target. While m_tempPath is not empty, the
 * destructor still has a file to remove, so a failed Commit cleans up after itself.
 */
#include "app/core/report_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

namespace {

// One write may take fewer bytes than asked, so the loop goes on from where it stopped; a signal
// before any byte only repeats the call.
bool WriteAll(int fd, const std::string& bytes) {
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t written = write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

}  // namespace

CReportFile::~CReportFile() {
    if (m_fd >= 0) close(m_fd);
    if (!m_tempPath.empty()) unlink(m_tempPath.c_str());
}

bool CReportFile::Open(const std::string& path) {
    if (path.empty() || m_fd >= 0) return false;
    // A link is followed, so that the file it names gets the report.
    char resolved[PATH_MAX];
    m_target = realpath(path.c_str(), resolved) ? std::string(resolved) : path;

    struct stat existing {};
    const bool exists = stat(m_target.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode)) return false;
    if (exists && !S_ISREG(existing.st_mode)) {
        m_fd = open(m_target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        return m_fd >= 0;
    }

    std::vector<char> temp(m_target.begin(), m_target.end());
    const char suffix[] = ".XXXXXX";
    // sizeof counts the closing zero, which mkstemp needs to find the template's end.
    temp.insert(temp.end(), suffix, suffix + sizeof suffix);
    m_fd = mkstemp(temp.data());
    if (m_fd < 0) return false;
    m_tempPath = temp.data();
    // mkstemp gives the owner alone access, so the old file's mode is carried over.
    const mode_t mode = exists ? (existing.st_mode & 07777) : 0644;
    if (fchmod(m_fd, mode) != 0) return false;
    return true;
}

bool CReportFile::Commit(const std::string& bytes) {
    if (m_fd < 0) return false;
    bool ok = WriteAll(m_fd, bytes);
    if (ok && !m_tempPath.empty()) ok = fsync(m_fd) == 0;
    if (close(m_fd) != 0) ok = false;
    m_fd = -1;
    if (ok && !m_tempPath.empty()) {
        ok = rename(m_tempPath.c_str(), m_target.c_str()) == 0;
        // Clearing the name stops the destructor from unlinking it.
        if (ok) m_tempPath.clear();
    }
    return ok;
}
