#pragma once
// Self-registration of in-process servers: a table of registry keys run the
// way the platform's registrar runs a registration script, and the
// registration of a type library with its interfaces.
#include <string>
#include <utility>
#include <vector>

#include "platform/com_types.h"
#include "platform/registry.h"

namespace win32 {

struct RegistryScriptKey {
    enum Flag { Plain, ForceRemove, NoRemove };
    std::string name;
    Flag flag = Plain;
    bool hasDefault = false;
    std::string defaultValue;
    std::vector<std::pair<std::string, std::string>> values;  // named REG_SZ values
    std::vector<RegistryScriptKey> subkeys;
};

// Registering: a ForceRemove key is first deleted with its subtree; every
// key is then opened or created and its values written. Unregistering:
// keys marked NoRemove stay; a ForceRemove key goes with its subtree; any
// other key goes once the script's subkeys are gone and no other subkey is
// left, else only the values the script names are deleted. Keys that are
// missing are no error. Returns the first failing HRESULT; nothing is
// rolled back.
HRESULT RunRegistryScript(HKEY root, const std::vector<RegistryScriptKey>& keys, bool doRegister);

// Deletes subKey below parent with everything below it.
LSTATUS DeleteKeyTree(HKEY parent, const std::string& subKey);

struct TypeLibraryDesc {
    GUID libid;
    int majorVersion;
    int minorVersion;
    LCID lcid;
    std::string helpString;
    // The dual interfaces it describes, entered for automation marshaling.
    std::vector<std::pair<IID, std::string>> interfaces;
};

// Enters the type library (held in the library at path) under
// HKEY_CLASSES_ROOT\TypeLib and its interfaces under Interface.
HRESULT RegisterTypeLibrary(const TypeLibraryDesc& library, const std::string& path);
// Removes what RegisterTypeLibrary entered: the version's key (and the
// library's key when no other version is left) and the interface keys
// that name this library.
HRESULT UnRegisterTypeLibrary(const TypeLibraryDesc& library);

}  // namespace win32
