// Matching a file name against a pattern of the command line.
#pragma once

#include <string>

// "*" matches any run of letters, "?" any one letter; everything else
// matches itself without case (Unicode's simple case folding, the same
// whatever the locale). Names are read as UTF-8: a byte that does not
// belong to a well-formed sequence is a letter of its own, equal only to
// the same byte. The whole name must match.
bool WildcardMatch(const std::string& pattern, const std::string& name);
