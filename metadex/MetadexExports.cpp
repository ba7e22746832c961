// The four entry points of the in-process server; nothing else of the
// library is visible.
#include <dlfcn.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "metadex/MetadexIds.h"
#include "metadex/MetadexModule.h"
#include "metadex/MetadexRegistration.h"
#include "metadex/MetadexTypeInfo.h"
#include "platform/registry_transaction.h"

using namespace win32;

#define METADEX_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// The full path of this library as the system loaded it.
std::string ModulePath()
{
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&ModulePath), &info) || !info.dli_fname)
        return std::string();
    char resolved[PATH_MAX];
    return realpath(info.dli_fname, resolved) ? std::string(resolved) : std::string(info.dli_fname);
}

}  // namespace

METADEX_EXPORT HRESULT DllCanUnloadNow() { return metadex::ModuleLockCount() == 0 ? S_OK : S_FALSE; }

METADEX_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (clsid != metadex::CLSID_MetadexCom)
        return CLASS_E_CLASSNOTAVAILABLE;
    return metadex::GetClassFactory(iid, object);
}

METADEX_EXPORT HRESULT DllRegisterServer()
{
    try {
        const std::string path = ModulePath();
        if (path.empty())
            return E_UNEXPECTED;
        // One change of the registry file: no program sees the class half
        // registered, or half taken out while it registers again.
        RegistryTransaction transaction;
        HRESULT result = metadex::UpdateRegistry(true, path);
        if (SUCCEEDED(result))
            result = RegisterTypeLibrary(metadex::MetadexTypeLibrary(), path);
        const LSTATUS written = transaction.End();
        return FAILED(result) || written == ERROR_SUCCESS ? result : HRESULT_FROM_WIN32(written);
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

METADEX_EXPORT HRESULT DllUnregisterServer()
{
    try {
        RegistryTransaction transaction;
        const HRESULT unregistered = metadex::UpdateRegistry(false, ModulePath());
        const HRESULT typeLibrary = UnRegisterTypeLibrary(metadex::MetadexTypeLibrary());
        const HRESULT result = FAILED(unregistered) ? unregistered : typeLibrary;
        const LSTATUS written = transaction.End();
        return FAILED(result) || written == ERROR_SUCCESS ? result : HRESULT_FROM_WIN32(written);
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}
