#pragma once
// The lock that every change of the registry file is made under.
#include <string>

namespace win32::registry_detail {

// Holds an exclusive lock on the registry's lock file (beside it) while it
// lives. When the lock file cannot be had (a folder that cannot be written)
// it holds nothing: no change can be written there either.
class RegistryFileLock {
public:
    explicit RegistryFileLock(const std::string& registryPath);
    ~RegistryFileLock();
    RegistryFileLock(const RegistryFileLock&) = delete;
    RegistryFileLock& operator=(const RegistryFileLock&) = delete;

private:
    int fd_ = -1;
};

}  // namespace win32::registry_detail
