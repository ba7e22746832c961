// Small helpers on path texts.
#pragma once

#include <string>

// The last component of a path, extension included ("report.pdf").
std::string GetFileTitle(const std::string& path);
// Compares ASCII letters without case.
bool EqualsNoCase(const std::string& a, const std::string& b);
