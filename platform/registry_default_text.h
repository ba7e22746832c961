#pragma once
// The text a key's default value holds, such as the library of a class's
// server or the program that opens a file type.
#include <string>

#include "platform/registry.h"

namespace win32 {

// The text (REG_SZ or REG_EXPAND_SZ, up to its first zero) of the default
// value of root\subKey; false when the key or the value is missing or the
// value is no text.
bool ReadDefaultText(HKEY root, const std::string& subKey, std::string& text);

}  // namespace win32
