#pragma once
// Decides whether a printed colour counts as colour on this page, taking the
// user's gray exceptions into account, and remembers the colours it counted
// when asked to (for adding a page's colours to the exceptions).
#include <cstdint>
#include <unordered_set>

#include "colour_tolerance.h"
#include "gray_exceptions.h"

namespace huewell {

class ColourJudge {
public:
    ColourJudge(const GrayExceptions& exceptions, bool collect) : exceptions_(exceptions), collect_(collect) {}

    bool Counts(Rgb8 printed)
    {
        if (!LooksColoured(printed) || exceptions_.Contains(printed))
            return false;
        if (collect_)
            seen_.insert(PackRgb(printed));
        return true;
    }

    // Collecting means every colour must be seen, so no scan may stop early.
    bool Collecting() const { return collect_; }
    const std::unordered_set<uint32_t>& Seen() const { return seen_; }

private:
    const GrayExceptions& exceptions_;
    bool collect_;
    std::unordered_set<uint32_t> seen_;
};

}  // namespace huewell
