#pragma once
// Number conversions that behave the same on every system: integers
// saturate at the 32-bit range instead of wrapping, and reals never depend
// on the locale.
#include <cstdint>

#include "reader/ReaderVariant.h"

TL_READER_BEGIN

// An optional sign and the digits that follow, like atoi on a runtime that
// saturates: "-" or no digits give 0.
int32_t ParseInt32(const char* begin, const char* end);

// Digits with at most the first "." counted; the conversion stops at a
// second one. No digits give 0.
double ParseReal(const char* begin, const char* end);

TL_READER_END
