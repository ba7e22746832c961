// Matching a file name against a pattern of the command line.
#pragma once

#include <string>

// "*" matches any run of characters, "?" any one character; everything else
// matches itself, ASCII letters without case. The whole name must match.
bool WildcardMatch(const std::string& pattern, const std::string& name);
