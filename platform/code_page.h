#pragma once
// Text conversions between UTF-16 and the byte encodings the program uses:
// UTF-8 for paths, Windows-1252 for the metadata texts.
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

std::u16string Utf16FromCp1252(const std::string& text);
// Characters that Windows-1252 cannot represent become '?'.
std::string Cp1252FromUtf16(const std::u16string& text);
// A byte that is not part of a valid UTF-8 sequence is read as Windows-1252.
std::u16string Utf16FromUtf8(const std::string& text);
// An unpaired surrogate becomes U+FFFD.
std::string Utf8FromUtf16(const std::u16string& text);
// Length of the well-formed multi-byte UTF-8 sequence at text[i] with its
// code point, or 0 (an ASCII byte, a cut, overlong or surrogate sequence).
size_t Utf8Sequence(const std::string& text, size_t i, std::uint32_t& code);

}  // namespace platform
