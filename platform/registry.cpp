/*
 * Runs registry calls as short transactions: a handle becomes a Location, a hive and a path, and
 * that path is walked in the tree which ReadRegistry or ChangeRegistry hands to a callback. Node
 * pointers are used only inside that callback. ReadKey and ChangeKey do this for the calls on a
 * key already open, while create and open do their own walk, since they need the stored spelling
 * for the new handle. A changing callback reports through changed whether it altered the tree,
 * apart from its status.
 */
#include "platform/registry.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry_store.h"
#include "platform/registry_text.h"

// An open key: where it is, by the spelling its levels had when it was
// opened. The file is re-read for every call, so the handle holds no copy of
// the contents; a key deleted meanwhile answers ERROR_KEY_DELETED.
struct win32::HKEY__ {
    // Set by NewHandle and tested before the other fields are used; RegCloseKey clears it.
    std::uint32_t magic;
    win32::registry_detail::Hive hive;
    std::vector<std::string> path;
};

namespace win32 {

// These are plain numbers cast to pointers, with no object behind them, so a handle must be
// compared with them before anything is read through it.
HKEY const HKEY_CLASSES_ROOT = reinterpret_cast<HKEY>(std::uintptr_t{0x80000000});
HKEY const HKEY_CURRENT_USER = reinterpret_cast<HKEY>(std::uintptr_t{0x80000001});
HKEY const HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(std::uintptr_t{0x80000002});

namespace {

using namespace registry_detail;

constexpr std::uint32_t kOpenKeyMagic = 0x52654B79;

struct Location {
    Hive hive = Hive::LocalMachine;
    std::vector<std::string> path;
    bool predefined = false;  // a root handle: its levels always count as present
};

bool IsPredefined(HKEY key)
{
    return key == HKEY_CLASSES_ROOT || key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE;
}

LSTATUS LocationOf(HKEY key, Location& out)
{
    out = Location();
    if (key == HKEY_LOCAL_MACHINE || key == HKEY_CURRENT_USER) {
        out.hive = key == HKEY_LOCAL_MACHINE ? Hive::LocalMachine : Hive::CurrentUser;
        out.predefined = true;
        return ERROR_SUCCESS;
    }
    // hive keeps its default of LocalMachine, so "CLSID" below this root is SOFTWARE\Classes\CLSID
    // in that hive.
    if (key == HKEY_CLASSES_ROOT) {
        out.path = {"SOFTWARE", "Classes"};
        out.predefined = true;
        return ERROR_SUCCESS;
    }
    if (!key || key->magic != kOpenKeyMagic)
        return ERROR_INVALID_HANDLE;
    out.hive = key->hive;
    out.path = key->path;
    return ERROR_SUCCESS;
}

// Splits a sub-key path at its backslashes; empty levels are passed over.
LSTATUS SplitSubKey(const char* subKey, std::vector<std::string>& levels)
{
    levels.clear();
    for (std::string_view level : KeyPathLevels(subKey ? subKey : "")) {
        if (!IsStorableName(level))
            return ERROR_INVALID_PARAMETER;
        levels.emplace_back(level);
    }
    return ERROR_SUCCESS;
}

// The key at a location, or null. spelling (optional) receives the stored
// spelling of its levels.
RegistryKeyNode* Find(RegistryTree& tree, Hive hive, const std::vector<std::string>& path,
                      std::vector<std::string>* spelling = nullptr)
{
    RegistryKeyNode* key = &tree.Root(hive);
    if (spelling)
        spelling->clear();
    // Each level is looked up in the key found before it, and an empty path gives the hive's root.
    // After a miss spelling holds just the levels matched so far, so use it only when a key is
    // returned.
    for (const std::string& level : path) {
        key = key->FindSubkey(level);
        if (!key)
            return nullptr;
        if (spelling)
            spelling->push_back(key->name);
    }
    return key;
}

// The key at a location with every missing level created; created tells
// whether any level was new.
RegistryKeyNode& Make(RegistryTree& tree, Hive hive, const std::vector<std::string>& path, bool& created,
                      std::vector<std::string>* spelling = nullptr)
{
    RegistryKeyNode* key = &tree.Root(hive);
    created = false;
    if (spelling)
        spelling->clear();
    for (const std::string& level : path) {
        RegistryKeyNode* next = key->FindSubkey(level);
        if (!next) {
            next = &key->AddSubkey(level);
            created = true;
        }
        key = next;
        if (spelling)
            spelling->push_back(key->name);
    }
    return *key;
}

// Runs a read-only operation on the key a handle stands for: a root's
// missing levels read as an empty key, another handle's missing key as
// deleted.
template <typename Operation>
LSTATUS ReadKey(HKEY key, Operation operation)
{
    Location location;
    LSTATUS status = LocationOf(key, location);
    if (status != ERROR_SUCCESS)
        return status;
    return ReadRegistry([&](RegistryTree& tree) -> LSTATUS {
        // Kept from call to call, so an operation must not alter the node it is given, or a later
        // read of a root with missing levels would see the alteration.
        static RegistryKeyNode empty;
        RegistryKeyNode* node = Find(tree, location.hive, location.path);
        if (!node && location.predefined)
            node = &empty;
        return node ? operation(*node) : ERROR_KEY_DELETED;
    });
}

// Runs a change on the key a handle stands for (creating a root's levels,
// which go again when the change fails).
template <typename Operation>
LSTATUS ChangeKey(HKEY key, Operation operation)
{
    Location location;
    LSTATUS status = LocationOf(key, location);
    if (status != ERROR_SUCCESS)
        return status;
    return ChangeRegistry([&](RegistryTree& tree, bool& changed) -> LSTATUS {
        RegistryKeyNode* node = &tree.Root(location.hive);
        RegistryKeyNode* madeBelow = nullptr;  // the key the first made level went under
        for (const std::string& level : location.path) {
            RegistryKeyNode* next = node->FindSubkey(level);
            if (!next && !location.predefined)
                return ERROR_KEY_DELETED;
            if (!next) {
                // Only the first is noted: when HKEY_CLASSES_ROOT finds neither level, SOFTWARE
                // and Classes are both made, and removing SOFTWARE from the hive's root takes both
                // away.
                if (!madeBelow)
                    madeBelow = node;
                next = &node->AddSubkey(level);
            }
            node = next;
        }
        bool changedHere = false;
        LSTATUS result = operation(*node, changedHere);
        // On failure the made levels go and changed is left untouched, so deleting a missing value
        // leaves no empty SOFTWARE\Classes behind. On success made levels count as a change even
        // when the operation altered nothing.
        if (result != ERROR_SUCCESS && madeBelow)
            madeBelow->subkeys.pop_back();  // it was added last
        else
            changed = changedHere || madeBelow != nullptr;
        return result;
    });
}

HKEY NewHandle(Hive hive, std::vector<std::string> path)
{
    return new HKEY__{kOpenKeyMagic, hive, std::move(path)};
}

LSTATUS CopyName(const std::string& name, char* buffer, DWORD* room)
{
    if (!buffer || !room)
        return ERROR_INVALID_PARAMETER;
    // Room counts the terminating zero on the way in but not on the way out: "Label" needs 6, and
    // with 5 it fails and leaves 5, so a retry must add one.
    if (*room < name.size() + 1) {
        *room = static_cast<DWORD>(name.size());
        return ERROR_MORE_DATA;
    }
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    *room = static_cast<DWORD>(name.size());
    return ERROR_SUCCESS;
}

// type is written before the room is checked, so it is set on ERROR_MORE_DATA too. Without cbData
// only the type is given, without data the size as well.
LSTATUS CopyData(const RegistryValue& value, DWORD* type, void* data, DWORD* cbData)
{
    if (data && !cbData)
        return ERROR_INVALID_PARAMETER;
    if (type)
        *type = value.type;
    if (!cbData)
        return ERROR_SUCCESS;
    const DWORD size = static_cast<DWORD>(value.data.size());
    if (data && *cbData < size) {
        *cbData = size;
        return ERROR_MORE_DATA;
    }
    // Stored bytes are copied as they are: text gets no terminating zero it was not stored with.
    if (data)
        std::memcpy(data, value.data.data(), size);
    *cbData = size;
    return ERROR_SUCCESS;
}

// Checks the arguments of an open or create call and finds where it starts.
LSTATUS PrepareOpen(HKEY key, const char* subKey, HKEY* result, Location& location, std::vector<std::string>& levels)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    LSTATUS status = LocationOf(key, location);
    return status == ERROR_SUCCESS ? SplitSubKey(subKey, levels) : status;
}

std::string_view ValueName(const char* valueName)
{
    return valueName ? valueName : "";
}

}  // namespace

LSTATUS RegCreateKeyEx(HKEY key, const char* subKey, REGSAM, HKEY* result, DWORD* disposition)
{
    Location location;
    std::vector<std::string> levels;
    LSTATUS status = PrepareOpen(key, subKey, result, location, levels);
    if (status != ERROR_SUCCESS)
        return status;
    const std::size_t baseLevels = location.path.size();
    location.path.insert(location.path.end(), levels.begin(), levels.end());
    // The limit counts from the hive's root, so below HKEY_CLASSES_ROOT two levels are already
    // spent.
    if (location.path.size() > kMaxKeyLevels)
        return ERROR_INVALID_PARAMETER;  // the file could not hold it
    bool created = false;
    std::vector<std::string> spelling;
    status = ChangeRegistry([&](RegistryTree& tree, bool& changed) -> LSTATUS {
        std::vector<std::string> base(location.path.begin(), location.path.begin() + baseLevels);
        // Make would bring back a key deleted since it was opened: for a handle on A\B, creating C
        // must fail once B is gone rather than build A\B\C anew.
        if (!location.predefined && !Find(tree, location.hive, base))
            return ERROR_KEY_DELETED;
        Make(tree, location.hive, location.path, created, &spelling);
        changed = created;
        return ERROR_SUCCESS;
    });
    if (status != ERROR_SUCCESS)
        return status;
    *result = NewHandle(location.hive, std::move(spelling));
    if (disposition)
        *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return ERROR_SUCCESS;
}

LSTATUS RegOpenKeyEx(HKEY key, const char* subKey, REGSAM, HKEY* result)
{
    Location location;
    std::vector<std::string> levels;
    LSTATUS status = PrepareOpen(key, subKey, result, location, levels);
    if (status != ERROR_SUCCESS)
        return status;
    // A root opened as itself is handed back without reading the file, so this succeeds even when
    // the file cannot be parsed.
    if (levels.empty() && IsPredefined(key)) {
        *result = key;
        return ERROR_SUCCESS;
    }
    std::vector<std::string> spelling;
    status = ReadRegistry([&](RegistryTree& tree) -> LSTATUS {
        // The handle's own key is tested first, before levels are appended, so that its loss
        // (ERROR_KEY_DELETED) can be told from a missing sub-key (ERROR_FILE_NOT_FOUND).
        if (!location.predefined && !Find(tree, location.hive, location.path))
            return ERROR_KEY_DELETED;
        location.path.insert(location.path.end(), levels.begin(), levels.end());
        return Find(tree, location.hive, location.path, &spelling) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
    if (status != ERROR_SUCCESS)
        return status;
    *result = NewHandle(location.hive, std::move(spelling));
    return ERROR_SUCCESS;
}

// Asking for the size and then for the data are two readings of the file; the value may grow
// between them, so the second call can still answer ERROR_MORE_DATA.
LSTATUS RegQueryValueEx(HKEY key, const char* valueName, DWORD* type, void* data, DWORD* cbData)
{
    return ReadKey(key, [&](RegistryKeyNode& node) {
        const RegistryValue* value = node.FindValue(ValueName(valueName));
        return value ? CopyData(*value, type, data, cbData) : ERROR_FILE_NOT_FOUND;
    });
}

LSTATUS RegSetValueEx(HKEY key, const char* valueName, DWORD type, const void* data, DWORD cbData)
{
    if ((!data && cbData > 0) || !IsStorableName(ValueName(valueName)))
        return ERROR_INVALID_PARAMETER;
    std::string bytes(static_cast<const char*>(data), data ? cbData : 0);
    return ChangeKey(key, [&](RegistryKeyNode& node, bool& changed) {
        changed = node.SetValue(ValueName(valueName), type, bytes);
        return ERROR_SUCCESS;
    });
}

LSTATUS RegDeleteValue(HKEY key, const char* valueName)
{
    return ChangeKey(key, [&](RegistryKeyNode& node, bool& changed) {
        changed = node.RemoveValue(ValueName(valueName));
        return changed ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
}

LSTATUS RegDeleteKey(HKEY key, const char* subKey)
{
    std::vector<std::string> levels;
    LSTATUS status = SplitSubKey(subKey, levels);
    if (status != ERROR_SUCCESS)
        return status;
    if (levels.empty())
        return ERROR_ACCESS_DENIED;  // a key is deleted from its parent
    // A key is removed through its parent: for A\B\C the loop below walks A and B, and C is then
    // looked up in B.
    const std::string last = levels.back();
    levels.pop_back();
    return ChangeKey(key, [&](RegistryKeyNode& node, bool& changed) {
        RegistryKeyNode* parent = &node;
        for (const std::string& level : levels)
            if (!(parent = parent->FindSubkey(level)))
                return ERROR_FILE_NOT_FOUND;
        RegistryKeyNode* target = parent->FindSubkey(last);
        if (!target)
            return ERROR_FILE_NOT_FOUND;
        // Nothing is deleted recursively, so a tree must be emptied from its deepest keys upward;
        // values do not prevent the deletion.
        if (!target->subkeys.empty())
            return ERROR_ACCESS_DENIED;
        changed = parent->RemoveSubkey(last);
        return ERROR_SUCCESS;
    });
}

// index counts in the tree as it is at this call. When key 0 is deleted, the former key 1 becomes
// key 0, so a loop that deletes while counting up would skip keys.
LSTATUS RegEnumKeyEx(HKEY key, DWORD index, char* name, DWORD* cchName)
{
    return ReadKey(key, [&](RegistryKeyNode& node) {
        if (index >= node.subkeys.size())
            return ERROR_NO_MORE_ITEMS;
        return CopyName(node.subkeys[index]->name, name, cchName);
    });
}

LSTATUS RegEnumValue(HKEY key, DWORD index, char* name, DWORD* cchName, DWORD* type, void* data, DWORD* cbData)
{
    return ReadKey(key, [&](RegistryKeyNode& node) {
        if (index >= node.values.size())
            return ERROR_NO_MORE_ITEMS;
        const RegistryValue& value = node.values[index];
        // Both copies run even when the name does not fit, so one call tells both sizes: a 10-byte
        // name with room for 4 and 20 bytes of data with room for 8 give 10, 20 and
        // ERROR_MORE_DATA.
        LSTATUS nameStatus = CopyName(value.name, name, cchName);
        LSTATUS dataStatus = CopyData(value, type, data, cbData);
        return nameStatus != ERROR_SUCCESS ? nameStatus : dataStatus;
    });
}

LSTATUS RegCloseKey(HKEY key)
{
    if (IsPredefined(key))
        return ERROR_SUCCESS;
    if (!key || key->magic != kOpenKeyMagic)
        return ERROR_INVALID_HANDLE;
    key->magic = 0;
    delete key;
    return ERROR_SUCCESS;
}

LSTATUS RegConnectRegistry(const char* machineName, HKEY root, HKEY* result)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    if (machineName && *machineName)
        return ERROR_BAD_NETPATH;
    // Only the predefined handles pass; a key opened through RegOpenKeyEx below them is refused.
    if (!IsPredefined(root))
        return ERROR_INVALID_HANDLE;
    *result = root;
    return ERROR_SUCCESS;
}

}  // namespace win32
