// Opens a file, a web address or a mailto: address with the desktop's
// default program. Tests replace the opener so that nothing opens.
#pragma once

#include <functional>
#include <string>

// Returns true when the opener could be started.
bool ShellOpen(const std::string& target);

using ShellOpener = std::function<bool(const std::string&)>;
// Replaces the opener; returns the previous one. An empty function
// restores the default (xdg-open).
ShellOpener SetShellOpener(ShellOpener opener);
