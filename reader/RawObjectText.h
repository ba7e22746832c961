#pragma once
// An object's bytes as they stand in the file or in its object stream, and
// the byte searches over them.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "reader/PdfXRef.h"

TL_READER_BEGIN

// The raw text of object num read through file (a handle on the same file
// as xref's), or an empty vector when there is none. Objects in the file
// run from their offset through "endobj" and the byte after it; compressed
// objects are framed as "num 0 obj" ... "endobj".
std::vector<unsigned char> ReadRawObjectText(FILE* file, int32_t num, CPdfXRef* xref,
                                             const std::vector<CPdfXRefEntry>& entries);

// Index of the last byte of the first occurrence of pattern that lies in
// buffer[from, end); 0 when there is none.
int64_t FindBytes(const unsigned char* buffer, int64_t from, int64_t end, const char* pattern,
                  int64_t patternLength);

// File offset of the last byte of the first occurrence of pattern at or
// after offset from; 0 when there is none.
int64_t FindBytesInFile(FILE* file, int64_t from, const char* pattern, int64_t patternLength);

// The decimal number after the first occurrence of key in text (0 when the
// key or the digits are missing; large values saturate). isReference tells
// whether the digits are followed by " 0 R".
int64_t GetNumberAfterKey(const unsigned char* text, int64_t length, const char* key,
                          bool& isReference);

TL_READER_END
