#pragma once
// The lock that every change of the registry file is made under.
#include <string>

#include "platform/file_lock.h"

namespace win32::registry_detail {

// The registry's lock file beside it. When it cannot be had (a folder that
// cannot be written) nothing is held: no change can be written there either.
class RegistryFileLock : public platform::ExclusiveFileLock {
public:
    explicit RegistryFileLock(const std::string& registryPath) : ExclusiveFileLock(registryPath + ".lock", Missing::Create)
    {
    }
};

}  // namespace win32::registry_detail
