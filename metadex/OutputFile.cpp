/*
 * Open chooses between direct writing and a temporary file, the caller writes through File(), and
 * Commit or Discard ends the run. An empty m_temp tells both of them that there is nothing to
 * rename or unlink.
 */
#include "metadex/OutputFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace metadex {

COutputFile::~COutputFile() { Discard(); }

int COutputFile::Open(const std::string& path)
{
    Discard();
    if (path.empty())
        return ENOENT;
    struct stat existing {};
    if (stat(path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
        m_file = std::fopen(path.c_str(), "wb");
        return m_file ? 0 : errno;
    }
    // A link is followed, so the file it names gets the new bytes.
    char resolved[PATH_MAX];
    m_target = realpath(path.c_str(), resolved) ? std::string(resolved) : path;
    // mkstemp creates its file with owner access alone, so the target's permission bits are noted
    // here for Commit to apply.
    m_mode = stat(m_target.c_str(), &existing) == 0 ? existing.st_mode & 07777 : 0644;
    // The temporary name lies in the target's directory because rename cannot cross file systems.
    std::string temp = m_target + ".XXXXXX";
    const int fd = mkstemp(&temp[0]);
    if (fd < 0)
        return errno;
    m_file = fdopen(fd, "wb");
    if (!m_file) {
        const int error = errno;
        close(fd);
        unlink(temp.c_str());
        return error;
    }
    m_temp = temp;
    return 0;
}

int COutputFile::Commit()
{
    if (!m_file)
        return EBADF;
    int error = std::fflush(m_file) == 0 && !std::ferror(m_file) ? 0 : (errno ? errno : EIO);
    if (!m_temp.empty()) {
        if (!error && fchmod(fileno(m_file), static_cast<mode_t>(m_mode)) != 0)
            error = errno;
        // The data must be on disk before the rename, or a crash could leave the target's name on
        // an incomplete file.
        if (!error && fsync(fileno(m_file)) != 0)
            error = errno;
    }
    // The stream is closed even after an error, and the first error is the one reported.
    if (std::fclose(m_file) != 0 && !error)
        error = errno ? errno : EIO;
    m_file = nullptr;
    if (!m_temp.empty()) {
        if (!error && rename(m_temp.c_str(), m_target.c_str()) != 0)
            error = errno;
        if (error)
            unlink(m_temp.c_str());
        m_temp.clear();
    }
    return error;
}

void COutputFile::Discard()
{
    if (m_file)
        std::fclose(m_file);
    m_file = nullptr;
    if (!m_temp.empty())
        unlink(m_temp.c_str());
    m_temp.clear();
}

int WriteWholeFile(const std::string& path, std::string_view contents)
{
    COutputFile file;
    if (const int error = file.Open(path))
        return error;
    // Empty contents skip the write but still commit an empty file.
    if (!contents.empty() && std::fwrite(contents.data(), 1, contents.size(), file.File()) != contents.size()) {
        const int error = errno ? errno : EIO;
        file.Discard();
        return error;
    }
    return file.Commit();
}

}  // namespace metadex
