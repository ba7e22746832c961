#include "reader/RawObjectText.h"

#include <sys/types.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

#include "reader/PdfCharClass.h"
#include "reader/PdfFileRead.h"

TL_READER_BEGIN

namespace {

void Append(std::vector<unsigned char>& out, const std::string& text) {
  out.insert(out.end(), text.begin(), text.end());
}

std::vector<unsigned char> FrameCompressedObject(int32_t num, const unsigned char* bytes,
                                                 int64_t length) {
  std::vector<unsigned char> text;
  if (TL_READER_IS_METADATA) {
    Append(text, std::to_string(num) + " 0 obj\n");
    text.insert(text.end(), bytes, bytes + length);
    // "endobj" must not run into a number or keyword at the object's end.
    if (IsPdfRegular(bytes[length - 1])) text.push_back('\n');
    Append(text, "endobj\r");
  } else {
    Append(text, std::to_string(num) + " 0 obj\r");
    text.insert(text.end(), bytes, bytes + length);
    Append(text, " endobj\r");
  }
  return text;
}

std::vector<unsigned char> ReadObjectFromFile(FILE* file, int64_t start) {
  if (start < 0) return {};
  const int64_t last = FindBytesInFile(file, start, "endobj", 6);
  if (last == 0) return {};
  // Through "endobj" and the byte after it, when the file has one.
  std::vector<unsigned char> text(size_t(last + 2 - start));
  text.resize(size_t(ReadFileAt(file, start, text.data(), int64_t(text.size()))));
  return text;
}

}  // namespace

std::vector<unsigned char> ReadRawObjectText(FILE* file, int32_t num, CPdfXRef* xref,
                                             const std::vector<CPdfXRefEntry>& entries) {
  if (num < 0 || size_t(num) >= entries.size()) return {};
  const CPdfXRefEntry entry = entries[size_t(num)];
  if (entry.type == ePdfXRefCompressed) {
    int64_t length = 0;
    const unsigned char* bytes = xref->GetRawObjectBytes(num, 0, length);
    if (!bytes || length == 0) return {};
    return FrameCompressedObject(num, bytes, length);
  }
  if (entry.type == ePdfXRefUncompressed) return ReadObjectFromFile(file, xref->GetStart() + entry.offset);
  return {};
}

namespace {

// Index of the first byte of the first match in buffer[from, end), or -1.
int64_t Search(const unsigned char* buffer, int64_t from, int64_t end, const char* pattern,
               int64_t patternLength) {
  if (!buffer || !pattern || patternLength <= 0 || from < 0 || end - from < patternLength) {
    return -1;
  }
  const unsigned char* last = buffer + end;
  const auto* p = reinterpret_cast<const unsigned char*>(pattern);
  const unsigned char* found = std::search(buffer + from, last, p, p + patternLength);
  return found == last ? -1 : found - buffer;
}

}  // namespace

int64_t FindBytes(const unsigned char* buffer, int64_t from, int64_t end, const char* pattern,
                  int64_t patternLength) {
  const int64_t at = Search(buffer, from, end, pattern, patternLength);
  return at < 0 ? 0 : at + patternLength - 1;
}

int64_t FindBytesInFile(FILE* file, int64_t from, const char* pattern, int64_t patternLength) {
  if (!file || !pattern || patternLength <= 0 || from < 0) return 0;
  const int64_t size = FileSizeOf(file);
  if (size < 0 || from >= size) return 0;

  // Blocks overlap by the pattern's length less one, so a match across
  // two blocks is seen. Most searches end within a few hundred bytes (the
  // "endobj" of a small object), so the blocks start small and grow.
  constexpr int64_t kFirstBlock = 4096;
  constexpr int64_t kLargestBlock = 65536;
  const size_t keep = size_t(patternLength - 1);
  std::vector<unsigned char> block;
  int64_t blockStart = from;
  int64_t readAt = from;
  for (int64_t blockSize = kFirstBlock;; blockSize = std::min(blockSize * 2, kLargestBlock)) {
    const size_t old = block.size();
    block.resize(old + size_t(blockSize));
    const int64_t got = ReadFileAt(file, readAt, block.data() + old, blockSize);
    block.resize(old + size_t(got));
    readAt += got;
    const int64_t at = Search(block.data(), 0, int64_t(block.size()), pattern, patternLength);
    if (at >= 0) return blockStart + at + patternLength - 1;
    if (got == 0) return 0;
    if (block.size() > keep) {
      blockStart += int64_t(block.size() - keep);
      block.erase(block.begin(), block.end() - ptrdiff_t(keep));
    }
  }
}

int64_t GetNumberAfterKey(const unsigned char* text, int64_t length, const char* key,
                          bool& isReference) {
  isReference = false;
  const int64_t keyEnd = FindBytes(text, 0, length, key, int64_t(std::strlen(key)));
  if (keyEnd == 0) return 0;
  int64_t i = keyEnd;
  while (i < length && (text[i] < '0' || text[i] > '9')) ++i;
  if (i >= length) return 0;
  const int64_t kMax = std::numeric_limits<int64_t>::max() / 10 - 10;
  int64_t value = 0;
  for (; i < length && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > kMax) value = kMax;
  }
  isReference = length - i >= 4 && std::memcmp(text + i, " 0 R", 4) == 0;
  return value;
}

TL_READER_END
