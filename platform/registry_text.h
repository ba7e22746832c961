#pragma once
// Reading and writing the registry file: the text of a registry export
// ("Windows Registry Editor Version 5.00", "[HKEY_...\Key]" sections,
// "Name"="text", dword:, hex: and hex(n): values). The file is UTF-8; hex
// data holds the value's bytes as the calls stored them.
#include <string>
#include <string_view>

#include "platform/registry_tree.h"

namespace win32::registry_detail {

// False when the text is not a registry export (the tree is then untouched).
// Lines that cannot be understood are passed over.
bool ParseRegistryText(std::string_view text, RegistryTree& tree);

std::string FormatRegistryText(const RegistryTree& tree);

// Names that the file can hold: no control characters.
bool IsStorableName(std::string_view name);

}  // namespace win32::registry_detail
