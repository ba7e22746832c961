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

int WriteAll(int fd, std::string_view contents)
{
    while (!contents.empty()) {
        ssize_t written = write(fd, contents.data(), contents.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        contents.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

// Puts the new file in the old one's place. Without a flush, the new file
// and the old one exchange names and the old one goes: a plain rename over
// an existing file makes some file systems (ext4) write the new file out
// there and then, which is the flush that was not asked for.
int MoveIntoPlace(const char* temp, const char* target, FileSync sync)
{
    if (sync == FileSync::RenameOnly && renameat2(AT_FDCWD, temp, AT_FDCWD, target, RENAME_EXCHANGE) == 0) {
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

int ReplaceFileContents(const std::string& path, std::string_view contents, FileSync sync)
{
    const std::string target = FollowLinks(path);
    mode_t mode = 0644;
    struct stat existing {};
    if (stat(target.c_str(), &existing) == 0)
        mode = existing.st_mode & 07777;

    std::vector<char> temp(target.begin(), target.end());
    const char suffix[] = ".XXXXXX";
    temp.insert(temp.end(), suffix, suffix + sizeof suffix);
    int fd = mkstemp(temp.data());
    if (fd < 0)
        return errno;
    int error = WriteAll(fd, contents);
    if (!error && fchmod(fd, mode) != 0)
        error = errno;
    if (!error && sync == FileSync::Flush && fsync(fd) != 0)
        error = errno;
    if (close(fd) != 0 && !error)
        error = errno;
    if (!error)
        error = MoveIntoPlace(temp.data(), target.c_str(), sync);
    if (error)
        unlink(temp.data());
    return error;
}

}  // namespace platform
