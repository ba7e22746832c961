// Opens a path for reading only when it names a regular file, without
// blocking on FIFOs or devices; closes it on destruction.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string>

class RegularFile {
public:
    explicit RegularFile(const std::string& path);
    ~RegularFile();
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    int Descriptor() const { return m_fd; }
    const struct stat& Status() const { return m_status; }
    std::uint64_t Size() const { return static_cast<std::uint64_t>(m_status.st_size); }
    // When the file was made, read with its status; false where the file
    // system keeps no birth time.
    bool BirthTime(std::int64_t& seconds) const;

private:
    bool ReadStatus(int fd);

    int m_fd = -1;
    struct stat m_status {};
    bool m_hasBirthTime = false;
    std::int64_t m_birthSeconds = 0;
};
