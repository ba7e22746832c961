#pragma once
// Reading and writing the registry file: the text of a registry export
// ("Windows Registry Editor Version 5.00", "[HKEY_...\Key]" sections,
// "Name"="text", dword:, hex: and hex(n): values). The file is UTF-8; hex
// data holds the value's bytes as the calls stored them.
#include <string>
#include <string_view>

#include "platform/registry_tree.h"

namespace win32::registry_detail {

// Where a text that is not a registry export goes wrong.
struct RegistryTextError {
    std::size_t line = 0;  // counted from 1
    std::string what;
};

// False when the text is not a registry export, or holds a line that is
// neither a key, a value, a comment nor blank, or a value of a known type
// that cannot be read, or was cut short: it promises its last line and
// lacks it, or holds nothing after its header (the tree is then untouched
// and error says where). FormatRegistryText writes the promise and the line.
// Comments, values of other types and sections of other roots are kept in
// the tree as they were, for FormatRegistryText to write back.
bool ParseRegistryText(std::string_view text, RegistryTree& tree, RegistryTextError* error = nullptr);

std::string FormatRegistryText(const RegistryTree& tree);

// Names that the file can hold: no control characters.
bool IsStorableName(std::string_view name);

}  // namespace win32::registry_detail
