#include "app/core/metadata/metadex_server.h"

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

}  // namespace

std::string MetadexLibraryBesideProgram()
{
    const std::string folder = platform::ProgramFolder();
    return folder.empty() ? std::string() : folder + "/libmetadex.so";
}

HRESULT CreateMetadexInstance(IUnknown** unknown, std::string& failure)
{
    failure.clear();
    HRESULT hr = CreateInstance(unknown);
    if (hr == REGDB_E_CLASSNOTREG) {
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
        if (hr == REGDB_E_CLASSNOTREG) {
            // Registering writes the same keys as the registration tool, silently.
            if (FAILED(RegisterServerLibrary(library, false, failure)))
                return hr;
            hr = CreateInstance(unknown);
        }
    }
    if (FAILED(hr))
        failure = LastServerLoadFailure();
    return hr;
}
