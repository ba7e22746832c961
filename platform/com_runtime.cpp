/*
 * Creates objects from in-process server libraries. CoCreateInstance gets a class factory from
 * CoGetClassObject, which finds the library's path in the registry, has LoadServer load it and
 * calls its DllGetClassObject. The initialization count and the last load failure belong to each
 * thread, while the loaded libraries are shared by all threads under one lock. A thread must call
 * CoInitialize before it asks for objects, and its last CoUninitialize unloads libraries that
 * agree to it.
 */
#include "platform/com_runtime.h"

#include <dlfcn.h>

#include <map>
#include <mutex>
#include <string>

#include "platform/com_server_library.h"
#include "platform/registry_default_text.h"

namespace win32 {

namespace {

thread_local int t_initCount = 0;
thread_local std::string t_lastLoadFailure;

struct LoadedLibraries {
    std::mutex lock;
    std::map<std::string, void*> handles;  // by path
};

LoadedLibraries& Libraries()
{
    static LoadedLibraries libraries;
    return libraries;
}

HRESULT LoadServer(const std::string& path, DllGetClassObjectFunc& entry)
{
    LoadedLibraries& libraries = Libraries();
    // The lock is held while loading, so two threads asking for the same path do not both load it.
    std::lock_guard<std::mutex> guard(libraries.lock);
    // Looking up a new path inserts a null handle. It is erased again when loading fails, so the
    // map keeps only loaded libraries and a later call tries afresh.
    void*& handle = libraries.handles[path];
    if (!handle) {
        HRESULT result = S_OK;
        handle = LoadServerLibrary(path, result, t_lastLoadFailure);
        if (!handle) {
            libraries.handles.erase(path);
            return result;
        }
    }
    entry = reinterpret_cast<DllGetClassObjectFunc>(dlsym(handle, "DllGetClassObject"));
    if (!entry) {
        t_lastLoadFailure = path + " has no entry point DllGetClassObject";
        return CO_E_ERRORINDLL;
    }
    return S_OK;
}

void UnloadUnusedLibraries()
{
    LoadedLibraries& libraries = Libraries();
    std::lock_guard<std::mutex> guard(libraries.lock);
    for (auto it = libraries.handles.begin(); it != libraries.handles.end();) {
        auto canUnload = reinterpret_cast<DllCanUnloadNowFunc>(dlsym(it->second, "DllCanUnloadNow"));
        // A library that does not export DllCanUnloadNow stays loaded.
        if (canUnload && canUnload() == S_OK) {
            dlclose(it->second);
            it = libraries.handles.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace

bool RegisteredServerPath(REFCLSID clsid, std::string& path)
{
    return ReadDefaultText(HKEY_CLASSES_ROOT, "CLSID\\" + GuidToString(clsid) + "\\InprocServer32", path) &&
           !path.empty();
}

HRESULT CoInitialize(void*) { return t_initCount++ == 0 ? S_OK : S_FALSE; }

void CoUninitialize()
{
    // Surplus calls are ignored and do not take the count below zero.
    if (t_initCount > 0 && --t_initCount == 0)
        UnloadUnusedLibraries();
}

HRESULT CoGetClassObject(REFCLSID clsid, std::uint32_t context, void*, REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    // Clearing comes before the checks, so an early return does not leave the reason of an older
    // failure behind.
    t_lastLoadFailure.clear();
    if (t_initCount == 0)
        return CO_E_NOTINITIALIZED;
    std::string path;
    // CLSCTX_ALL (7) contains the in-process bit, but CLSCTX_LOCAL_SERVER (4) alone does not and
    // ends here.
    if (!(context & CLSCTX_INPROC_SERVER) || !RegisteredServerPath(clsid, path))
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
    // The factory is needed only for this one call and is released whether or not the creation
    // succeeded.
    factory->Release();
    return created;
}

const std::string& LastServerLoadFailure() { return t_lastLoadFailure; }

HRESULT OleRun(IUnknown* object) { return object ? S_OK : E_INVALIDARG; }

}  // namespace win32
