#pragma once
// Reading a file whole, and writing one whole or not at all: a temporary
// file in the same folder, flushed to disk (unless asked not to), then
// renamed over the old one.
// An existing file keeps its permissions; a symbolic link is followed, not
// replaced.
#include <string>
#include <string_view>

namespace platform {

// 0 on success, else the errno of the call that failed.
int ReadFileContents(const std::string& path, std::string& contents);

// Whether a replaced file is flushed to disk before it takes the old one's
// place. Either way readers never see half a file.
enum class FileSync { Flush, RenameOnly };

// 0 on success, else the errno of the step that failed (the old file is then
// untouched and no temporary file is left behind).
int ReplaceFileContents(const std::string& path, std::string_view contents, FileSync sync = FileSync::Flush);

}  // namespace platform
