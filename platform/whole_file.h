#pragma once
// Reading a file whole, and writing one whole or not at all: a temporary
// file in the same folder, flushed to disk, then renamed over the old one.
// An existing file keeps its permissions; a symbolic link is followed, not
// replaced.
#include <string>
#include <string_view>

namespace platform {

// 0 on success, else the errno of the call that failed.
int ReadFileContents(const std::string& path, std::string& contents);

// 0 on success, else the errno of the step that failed (the old file is then
// untouched and no temporary file is left behind).
int ReplaceFileContents(const std::string& path, std::string_view contents);

}  // namespace platform
