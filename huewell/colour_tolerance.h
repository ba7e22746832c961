#pragma once
// What counts as colour: how far apart the red, green and blue parts of a
// colour may be before it stops looking gray. The margin swallows tinted
// paper, colour-managed blacks and the rounding and chroma noise of JPEG.
#include <algorithm>
#include <cstdint>

namespace huewell {

// Largest spread between channels (0-255) that still counts as gray.
constexpr int kGraySpread = 24;

// A colour image counts as colour when more than one visible pixel in this
// many is coloured, so stray noisy pixels do not turn a photo to colour.
constexpr long kColouredPixelShare = 1000;

struct Rgb8 {
    uint8_t r, g, b;
};

inline uint32_t PackRgb(Rgb8 c) { return (uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | c.b; }

inline int Spread(Rgb8 c) { return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}); }

inline bool LooksColoured(Rgb8 c) { return Spread(c) > kGraySpread; }

// The colour as printed on white paper with the given opacity (0-1).
inline Rgb8 OverWhite(Rgb8 c, double alpha)
{
    if (alpha >= 1.0)
        return c;
    if (alpha <= 0.0)
        return {255, 255, 255};
    auto mix = [alpha](uint8_t v) { return uint8_t(255.0 - alpha * (255.0 - v) + 0.5); };
    return {mix(c.r), mix(c.g), mix(c.b)};
}

}  // namespace huewell
