#pragma once
// Reading an open file at a given offset without a seek of its handle, so
// that the many readers sharing one handle need not take turns with it.
#include <cstdint>
#include <cstdio>

#include "reader/ReaderVariant.h"

TL_READER_BEGIN

// Up to count bytes at offset into out; fewer only at the end of the file
// or on a read error. A handle without a descriptor is positioned first.
int64_t ReadFileAt(FILE* file, int64_t offset, unsigned char* out, int64_t count);

// The file's size in bytes, or -1 when it cannot be had.
int64_t FileSizeOf(FILE* file);

TL_READER_END
