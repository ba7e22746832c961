#pragma once
// The registry keys of the server, and its registration routine.
#include <string>
#include <vector>

#include "platform/com_registrar.h"

namespace metadex {

// The keys below HKEY_CLASSES_ROOT, with modulePath as InprocServer32.
std::vector<win32::RegistryScriptKey> MetadexRegistryScript(const std::string& modulePath);

// Writes (doRegister) or removes the keys; the registrar's HRESULT.
win32::HRESULT UpdateRegistry(bool doRegister, const std::string& modulePath);

}  // namespace metadex
