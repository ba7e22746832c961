// Texts that go into files of one entry a line: a line break inside one
// would split it into other entries.
#pragma once

#include <string>

inline bool HoldsLineBreak(const std::string& text) { return text.find_first_of("\r\n") != std::string::npos; }

// What the user is told when a path with a line break is refused.
inline const char* LineBreakRefusal() { return "Please enter a path without a line break."; }
