#pragma once
// Whether a file is unchanged since it was last looked at: the same file,
// with the same size and modification time.
#include <sys/stat.h>

namespace huewell {

inline bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
           a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

}  // namespace huewell
