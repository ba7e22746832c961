#include "app/core/metadata/metadex_server.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "metadex/MetadexIds.h"
#include "platform/com_runtime.h"
#include "platform/com_server_library.h"
#include "platform/dynamic_library.h"
#include "platform/registry_path.h"

using namespace win32;

namespace {

HRESULT CreateInstance(IUnknown** unknown)
{
    return CoCreateInstance(metadex::CLSID_MetadexCom, nullptr, CLSCTX_ALL, IID_IUnknown,
                            reinterpret_cast<void**>(unknown));
}

// The registered library when its file is gone (the program's folder was
// moved, or it was built elsewhere); empty when it is there or none is
// registered.
std::string GoneRegisteredLibrary()
{
    std::string path;
    struct stat info {};
    if (!RegisteredServerPath(metadex::CLSID_MetadexCom, path) || stat(path.c_str(), &info) == 0)
        return std::string();
    return errno == ENOENT || errno == ENOTDIR ? path : std::string();
}

}  // namespace

std::string MetadexLibraryBesideProgram()
{
    const std::string folder = platform::ProgramFolder();
    return folder.empty() ? std::string() : folder + "/libmetadex.so";
}

HRESULT CreateMetadexInstance(IUnknown** unknown, std::string& failure, std::string& notice)
{
    failure.clear();
    notice.clear();
    HRESULT hr = CreateInstance(unknown);
    // A registration whose library is gone is, for the user, none. One whose
    // library is there stays, whoever's it is: another copy of the program
    // may have made it.
    if (hr == REGDB_E_CLASSNOTREG || (FAILED(hr) && !GoneRegisteredLibrary().empty())) {
        const std::string library = MetadexLibraryBesideProgram();
        if (library.empty()) {
            failure = "the program's own folder is unknown, so libmetadex.so cannot be registered";
            return hr;
        }
        std::string folder;
        if (const int error = MakeFolderOf(RegistryFilePath(), folder)) {
            failure = "the registry folder " + folder + " cannot be created: " + std::strerror(error);
            return hr;
        }
        // Starts at the same moment register one at a time; the registration
        // itself is one change of the registry file.
        ServerLibraryLock lock(library);
        hr = CreateInstance(unknown);
        const std::string gone = FAILED(hr) ? GoneRegisteredLibrary() : std::string();
        if (hr == REGDB_E_CLASSNOTREG || !gone.empty()) {
            struct stat info {};
            if (!gone.empty() && stat(library.c_str(), &info) != 0) {
                failure = "The registered metadata server " + gone + " is gone, and there is no " + library +
                          " to register in its place. Put libmetadex.so beside the program, or register one with "
                          "comreg path/to/libmetadex.so.";
                return hr;
            }
            // Registering writes the same keys as the registration tool; a
            // first start says nothing of it, a move is told.
            if (FAILED(RegisterServerLibrary(library, false, failure)))
                return hr;
            if (!gone.empty())
                notice = "The registered metadata server " + gone + " is gone; " + library +
                         " was registered in its place.";
            hr = CreateInstance(unknown);
        }
    }
    if (FAILED(hr))
        failure = LastServerLoadFailure();
    return hr;
}
