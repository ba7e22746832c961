#include "platform/whole_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/file_sync.h"

namespace platform {

namespace {

constexpr int kMaxLinks = 40;  // as many as the kernel follows

// The folder part of a path, with its slash; empty for a bare name.
std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool ReadLink(const std::string& path, std::string& text)
{
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t got = readlink(path.c_str(), buffer.data(), buffer.size());
        if (got < 0)
            return false;
        if (static_cast<std::size_t>(got) < buffer.size()) {
            text.assign(buffer.data(), static_cast<std::size_t>(got));
            return true;
        }
        buffer.resize(buffer.size() * 2);
    }
}

// The descriptor of this process that a link such as /dev/stdout leads to
// (an entry of its own descriptor folder), or -1.
int DescriptorOf(const std::string& link)
{
    const std::string folder = FolderOf(link);
    if (folder != "/proc/self/fd/" && folder != "/dev/fd/" && folder != "/proc/thread-self/fd/" &&
        folder != "/proc/" + std::to_string(getpid()) + "/fd/")
        return -1;
    const std::string name = link.substr(folder.size());
    if (name.empty() || name.size() > 9 || name.find_first_not_of("0123456789") != std::string::npos)
        return -1;
    return std::atoi(name.c_str());
}

// Follows the chain of links at `path` one link at a time, a relative
// target against its link's folder, so that a link whose target is not
// there yet, or whose folder's path is longer than PATH_MAX, still leads to
// its target. `target` is the file at the end; `descriptor` is set instead
// when the chain ends at one of this process's descriptors. 0 or an errno.
int FollowLinks(const std::string& path, std::string& target, int& descriptor)
{
    descriptor = -1;
    target = path;
    for (int links = 0;; ++links) {
        if ((descriptor = DescriptorOf(target)) >= 0)
            return 0;
        struct stat info {};
        if (lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return 0;
        if (links == kMaxLinks)
            return ELOOP;
        std::string next;
        if (!ReadLink(target, next))
            return errno;
        target = next.compare(0, 1, "/") == 0 ? next : FolderOf(target) + next;
    }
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
    int descriptor = -1;
    if (int error = FollowLinks(path, target_, descriptor))
        return error;
    // /dev/stdout and its like: the bytes go where the descriptor already
    // writes, after what it wrote, and nothing is renamed over its file.
    if (descriptor >= 0) {
        const int fd = fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
        if (fd < 0)
            return errno;
        return Adopt(fd);
    }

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
    return Adopt(fd);
}

int WholeFileWriter::Adopt(int fd)
{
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
    // The new name is on disk only once the folder is.
    if (!error && !tempPath_.empty() && durability == Durability::Synced)
        error = SyncFolderOf(target_);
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
