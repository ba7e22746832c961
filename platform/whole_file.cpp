#include "platform/whole_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/file_sync.h"
#include "platform/temporary_files.h"

namespace platform {

namespace {

constexpr int kMaxLinks = 40;  // as many as the kernel follows
constexpr int kNameTries = 100;

constexpr char kTemporaryMark[] = ".tallyleaf-";
constexpr std::size_t kRandomLetters = 6;
constexpr std::size_t kLongestName = 255;  // NAME_MAX of the usual file systems

// Six letters or digits for a temporary name, as mkstemp gives.
std::string RandomLetters()
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static std::atomic<std::uint64_t> calls{0};
    std::uint64_t bits = 0;
    if (getrandom(&bits, sizeof bits, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bits)) {
        timespec now {};
        clock_gettime(CLOCK_MONOTONIC, &now);
        bits = (static_cast<std::uint64_t>(now.tv_nsec) << 20) ^ static_cast<std::uint64_t>(getpid()) ^
               (++calls * 0x9E3779B97F4A7C15ull);
    }
    std::string suffix;
    for (std::size_t i = 0; i < kRandomLetters; ++i, bits /= 62)
        suffix += letters[bits % 62];
    return suffix;
}

bool IsLetterOrDigit(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The folder part of a path, with its slash; empty for a bare name.
std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The name a file is written under until it is whole, without its random
// letters: hidden beside it and marked as this program's, so that a person
// (and a start that tidies its own folder) can tell it from anything else:
// ".name.tallyleaf-". A long name is shortened to leave room for the rest.
std::string TemporaryNameStart(const std::string& target)
{
    const std::string name = target.substr(FolderOf(target).size());
    const std::size_t room = kLongestName - 1 - (sizeof kTemporaryMark - 1) - kRandomLetters;
    return "." + name.substr(0, room) + kTemporaryMark;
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
    // A look first, so that a device is not even opened; then the kind of
    // what was opened, without waiting for a pipe's writer, in case the
    // path changed in between.
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        return errno;
    if (S_ISDIR(info.st_mode))
        return EISDIR;
    if (!S_ISREG(info.st_mode))
        return EACCES;
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const int error = S_ISDIR(info.st_mode) ? EISDIR : EACCES;
        close(fd);
        return error;
    }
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

int WholeFileWriter::Open(const std::string& path, Target target)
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
        if (target == Target::RegularFile)
            return EACCES;
        const int fd = fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
        if (fd < 0)
            return errno;
        return Adopt(fd);
    }

    struct stat existing {};
    const bool exists = stat(target_.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode))
        return EISDIR;
    if (exists && !S_ISREG(existing.st_mode) && target == Target::RegularFile)
        return EACCES;
    // A file that could not be opened for writing is not replaced either.
    if (exists && access(target_.c_str(), W_OK) != 0)
        return errno;
    int fd = -1;
    if (exists && !S_ISREG(existing.st_mode)) {
        fd = open(target_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd < 0)
            return errno;
    } else {
        fd = CreateTemporary(exists ? static_cast<int>(existing.st_mode & 07777) : -1);
        if (fd < 0)
            return -fd;
    }
    return Adopt(fd);
}

int WholeFileWriter::CreateTemporary(int keptMode)
{
    for (int tries = 0; tries < kNameTries; ++tries) {
        // Entered before it exists, so that no moment passes in which a
        // signal could end the program and leave the file behind.
        tempPath_ = FolderOf(target_) + TemporaryNameStart(target_) + RandomLetters();
        tempSlot_ = TrackTemporaryFile(tempPath_.c_str());
        // A new file is made with 0666 and the umask (or the folder's
        // default permissions) takes its part, as for any program's file.
        const int fd = open(tempPath_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        const int error = errno;
        if (fd < 0) {
            ForgetTemporaryFile(tempSlot_);
            tempSlot_ = -1;
            tempPath_.clear();
            if (error == EEXIST)
                continue;
            return -error;
        }
        if (keptMode >= 0 && fchmod(fd, static_cast<mode_t>(keptMode)) != 0) {
            const int chmodError = errno;
            close(fd);
            RemoveTemporary();
            return -chmodError;
        }
        return fd;
    }
    return -EEXIST;
}

void WholeFileWriter::RemoveTemporary()
{
    if (tempPath_.empty())
        return;
    unlink(tempPath_.c_str());
    ForgetTemporaryFile(tempSlot_);
    tempSlot_ = -1;
    tempPath_.clear();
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
    const bool moved = !error && !tempPath_.empty();
    if (moved)
        error = MoveIntoPlace(tempPath_.c_str(), target_.c_str(), durability);
    if (!error) {
        ForgetTemporaryFile(tempSlot_);
        tempSlot_ = -1;
        tempPath_.clear();
    }
    // The new name is on disk only once the folder is.
    if (!error && moved && durability == Durability::Synced)
        error = SyncFolderOf(target_);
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
    RemoveTemporary();
}

std::vector<std::string> UnfinishedCopiesOf(const std::string& path)
{
    std::vector<std::string> found;
    std::string target;
    int descriptor = -1;
    if (path.empty() || FollowLinks(path, target, descriptor) != 0 || descriptor >= 0)
        return found;
    const std::string folder = FolderOf(target);
    const std::string start = TemporaryNameStart(target);
    DIR* listing = opendir(folder.empty() ? "." : folder.c_str());
    if (!listing)
        return found;
    while (const dirent* entry = readdir(listing)) {
        const std::string name = entry->d_name;
        if (name.size() != start.size() + kRandomLetters || name.compare(0, start.size(), start) != 0)
            continue;
        bool random = true;
        for (std::size_t i = start.size(); i < name.size(); ++i)
            random = random && IsLetterOrDigit(name[i]);
        struct stat info {};
        if (random && lstat((folder + name).c_str(), &info) == 0 && S_ISREG(info.st_mode))
            found.push_back(folder + name);
    }
    closedir(listing);
    return found;
}

int ReplaceFileContents(const std::string& path, std::string_view contents, Durability durability, Target target)
{
    WholeFileWriter writer;
    if (int error = writer.Open(path, target))
        return error;
    writer.Write(contents);
    return writer.Commit(durability);
}

}  // namespace platform
