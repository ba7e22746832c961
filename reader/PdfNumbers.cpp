/*
 * Turns runs of characters into numbers, stopping at the first character that cannot continue one,
 * so trailing text is ignored rather than reported.
 */
#include "reader/PdfNumbers.h"

#include <charconv>
#include <cmath>
#include <limits>

TL_READER_BEGIN

int32_t ParseInt32(const char* begin, const char* end) {
  const char* p = begin;
  bool negative = false;
  if (p < end && (*p == '-' || *p == '+')) negative = *p++ == '-';
  const int64_t limit = negative ? -int64_t(std::numeric_limits<int32_t>::min())
                                 : int64_t(std::numeric_limits<int32_t>::max());
  int64_t value = 0;
  for (; p < end && *p >= '0' && *p <= '9'; ++p) {
    value = value * 10 + (*p - '0');
    // Clamping after every digit keeps the 64-bit sum from overflowing however many digits follow:
    // 99999999999 sticks at 2147483647, and "-2147483648" still comes out exact.
    if (value > limit) value = limit;
  }
  return static_cast<int32_t>(negative ? -value : value);
}

double ParseReal(const char* begin, const char* end) {
  double value = 0;
  const auto result = std::from_chars(begin, end, value, std::chars_format::fixed);
  if (result.ec == std::errc::result_out_of_range) {
    // Too many digits: as large as a double goes, with the sign.
    return (begin < end && *begin == '-') ? -HUGE_VAL : HUGE_VAL;
  }
  if (result.ec != std::errc()) return 0;
  return value;
}

TL_READER_END
