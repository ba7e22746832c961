/*
 * Writes and removes the registry entries of in-process servers and type libraries.
 * RunRegistryScript walks a tree of RegistryScriptKey through RegisterKey or UnregisterKey, which
 * call themselves for subkeys. RegisterTypeLibrary builds such a tree and runs it.
 * UnRegisterTypeLibrary deletes by path instead, so that it can spare interfaces that now name
 * another library and other versions of this one. Both must form the key names the same way,
 * through GuidToString and VersionText.
 */
#include "platform/com_registrar.h"

#include <cstdio>

#include "platform/registry_default_text.h"

namespace win32 {

namespace {

// The automation marshaler that dual interfaces are entered with.
constexpr const char* kOleAutomationProxy = "{00020424-0000-0000-C000-000000000046}";

// A key that is already gone is no error when taking keys out.
HRESULT ResultOfRemoval(LSTATUS status)
{
    return status == ERROR_FILE_NOT_FOUND ? S_OK : HRESULT_FROM_WIN32(status);
}

LSTATUS SetText(HKEY key, const char* name, const std::string& text)
{
    // The size written includes the terminating zero.
    return RegSetValueEx(key, name, REG_SZ, text.c_str(), static_cast<DWORD>(text.size() + 1));
}

bool HasSubkeys(HKEY key)
{
    // Only the existence of a subkey matters, so one character is enough: ERROR_MORE_DATA means
    // that there is a name, just too long for the buffer.
    char name[1];
    DWORD size = sizeof name;
    const LSTATUS status = RegEnumKeyEx(key, 0, name, &size);
    return status == ERROR_SUCCESS || status == ERROR_MORE_DATA;
}

HRESULT RegisterKey(HKEY parent, const RegistryScriptKey& script)
{
    // Deleting first keeps old values and subkeys that the script does not mention from surviving
    // a new registration.
    if (script.flag == RegistryScriptKey::ForceRemove) {
        const HRESULT removed = ResultOfRemoval(DeleteKeyTree(parent, script.name));
        if (FAILED(removed))
            return removed;
    }
    HKEY key = nullptr;
    LSTATUS status = RegCreateKeyEx(parent, script.name.c_str(), KEY_ALL_ACCESS, &key);
    if (status != ERROR_SUCCESS)
        return HRESULT_FROM_WIN32(status);
    if (script.hasDefault)
        status = SetText(key, nullptr, script.defaultValue);
    // A failed write ends this loop and also keeps the subkeys below from being entered. The key
    // itself stays and is still closed.
    for (size_t i = 0; status == ERROR_SUCCESS && i < script.values.size(); ++i)
        status = SetText(key, script.values[i].first.c_str(), script.values[i].second);
    HRESULT result = HRESULT_FROM_WIN32(status);
    for (size_t i = 0; SUCCEEDED(result) && i < script.subkeys.size(); ++i)
        result = RegisterKey(key, script.subkeys[i]);
    RegCloseKey(key);
    return result;
}

HRESULT UnregisterKey(HKEY parent, const RegistryScriptKey& script)
{
    // The whole subtree goes, including subkeys that the script does not list.
    if (script.flag == RegistryScriptKey::ForceRemove)
        return ResultOfRemoval(DeleteKeyTree(parent, script.name));
    HKEY key = nullptr;
    LSTATUS status = RegOpenKeyEx(parent, script.name.c_str(), KEY_ALL_ACCESS, &key);
    if (status != ERROR_SUCCESS)
        return ResultOfRemoval(status);
    HRESULT result = S_OK;
    for (size_t i = 0; SUCCEEDED(result) && i < script.subkeys.size(); ++i)
        result = UnregisterKey(key, script.subkeys[i]);
    // This must be asked after the loop above, since the script's own subkeys would otherwise
    // count as a reason to keep the key.
    const bool keep = script.flag == RegistryScriptKey::NoRemove || HasSubkeys(key);
    if (SUCCEEDED(result) && keep && script.flag != RegistryScriptKey::NoRemove) {
        // Another program's subkeys live here: take out only our values.
        if (script.hasDefault)
            RegDeleteValue(key, nullptr);
        // The results of these deletions are not checked, so a value that is already gone does not
        // stop the removal.
        for (const auto& value : script.values)
            RegDeleteValue(key, value.first.c_str());
    }
    // The key's own handle is closed before the key is deleted through its parent.
    RegCloseKey(key);
    if (SUCCEEDED(result) && !keep)
        result = ResultOfRemoval(RegDeleteKey(parent, script.name.c_str()));
    return result;
}

// Versions 1 and 0 give "1.0". The same text serves as the key name below the library and as the
// Version value of each interface.
std::string VersionText(const TypeLibraryDesc& library)
{
    return std::to_string(library.majorVersion) + "." + std::to_string(library.minorVersion);
}

// "/usr/lib/a.so" gives "/usr/lib", "/a.so" gives "/", and a path without a slash gives an empty
// text.
std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash == 0 ? 1 : slash);
}

// The comparison is exact, which works because RegisterTypeLibrary writes the value with
// GuidToString, the function that also makes libid here. A key without a readable TypeLib value
// does not match.
bool NamesLibrary(const std::string& interfaceKey, const std::string& libid)
{
    std::string value;
    return ReadDefaultText(HKEY_CLASSES_ROOT, interfaceKey + "\\TypeLib", value) && value == libid;
}

}  // namespace

LSTATUS DeleteKeyTree(HKEY parent, const std::string& subKey)
{
    HKEY key = nullptr;
    LSTATUS status = RegOpenKeyEx(parent, subKey.c_str(), KEY_ALL_ACCESS, &key);
    if (status != ERROR_SUCCESS)
        return status;
    for (;;) {
        std::string name(256, '\0');
        DWORD size = static_cast<DWORD>(name.size());
        // The index stays 0 because each pass deletes the subkey it found and the next one moves
        // to the front. Counting up would skip subkeys.
        status = RegEnumKeyEx(key, 0, name.data(), &size);
        if (status == ERROR_MORE_DATA) {
            // After ERROR_MORE_DATA, size is taken as the length of the name without its zero,
            // hence the extra character for the second try.
            name.assign(size + 1, '\0');
            size = static_cast<DWORD>(name.size());
            status = RegEnumKeyEx(key, 0, name.data(), &size);
        }
        if (status == ERROR_NO_MORE_ITEMS)
            break;
        if (status == ERROR_SUCCESS) {
            name.resize(size);
            status = DeleteKeyTree(key, name);
        }
        // A failure below stops the deletion here and on every level above. Subkeys deleted before
        // that stay deleted.
        if (status != ERROR_SUCCESS) {
            RegCloseKey(key);
            return status;
        }
    }
    RegCloseKey(key);
    return RegDeleteKey(parent, subKey.c_str());
}

HRESULT RunRegistryScript(HKEY root, const std::vector<RegistryScriptKey>& keys, bool doRegister)
{
    for (const RegistryScriptKey& key : keys) {
        const HRESULT result = doRegister ? RegisterKey(root, key) : UnregisterKey(root, key);
        if (FAILED(result))
            return result;
    }
    return S_OK;
}

HRESULT RegisterTypeLibrary(const TypeLibraryDesc& library, const std::string& path)
{
    char lcid[16];
    // The language key is named in hexadecimal without a prefix: 1033 becomes "409" and 0 becomes
    // "0".
    std::snprintf(lcid, sizeof lcid, "%x", static_cast<unsigned>(library.lcid));
    const std::string libid = GuidToString(library.libid);

    // push_back and the braces copy the keys, so each key must have its subkeys before it is put
    // into its parent. The result is TypeLib\{libid}\version\lcid\win32, with the path as the
    // default value of the last key.
    RegistryScriptKey version{VersionText(library), RegistryScriptKey::Plain, true, library.helpString, {}, {}};
    version.subkeys.push_back({"FLAGS", RegistryScriptKey::Plain, true, "0", {}, {}});
    version.subkeys.push_back({"HELPDIR", RegistryScriptKey::Plain, true, FolderOf(path), {}, {}});
    RegistryScriptKey language{lcid, RegistryScriptKey::Plain, false, "", {}, {}};
    language.subkeys.push_back({"win32", RegistryScriptKey::Plain, true, path, {}, {}});
    version.subkeys.push_back(language);
    RegistryScriptKey libraryKey{libid, RegistryScriptKey::Plain, false, "", {}, {version}};
    std::vector<RegistryScriptKey> script{{"TypeLib", RegistryScriptKey::NoRemove, false, "", {}, {libraryKey}}};

    RegistryScriptKey interfaces{"Interface", RegistryScriptKey::NoRemove, false, "", {}, {}};
    for (const auto& [iid, name] : library.interfaces) {
        RegistryScriptKey entry{GuidToString(iid), RegistryScriptKey::Plain, true, name, {}, {}};
        entry.subkeys.push_back({"ProxyStubClsid", RegistryScriptKey::Plain, true, kOleAutomationProxy, {}, {}});
        entry.subkeys.push_back({"ProxyStubClsid32", RegistryScriptKey::Plain, true, kOleAutomationProxy, {}, {}});
        // This links the interface to its library. NamesLibrary reads the default value back to
        // decide whether the interface key may be deleted.
        entry.subkeys.push_back({"TypeLib", RegistryScriptKey::Plain, true, libid, {{"Version", VersionText(library)}}, {}});
        interfaces.subkeys.push_back(entry);
    }
    script.push_back(interfaces);
    return RunRegistryScript(HKEY_CLASSES_ROOT, script, true);
}

HRESULT UnRegisterTypeLibrary(const TypeLibraryDesc& library)
{
    const std::string libid = GuidToString(library.libid);
    for (const auto& entry : library.interfaces) {
        const std::string key = "Interface\\" + GuidToString(entry.first);
        // If another library has registered the same interface since, the key now belongs to that
        // one and stays.
        if (NamesLibrary(key, libid)) {
            const HRESULT removed = ResultOfRemoval(DeleteKeyTree(HKEY_CLASSES_ROOT, key));
            if (FAILED(removed))
                return removed;
        }
    }
    const std::string libraryKey = "TypeLib\\" + libid;
    const HRESULT removed = ResultOfRemoval(DeleteKeyTree(HKEY_CLASSES_ROOT, libraryKey + "\\" + VersionText(library)));
    if (FAILED(removed))
        return removed;
    HKEY key = nullptr;
    // With no library key to open there is nothing left to remove, so this counts as success.
    if (RegOpenKeyEx(HKEY_CLASSES_ROOT, libraryKey.c_str(), KEY_READ, &key) != ERROR_SUCCESS)
        return S_OK;
    // Any remaining subkey, such as another version, keeps the library's key in place.
    const bool empty = !HasSubkeys(key);
    RegCloseKey(key);
    return empty ? ResultOfRemoval(RegDeleteKey(HKEY_CLASSES_ROOT, libraryKey.c_str())) : S_OK;
}

}  // namespace win32
