#pragma once
// Colours that the user has declared gray: kept in "PDFPageColorGray.csv"
// beside the registry file, one "red,green,blue" line per colour.
#include <cstdint>
#include <string>
#include <unordered_set>

#include "colour_tolerance.h"

namespace huewell {

class GrayExceptions {
public:
    bool Contains(Rgb8 c) const { return !colours_.empty() && colours_.count(PackRgb(c)) != 0; }
    std::unordered_set<uint32_t>& Colours() { return colours_; }

private:
    std::unordered_set<uint32_t> colours_;
};

// Where the exceptions file lives.
std::string GrayExceptionsPath();

// The exceptions as the file holds them now; read again only when the file
// changed since the last call. A missing or unreadable file gives none.
const GrayExceptions& CurrentGrayExceptions();

// Adds the colours that are not yet there and rewrites the file whole.
// Answers how many were added; 0 also when the file cannot be written.
int AddGrayExceptions(const std::unordered_set<uint32_t>& colours);

}  // namespace huewell
