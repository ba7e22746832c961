// TEMPORARY: stands in for the colour library's page analysis until that
// lands; answers -5 as a missing library does. Remove with this file.
#pragma once

#include <string>

int PlaceholderPageColour(const std::string& path, int page);
