#pragma once
// The registry's contents in memory: the two hives, their keys and values.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32_types.h"

namespace win32::registry_detail {

// The deepest a key may lie below its hive (HKEY_CLASSES_ROOT's keys count
// their SOFTWARE\Classes), as in any registry. A file holding a deeper key
// is damaged.
constexpr std::size_t kMaxKeyLevels = 512;

bool EqualNoCase(std::string_view a, std::string_view b);

// The levels of a key path, split at its backslashes; empty levels are
// passed over.
std::vector<std::string_view> KeyPathLevels(std::string_view path);

struct RegistryValue {
    std::string name;  // "" is the key's default value
    DWORD type = 0;
    std::string data;
};

// A line of the file that the calls do not use (a comment, a value of a
// type they do not know), kept as it was for the next rewrite.
struct KeptLine {
    std::size_t before = 0;  // the number of values that stood before it
    bool isValue = false;
    std::string valueName;   // when isValue: a value of that name replaces it
    std::string text;        // as read, continuation lines included
};

struct RegistryKeyNode {
    std::string name;
    std::vector<RegistryValue> values;
    std::vector<std::unique_ptr<RegistryKeyNode>> subkeys;
    std::vector<KeptLine> kept;

    RegistryKeyNode() = default;
    RegistryKeyNode(RegistryKeyNode&&) = default;
    RegistryKeyNode& operator=(RegistryKeyNode&&) = default;
    // Takes the subtree apart without a stack frame a level.
    ~RegistryKeyNode();

    RegistryKeyNode* FindSubkey(std::string_view wanted) const;
    RegistryKeyNode& AddSubkey(std::string keyName);
    bool RemoveSubkey(std::string_view wanted);

    RegistryValue* FindValue(std::string_view wanted);
    // Replaces the data of a value of that name (keeping its spelling and
    // place) or appends a new one; false when nothing changed.
    bool SetValue(std::string_view valueName, DWORD type, std::string data);
    bool RemoveValue(std::string_view wanted);
};

enum class Hive { LocalMachine, CurrentUser };

struct RegistryTree {
    RegistryKeyNode localMachine{"HKEY_LOCAL_MACHINE", {}, {}, {}};
    RegistryKeyNode currentUser{"HKEY_CURRENT_USER", {}, {}, {}};
    // Comment lines before the first key, and the sections the calls do not
    // use (other roots, deletions), each kept as it was.
    std::vector<std::string> preamble;
    std::vector<std::string> foreignSections;

    RegistryKeyNode& Root(Hive hive) { return hive == Hive::LocalMachine ? localMachine : currentUser; }
};

}  // namespace win32::registry_detail
