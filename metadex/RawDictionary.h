#pragma once
// The top-level entries of a dictionary read from an object's raw bytes,
// with strings decoded whole: zero bytes and UTF-16 stay intact, which the
// reader's parsed strings do not keep.
#include <cstddef>
#include <map>
#include <string>

namespace metadex {

struct RawValue {
    enum Kind { String, Name, Other };
    Kind kind = Other;
    // String: the decoded bytes; Name: the decoded name without its slash;
    // Other: the value's text as it stands ("12", "true", "3 0 R", "[...]").
    std::string bytes;
};

struct RawDictionary {
    // By key bytes; a key that appears twice keeps its first value.
    std::map<std::string, RawValue> entries;
    // Offset just after the closing ">>".
    size_t end = 0;
};

// Reads the first dictionary of text at or after start (after "obj" when
// the text is an object); false when there is none or it is damaged.
bool ParseRawDictionary(const std::string& text, size_t start, RawDictionary& out);

// A name as it is written in a file: a slash, then the bytes with those
// that may not stand in a name as #xx.
std::string NameToken(const std::string& name);
// A string as a hexadecimal string: "<", two lower-case digits a byte, ">".
std::string HexStringToken(const std::string& bytes);

}  // namespace metadex
