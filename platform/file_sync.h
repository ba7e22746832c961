#pragma once
// Putting what was written on the disk, so that a crash of the system (not
// of the program) cannot take it: a file's bytes, and the folder that holds
// its name.
#include <string>

namespace platform {

// Flushes the file's bytes: 0 or the errno.
int SyncFile(const std::string& path);

// Flushes the folder that holds path, so that a name put there (a rename)
// survives: 0 or the errno.
int SyncFolderOf(const std::string& path);

}  // namespace platform
