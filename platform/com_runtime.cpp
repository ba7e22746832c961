#include "platform/com_runtime.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <map>
#include <mutex>
#include <string>

#include "platform/registry_default_text.h"

namespace win32 {

namespace {

thread_local int t_initCount = 0;

struct LoadedLibraries {
    std::mutex lock;
    std::map<std::string, void*> handles;  // by path
};

LoadedLibraries& Libraries()
{
    static LoadedLibraries libraries;
    return libraries;
}

// The default value of HKEY_CLASSES_ROOT\CLSID\{clsid}\InprocServer32.
bool ServerPath(REFCLSID clsid, std::string& path)
{
    return ReadDefaultText(HKEY_CLASSES_ROOT, "CLSID\\" + GuidToString(clsid) + "\\InprocServer32", path) &&
           !path.empty();
}

HRESULT LoadServer(const std::string& path, DllGetClassObjectFunc& entry)
{
    LoadedLibraries& libraries = Libraries();
    std::lock_guard<std::mutex> guard(libraries.lock);
    void*& handle = libraries.handles[path];
    if (!handle) {
        struct stat info;
        if (stat(path.c_str(), &info) != 0) {
            libraries.handles.erase(path);
            return HRESULT_FROM_WIN32(126);  // the module could not be found
        }
        handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            libraries.handles.erase(path);
            return CO_E_ERRORINDLL;
        }
    }
    entry = reinterpret_cast<DllGetClassObjectFunc>(dlsym(handle, "DllGetClassObject"));
    return entry ? S_OK : CO_E_ERRORINDLL;
}

void UnloadUnusedLibraries()
{
    LoadedLibraries& libraries = Libraries();
    std::lock_guard<std::mutex> guard(libraries.lock);
    for (auto it = libraries.handles.begin(); it != libraries.handles.end();) {
        auto canUnload = reinterpret_cast<DllCanUnloadNowFunc>(dlsym(it->second, "DllCanUnloadNow"));
        if (canUnload && canUnload() == S_OK) {
            dlclose(it->second);
            it = libraries.handles.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace

HRESULT CoInitialize(void*) { return t_initCount++ == 0 ? S_OK : S_FALSE; }

void CoUninitialize()
{
    if (t_initCount > 0 && --t_initCount == 0)
        UnloadUnusedLibraries();
}

HRESULT CoGetClassObject(REFCLSID clsid, std::uint32_t context, void*, REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (t_initCount == 0)
        return CO_E_NOTINITIALIZED;
    std::string path;
    if (!(context & CLSCTX_INPROC_SERVER) || !ServerPath(clsid, path))
        return REGDB_E_CLASSNOTREG;
    DllGetClassObjectFunc entry = nullptr;
    const HRESULT loaded = LoadServer(path, entry);
    if (FAILED(loaded))
        return loaded;
    return entry(clsid, iid, object);
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, std::uint32_t context, REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    IClassFactory* factory = nullptr;
    const HRESULT found = CoGetClassObject(clsid, context, nullptr, IID_IClassFactory, reinterpret_cast<void**>(&factory));
    if (FAILED(found))
        return found;
    const HRESULT created = factory->CreateInstance(outer, iid, object);
    factory->Release();
    return created;
}

HRESULT OleRun(IUnknown* object) { return object ? S_OK : E_INVALIDARG; }

}  // namespace win32
