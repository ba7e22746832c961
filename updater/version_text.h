// Numbers in the texts of a check: versions such as "4.01", the interval's
// leading whole number of days, and the stored time of the last check. None
// of them depends on the locale the host program set.
#pragma once

#include <cstdint>
#include <string>

// The leading decimal number of text, read as the C library reads one:
// leading blanks, an optional sign, digits with an optional decimal point,
// an optional exponent. Only that grammar: no "inf", "nan" or hex. Text
// without digits gives 0.
double ParseDecimal(const char* text);
inline double ParseDecimal(const std::string& text) { return ParseDecimal(text.c_str()); }

// The leading whole number of text (leading blanks and a sign allowed),
// saturating at the limits of a 64-bit number; no digits give 0.
std::int64_t ParseWholeNumber(const std::string& text);

// A version with two decimals, "4.01".
std::string FormatVersion(double version);

// A whole number in decimal, "1700000000" or "-3".
std::string FormatWholeNumber(std::int64_t number);
