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
        const HRESULT registered = metadex::UpdateRegistry(true, path);
        if (FAILED(registered))
            return registered;
        return RegisterTypeLibrary(metadex::MetadexTypeLibrary(), path);
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

METADEX_EXPORT HRESULT DllUnregisterServer()
{
    try {
        const HRESULT unregistered = metadex::UpdateRegistry(false, ModulePath());
        const HRESULT typeLibrary = UnRegisterTypeLibrary(metadex::MetadexTypeLibrary());
        return FAILED(unregistered) ? unregistered : typeLibrary;
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}
