// Reading the text of an integer box.
#pragma once

#include <string>

// Optional blanks, a sign, digits, nothing after, within the int range.
bool ParseInteger(const std::string& text, int& value);
