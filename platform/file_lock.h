#pragma once
// An exclusive lock on a file, for programs that must take turns.
#include <string>

namespace platform {

// Waits for and holds an exclusive lock (flock) on the file while it lives.
// Holds nothing when the file cannot be opened.
class ExclusiveFileLock {
public:
    enum class Missing { Create, Fail };
    ExclusiveFileLock(const std::string& path, Missing missing);
    ~ExclusiveFileLock();
    ExclusiveFileLock(const ExclusiveFileLock&) = delete;
    ExclusiveFileLock& operator=(const ExclusiveFileLock&) = delete;

    bool Held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

}  // namespace platform
