#pragma once
// The text a key's default value holds, as the component layer reads where
// a class's server and an interface's type library are.
#include <string>

#include "platform/registry.h"

namespace win32 {

// The text (REG_SZ or REG_EXPAND_SZ, up to its first zero) of the default
// value of root\subKey; false when the key or the value is missing or the
// value is no text.
bool ReadDefaultText(HKEY root, const std::string& subKey, std::string& text);

}  // namespace win32
