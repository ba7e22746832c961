#include "app/core/list/wildcard_match.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

#include "platform/code_page.h"

namespace {

struct FoldRun {
    char32_t first, last;
    int stride, offset;
};

constexpr FoldRun kFoldRuns[] = {
#include "app/core/list/case_folding_table.inc"
};

// Bytes that are not UTF-8 stand for themselves, outside the code points.
constexpr char32_t kRawByte = 0x80000000u;

char32_t Fold(char32_t c) {
    if (c < 0x80) return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
    auto after = std::upper_bound(std::begin(kFoldRuns), std::end(kFoldRuns), c,
                                  [](char32_t value, const FoldRun& run) { return value < run.first; });
    if (after == std::begin(kFoldRuns)) return c;
    const FoldRun& run = *(after - 1);
    if (c > run.last || (c - run.first) % static_cast<char32_t>(run.stride) != 0) return c;
    return static_cast<char32_t>(static_cast<std::int32_t>(c) + run.offset);
}

// One letter of the text at i, moving i past it: a well-formed UTF-8
// sequence or a single byte.
char32_t NextLetter(const std::string& text, std::size_t& i) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    std::uint32_t code = 0;
    const std::size_t length = lead < 0x80 ? 0 : platform::Utf8Sequence(text, i, code);
    if (length == 0) {
        ++i;
        return lead < 0x80 ? lead : kRawByte | lead;
    }
    i += length;
    return code;
}

// The letters of a text, case folded.
std::vector<char32_t> FoldedLetters(const std::string& text) {
    std::vector<char32_t> letters;
    letters.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const char32_t c = NextLetter(text, i);
        letters.push_back(c & kRawByte ? c : Fold(c));
    }
    return letters;
}

}  // namespace

bool WildcardMatch(const std::string& pattern, const std::string& name) {
    const std::vector<char32_t> p = FoldedLetters(pattern), n = FoldedLetters(name);
    // Greedy walk with one back-up point: the last "*" seen and where in the
    // name its run would end next. Linear in practice, never exponential.
    std::size_t pi = 0, ni = 0;
    std::size_t starAt = p.size(), resumeAt = 0;
    while (ni < n.size()) {
        if (pi < p.size() && p[pi] == '*') {
            starAt = pi++;
            resumeAt = ni;
        } else if (pi < p.size() && (p[pi] == '?' || p[pi] == n[ni])) {
            ++pi;
            ++ni;
        } else if (starAt != p.size()) {
            pi = starAt + 1;
            ni = ++resumeAt;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == '*') ++pi;
    return pi == p.size();
}
