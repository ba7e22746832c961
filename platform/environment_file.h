#pragma once
// Persistent environment variables: the registry's Environment keys, made
// visible to shells through a file they can source,
//   . "${XDG_CONFIG_HOME:-$HOME/.config}/tallyleaf/environment.sh"
// beside the registry file. Publishing takes the place of the system-wide
// "environment changed" message: it rewrites the file from the keys.
#include <string>

namespace win32 {

// Where the machine-wide and the user's variables are kept.
inline constexpr const char* kSystemEnvironmentKey = "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";
inline constexpr const char* kUserEnvironmentKey = "Environment";

std::string EnvironmentFilePath();

// Rewrites the file whole from the machine-wide variables, then the user's
// (which win over machine-wide ones of the same name). Each becomes
// export NAME='value'; in expandable values %NAME% refers to the variable.
// Names the shell cannot take and values that are not text are left out.
// False when the file could not be written; failed then says which file
// and, where known, why.
bool BroadcastEnvironmentChange(std::string* failed = nullptr);

// Flushes the file (and its folder) to disk when it was written unflushed
// since the last flush. False when that failed; failed then says which file
// and why.
bool FlushEnvironmentFile(std::string* failed = nullptr);

// At start: a file that does not show the registry's variables (a crash of
// the system left it empty or cut short) is written anew from them, flushed.
// A missing file is made only when there are variables to show. True when
// the file was written.
bool MendEnvironmentFile();

}  // namespace win32
