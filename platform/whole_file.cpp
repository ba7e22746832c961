#include "platform/whole_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

namespace platform {

namespace {

std::string FollowLinks(const std::string& path)
{
    struct stat info {};
    if (lstat(path.c_str(), &info) == 0 && !S_ISLNK(info.st_mode))
        return path;  // no link to follow
    char resolved[PATH_MAX];
    if (realpath(path.c_str(), resolved))
        return resolved;
    return path;
}

// Puts the new file in the old one's place. Without a flush, the new file
// and the old one exchange names and the old one goes: a plain rename over
// an existing file makes some file systems (ext4) write the new file out
// there and then, which is the flush that was not asked for.
int MoveIntoPlace(const char* temp, const char* target, Durability durability)
{
    if (durability == Durability::Unsynced && renameat2(AT_FDCWD, temp, AT_FDCWD, target, RENAME_EXCHANGE) == 0) {
        unlink(temp);
        return 0;
    }
    return rename(temp, target) == 0 ? 0 : errno;
}

}  // namespace

int ReadFileContents(const std::string& path, std::string& contents)
{
    contents.clear();
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    char buffer[65536];
    int error = 0;
    for (;;) {
        ssize_t got = read(fd, buffer, sizeof buffer);
        if (got == 0)
            break;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            break;
        }
        contents.append(buffer, static_cast<std::size_t>(got));
    }
    close(fd);
    return error;
}

WholeFileWriter::~WholeFileWriter()
{
    Discard();
}

int WholeFileWriter::Open(const std::string& path)
{
    Discard();
    if (path.empty())
        return ENOENT;
    path_ = path;
    target_ = FollowLinks(path);

    struct stat existing {};
    const bool exists = stat(target_.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode))
        return EISDIR;
    // A file that could not be opened for writing is not replaced either.
    if (exists && access(target_.c_str(), W_OK) != 0)
        return errno;
    int fd = -1;
    if (exists && !S_ISREG(existing.st_mode)) {
        fd = open(target_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    } else {
        std::vector<char> temp(target_.begin(), target_.end());
        const char suffix[] = ".XXXXXX";
        temp.insert(temp.end(), suffix, suffix + sizeof suffix);
        fd = mkstemp(temp.data());
        if (fd >= 0) {
            tempPath_ = temp.data();
            const mode_t mode = exists ? (existing.st_mode & 07777) : 0644;
            if (fchmod(fd, mode) != 0) {
                const int error = errno;
                close(fd);
                Discard();
                return error;
            }
        }
    }
    if (fd < 0)
        return errno;
    stream_ = fdopen(fd, "wb");
    if (!stream_) {
        const int error = errno;
        close(fd);
        Discard();
        return error;
    }
    return 0;
}

void WholeFileWriter::Write(std::string_view bytes)
{
    if (!stream_ || bytes.empty())
        return;
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), stream_) != bytes.size() && !writeError_)
        writeError_ = errno ? errno : EIO;
}

long WholeFileWriter::Size() const
{
    return stream_ ? std::ftell(stream_) : 0;
}

int WholeFileWriter::Commit(Durability durability)
{
    if (!stream_)
        return EBADF;
    int error = writeError_;
    errno = 0;
    if (!error && std::fflush(stream_) != 0)
        error = errno ? errno : EIO;
    // A failed write of formatted output leaves only its mark on the stream.
    if (!error && std::ferror(stream_))
        error = EIO;
    if (!error && !tempPath_.empty() && durability == Durability::Synced && fsync(fileno(stream_)) != 0)
        error = errno;
    errno = 0;
    if (std::fclose(stream_) != 0 && !error)
        error = errno ? errno : EIO;
    stream_ = nullptr;
    if (!error && !tempPath_.empty())
        error = MoveIntoPlace(tempPath_.c_str(), target_.c_str(), durability);
    if (!error)
        tempPath_.clear();
    Discard();
    return error;
}

void WholeFileWriter::Discard()
{
    writeError_ = 0;
    if (stream_) {
        std::fclose(stream_);
        stream_ = nullptr;
    }
    if (!tempPath_.empty()) {
        unlink(tempPath_.c_str());
        tempPath_.clear();
    }
}

int ReplaceFileContents(const std::string& path, std::string_view contents, Durability durability)
{
    WholeFileWriter writer;
    if (int error = writer.Open(path))
        return error;
    writer.Write(contents);
    return writer.Commit(durability);
}

}  // namespace platform
