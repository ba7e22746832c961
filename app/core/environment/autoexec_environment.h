#pragma once
// The start-up batch file path of the environment writer ("set" lines in
// autoexec.bat), which only Windows 95, 98 and ME take. Linux never takes
// it (IsWindows9x() is false); the file editing itself works on any file.
#include <string>

// Finds no autoexec.bat here: logs that and returns 1.
int SetAutoexecEnvironmentVariable(const std::string& name, const std::string& value, bool set);

// Sets, adds to, or removes the variable's "set" line in the batch file at
// path. Bytes outside that line and its element stay as they were. Returns
// 0 when done, 5 when access was denied, else 1.
int SetAutoexecFileVariable(const std::string& path, const std::string& name, const std::string& value, bool set);
