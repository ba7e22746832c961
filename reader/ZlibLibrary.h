#pragma once
// zlib's inflate, loaded at the first stream that needs it: a program that
// reads no compressed stream (one whose workers count) never loads zlib.
#include <zlib.h>

#include "reader/ReaderVariant.h"

TL_READER_BEGIN

struct ZlibInflate {
  decltype(&inflateInit_) init;
  decltype(&inflate) run;
  decltype(&inflateEnd) end;
};

// Null when zlib cannot be loaded; a stream then inflates to nothing.
const ZlibInflate* LoadZlibInflate();

TL_READER_END
