#pragma once
// The top-level entries of a dictionary read from an object's raw bytes,
// with strings decoded whole: zero bytes and UTF-16 stay intact, which the
// reader's parsed strings do not keep.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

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

// Whether an object's text begins (after blanks and comments) with
// "num gen obj".
bool HasObjectHeader(const std::string& text, std::int32_t num, std::int32_t gen);

// The references ("num gen R") an object's text holds, up to its "stream"
// keyword; strings, names and the object's own header are passed over.
std::vector<std::pair<std::int32_t, std::int32_t>> ObjectReferences(const std::string& text);

// A name as it is written in a file: a slash, then the bytes with those
// that may not stand in a name as #xx.
std::string NameToken(const std::string& name);
// A string as a hexadecimal string: "<", two lower-case digits a byte, ">".
std::string HexStringToken(const std::string& bytes);

}  // namespace metadex
