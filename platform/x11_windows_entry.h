// The one entry point of the X11 windows library, which the program loads
// only when it first looks at another program's windows, so that a start
// never pays for libX11 and its companions.
#pragma once

#include <sys/types.h>

class ProcessGroupWindows;

inline constexpr const char* kX11WindowsLibraryName = "libtallyleaf_x11.so";
inline constexpr const char* kX11WindowsEntryName = "TallyleafOpenX11Windows";

// The windows of `group` on the display `name`; null when it cannot be opened.
using X11WindowsEntry = ProcessGroupWindows* (*)(const char* name, pid_t group);
