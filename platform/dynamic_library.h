#pragma once
// Loading the program's own shared libraries by file name: from the folder
// that holds the program, else through the system's search, never from the
// current folder.
#include <string>

namespace platform {

// The folder of the running program (from /proc/self/exe); empty if unknown.
std::string ProgramFolder();

// A handle for dlsym/dlclose, or null when no such library loads.
void* OpenLibraryByName(const std::string& fileName);

}  // namespace platform
