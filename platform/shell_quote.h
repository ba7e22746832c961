#pragma once
// Quoting text for /bin/sh so that it is taken as one word, byte for byte,
// with nothing in it expanded or run.
#include <string>
#include <string_view>

namespace platform {

// 'text', each ' written as '\''.
std::string ShellQuote(std::string_view text);

// A name the shell accepts as a variable: a letter or "_", then letters,
// digits and "_".
bool IsShellVariableName(std::string_view name);

}  // namespace platform
