#include "app/core/metadata/metadex_server.h"

#include "metadex/MetadexIds.h"
#include "platform/com_runtime.h"
#include "platform/com_server_library.h"
#include "platform/dynamic_library.h"

using namespace win32;

std::string MetadexLibraryBesideProgram()
{
    const std::string folder = platform::ProgramFolder();
    return folder.empty() ? std::string() : folder + "/libmetadex.so";
}

HRESULT CreateMetadexInstance(IUnknown** unknown, std::string& failure)
{
    failure.clear();
    HRESULT hr = CoCreateInstance(metadex::CLSID_MetadexCom, nullptr, CLSCTX_ALL, IID_IUnknown,
                                  reinterpret_cast<void**>(unknown));
    if (hr == REGDB_E_CLASSNOTREG) {
        const std::string library = MetadexLibraryBesideProgram();
        if (library.empty()) {
            failure = "the program's own folder is unknown, so libmetadex.so cannot be registered";
            return hr;
        }
        // Registering writes the same keys as the registration tool, silently.
        if (FAILED(RegisterServerLibrary(library, false, failure)))
            return hr;
        hr = CoCreateInstance(metadex::CLSID_MetadexCom, nullptr, CLSCTX_ALL, IID_IUnknown,
                              reinterpret_cast<void**>(unknown));
    }
    if (FAILED(hr))
        failure = LastServerLoadFailure();
    return hr;
}
