#pragma once
// An in-process server's library: loading it, and calling its registration
// entries. Object creation, the registration tool and the program's first
// start all go through here, so that they load and register alike.
#include <string>

#include "platform/com_types.h"
#include "platform/file_lock.h"

namespace win32 {

// Loads the library at path (RTLD_NOW | RTLD_LOCAL). On failure returns
// null, sets result (the module-not-found code for a missing file,
// CO_E_ERRORINDLL for a file the loader refuses) and failure, which names
// the path and gives the loader's reason.
void* LoadServerLibrary(const std::string& path, HRESULT& result, std::string& failure);

// A lock on a server library's file, so that programs finding it
// unregistered at the same moment register it one at a time and the later
// ones, looking again, find it registered.
class ServerLibraryLock : public platform::ExclusiveFileLock {
public:
    explicit ServerLibraryLock(const std::string& path) : ExclusiveFileLock(path, Missing::Fail) {}
};

// Calls DllRegisterServer (with unregister: DllUnregisterServer) of the
// library at path. On failure failure says what failed and names the path.
HRESULT RegisterServerLibrary(const std::string& path, bool unregister, std::string& failure);

}  // namespace win32
