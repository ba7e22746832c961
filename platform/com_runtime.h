#pragma once
// Creating objects of in-process servers: the class's library is found in
// the registry (HKEY_CLASSES_ROOT\CLSID\{...}\InprocServer32), loaded once
// with RTLD_LOCAL, and asked for its class factory.
#include <string>

#include "platform/com_interfaces.h"

namespace win32 {

constexpr std::uint32_t CLSCTX_INPROC_SERVER = 0x1;
constexpr std::uint32_t CLSCTX_INPROC_HANDLER = 0x2;
constexpr std::uint32_t CLSCTX_LOCAL_SERVER = 0x4;
constexpr std::uint32_t CLSCTX_ALL = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER;

// Per thread: S_OK for the first call, S_FALSE for further ones; each
// successful call needs its CoUninitialize.
HRESULT CoInitialize(void* reserved);
// The last one of a thread unloads the libraries that say they can unload.
void CoUninitialize();

HRESULT CoGetClassObject(REFCLSID clsid, std::uint32_t context, void* reserved, REFIID iid, void** object);
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, std::uint32_t context, REFIID iid, void** object);

// The library registered for the class (the default value of its
// InprocServer32 key); false when the class is not registered.
bool RegisteredServerPath(REFCLSID clsid, std::string& path);

// Why the last CoGetClassObject or CoCreateInstance of this thread could
// not load the class's library: the path and the loader's reason; empty
// when the library loaded or was never looked for.
const std::string& LastServerLoadFailure();

// In-process objects are running once they exist.
HRESULT OleRun(IUnknown* object);

// The function types of an in-process server's exports.
using DllGetClassObjectFunc = HRESULT (*)(REFCLSID, REFIID, void**);
using DllCanUnloadNowFunc = HRESULT (*)();
using DllRegisterServerFunc = HRESULT (*)();

}  // namespace win32
