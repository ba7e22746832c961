/*
 * Loads server libraries and runs their registration entries, turning each failure into an HRESULT
 * and a text that names the path. RegisterServerLibrary loads through LoadServerLibrary, calls one
 * export and closes the library again. A handle returned by LoadServerLibrary belongs to the
 * caller, who must close it.
 */
#include "platform/com_server_library.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/com_error.h"
#include "platform/com_runtime.h"

namespace win32 {

namespace {

// The loader's last message without the path it usually starts with.
std::string LoaderReason(const std::string& path)
{
    // dlerror clears its message when read, so it is called just once.
    const char* text = dlerror();
    std::string reason = text ? text : "unknown reason";
    if (reason.compare(0, path.size() + 2, path + ": ") == 0)
        reason.erase(0, path.size() + 2);
    return reason;
}

}  // namespace

void* LoadServerLibrary(const std::string& path, HRESULT& result, std::string& failure)
{
    struct stat info;
    // Checking the file first tells a missing library from one that the loader refuses, as dlopen
    // returns null for both.
    if (stat(path.c_str(), &info) != 0) {
        result = HRESULT_FROM_WIN32(126);  // the module could not be found
        failure = "cannot load " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    // RTLD_NOW makes unresolved functions fail here instead of at a later call. RTLD_LOCAL keeps
    // the symbols of one server from being used to resolve those of another.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        result = CO_E_ERRORINDLL;
        failure = "cannot load " + path + ": " + LoaderReason(path);
        return nullptr;
    }
    result = S_OK;
    return handle;
}

HRESULT RegisterServerLibrary(const std::string& path, bool unregister, std::string& failure)
{
    HRESULT result = S_OK;
    void* handle = LoadServerLibrary(path, result, failure);
    if (!handle)
        return result;
    const char* entry = unregister ? "DllUnregisterServer" : "DllRegisterServer";
    // Both entries take no arguments and return an HRESULT, so one function type serves for
    // either.
    auto call = reinterpret_cast<DllRegisterServerFunc>(dlsym(handle, entry));
    if (!call) {
        failure = path + " has no entry point " + entry;
        dlclose(handle);
        return CO_E_ERRORINDLL;
    }
    result = call();
    dlclose(handle);
    // S_FALSE and other success codes leave failure as it was.
    if (FAILED(result)) {
        char code[16];
        std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(result));
        failure = std::string(entry) + " in " + path + " failed: " + _com_error(result).ErrorMessage() + " (" + code + ")";
    }
    return result;
}

}  // namespace win32
