#pragma once
// Several registry calls made as one change of the registry file.
#include <string>

#include "platform/whole_file.h"
#include "platform/win32_types.h"

namespace win32 {

// While one lives, the registry calls of this thread work on one reading of
// the registry file, taken under its lock, and their changes are written
// back once, when it ends: one lock, one read and one write however many
// calls are made. Other processes wait for the lock meanwhile, so keep it
// short. A transaction begun inside another is part of the outer one.
class RegistryTransaction {
public:
    explicit RegistryTransaction(platform::Durability sync = platform::Durability::Synced);
    ~RegistryTransaction();
    RegistryTransaction(const RegistryTransaction&) = delete;
    RegistryTransaction& operator=(const RegistryTransaction&) = delete;

    // Writes the changes back now (the outermost transaction only; an inner
    // one answers ERROR_SUCCESS) and answers how the write went; when it
    // failed, failed receives the file's path and why.
    LSTATUS End(std::string* failed = nullptr);

    // How a file that goes with the registry (the environment file) is to be
    // written on this thread now: as the open transaction says, else flushed.
    static platform::Durability CurrentSync();

private:
    bool m_outermost;
};

}  // namespace win32
