#pragma once
// Character classes of the lexer.
#include "reader/ReaderVariant.h"

TL_READER_BEGIN

inline bool IsPdfWhite(int c) {
  return c == 0x00 || c == 0x09 || c == 0x0A || c == 0x0C || c == 0x0D || c == 0x20;
}

inline bool IsPdfDelimiter(int c) {
  switch (c) {
    case '%': case '(': case ')': case '/': case '<':
    case '>': case '[': case ']': case '{': case '}':
      return true;
    default:
      return false;
  }
}

// Any byte that is neither white space nor a delimiter (-1 is no byte).
inline bool IsPdfRegular(int c) { return c >= 0 && !IsPdfWhite(c) && !IsPdfDelimiter(c); }

inline int HexDigitValue(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

TL_READER_END
