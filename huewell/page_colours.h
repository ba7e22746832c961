#pragma once
// Runs the colour watch over one page of a document.
#include <cstdint>
#include <string>
#include <unordered_set>

namespace huewell {

struct PageColours {
    int result = 0;                        // a HuewellResult
    std::unordered_set<uint32_t> colours;  // the colours that counted, when collected
};

PageColours JudgePage(const char* path, int page, bool collectColours);

}  // namespace huewell
