// The one entry point of the windows library: it sets up the library's own
// copy of the command words, then runs the main window over its own core.
// Returns 0 when the window system cannot be started.
#pragma once

inline constexpr const char* kMainWindowLibraryName = "libtallyleaf_windows.so";
inline constexpr const char* kMainWindowEntryName = "TallyleafRunMainWindow";

using MainWindowEntry = int (*)(int argc, char** argv, int* result);
