/*
 * Decides from an image's samples whether enough of its visible part is coloured. VisiblePixels
 * turns the device area into a pixel range, the mask readers turn a mask into per-pixel coverage,
 * and ImageIsColour walks the range, weighs each pixel by opacity and coverage, and compares
 * coloured pixels with shown ones. Single-component images of up to 8 bits go through a table of
 * converted colours, which also lets ColourMapIsGray answer without a stream. Streams are read
 * strictly forward, row by row.
 */
#include "image_colour_scan.h"

#include <algorithm>
#include <cmath>

#include <poppler/GfxState.h>
#include <poppler/Stream.h>

#include "printed_page.h"

namespace huewell {
namespace {

// Masks larger than this are not held in memory; the image then counts as
// fully shown, which can only lean towards colour.
constexpr long kMaxMaskPixels = 64L * 1024 * 1024;
// Row loops look at the page's clock this often; colours are converted this
// many pixels at a time, so a very wide image needs no huge buffer.
constexpr int kRowsPerClockCheck = 64;
constexpr int kPixelsPerChunk = 64 * 1024;

// Row 0 is checked too, so a scan begun after the time has run out reads nothing.
bool OverTime(int row) { return row % kRowsPerClockCheck == 0 && PageOverTime(); }

// Compares raw samples, before colour conversion. Both ends of a range are inclusive, and one
// component outside its range keeps the pixel.
bool KeyedOut(const unsigned char* px, int nComps, const int* maskColors)
{
    for (int i = 0; i < nComps; ++i)
        if (px[i] < maskColors[2 * i] || px[i] > maskColors[2 * i + 1])
            return false;
    return true;
}

// At most 256 sample values exist in this case, so each is converted once instead of once per
// pixel.
bool UsesLookup(GfxImageColorMap* colorMap) { return colorMap->getNumPixelComps() == 1 && colorMap->getBits() <= 8; }

void FillLookup(GfxImageColorMap* colorMap, Rgb8* lookup)
{
    int values = 1 << colorMap->getBits();
    for (int v = 0; v < values; ++v) {
        unsigned char px = static_cast<unsigned char>(v);
        GfxRGB rgb;
        colorMap->getRGB(&px, &rgb);
        lookup[v] = ToRgb8(rgb);
    }
}

// An empty result stands for no mask: ImageIsColour then applies the opacity alone. The table must
// have an entry for each value that the given bits can hold, since ImageStream unpacks every
// sample into its own byte.
ImageAlpha ReadMask(Stream* str, int width, int height, int bits, const uint8_t* lookup)
{
    ImageAlpha alpha;
    if (width <= 0 || height <= 0 || long(width) * height > kMaxMaskPixels)
        return alpha;
    // Rows that are not reached, because the data ends or time runs out, stay at 255 and count as
    // fully shown.
    alpha.values.assign(size_t(width) * height, 255);
    alpha.width = width;
    alpha.height = height;
    ImageStream img(str, width, 1, bits);
    img.reset();
    for (int row = 0; row < height && !OverTime(row); ++row) {
        unsigned char* line = img.getLine();
        if (!line)
            break;
        uint8_t* out = &alpha.values[size_t(row) * width];
        for (int col = 0; col < width; ++col)
            out[col] = lookup[line[col]];
    }
    img.close();
    return alpha;
}

}  // namespace

Rgb8 ToRgb8(const GfxRGB& rgb) { return {colToByte(rgb.r), colToByte(rgb.g), colToByte(rgb.b)}; }

// Inverts the matrix that places the unit square on the page. With ctm {200, 0, 0, 100, 50, 50}, a
// 400 by 200 image and a visible box from (100, 50) to (150, 100), u runs from 0.25 to 0.5 and v
// from 0 to 0.5, giving columns 100 to 200 and rows 100 to 200. For a rotated image the range
// bounds all four corners, so it may take in pixels outside the box.
PixelRange VisiblePixels(const double* ctm, const DeviceBox& visible, int width, int height)
{
    PixelRange range;
    double det = ctm[0] * ctm[3] - ctm[1] * ctm[2];
    // An image squashed to a line has no inverse matrix and gets the empty range.
    if (visible.IsEmpty() || width <= 0 || height <= 0 || std::fabs(det) < 1e-12)
        return range;
    double cmin = 1e300, cmax = -1e300, rmin = 1e300, rmax = -1e300;
    const double xs[2] = {visible.x0, visible.x1};
    const double ys[2] = {visible.y0, visible.y1};
    for (double x : xs) {
        for (double y : ys) {
            double dx = x - ctm[4], dy = y - ctm[5];
            double u = (ctm[3] * dx - ctm[2] * dy) / det;
            double v = (ctm[0] * dy - ctm[1] * dx) / det;
            // Rows count down from the top of the image while v counts up, hence 1 - v.
            double col = u * width, row = (1.0 - v) * height;
            cmin = std::min(cmin, col);
            cmax = std::max(cmax, col);
            rmin = std::min(rmin, row);
            rmax = std::max(rmax, row);
        }
    }
    // Rounding outwards keeps pixels that are partly visible. A box beside the image leaves the
    // start at or past the end, which PixelRange takes as empty.
    range.col0 = int(std::max(0.0, std::floor(cmin)));
    range.col1 = int(std::min(double(width), std::ceil(cmax)));
    range.row0 = int(std::max(0.0, std::floor(rmin)));
    range.row1 = int(std::min(double(height), std::ceil(rmax)));
    return range;
}

ImageAlpha ReadStencilMask(Stream* str, int width, int height, bool invert)
{
    // A sample shows the image where it is 0, or 1 when the decode is inverted.
    const uint8_t lookup[2] = {uint8_t(invert ? 0 : 255), uint8_t(invert ? 255 : 0)};
    return ReadMask(str, width, height, 1, lookup);
}

// A map with several components or more than 8 bits gives an empty mask, so the image counts as
// unmasked.
ImageAlpha ReadSoftMask(Stream* str, int width, int height, GfxImageColorMap* colorMap)
{
    if (!UsesLookup(colorMap))
        return {};
    uint8_t lookup[256] = {};
    int values = 1 << colorMap->getBits();
    for (int v = 0; v < values; ++v) {
        unsigned char px = static_cast<unsigned char>(v);
        GfxGray gray;
        colorMap->getGray(&px, &gray);
        lookup[v] = colToByte(gray);
    }
    return ReadMask(str, width, height, colorMap->getBits(), lookup);
}

// False means only that gray is not proven: maps too large for the table get it without a look at
// their colours.
bool ColourMapIsGray(GfxImageColorMap* colorMap)
{
    if (!UsesLookup(colorMap))
        return false;
    Rgb8 lookup[256];
    FillLookup(colorMap, lookup);
    int values = 1 << colorMap->getBits();
    for (int v = 0; v < values; ++v)
        if (LooksColoured(lookup[v]))
            return false;
    return true;
}

bool ImageIsColour(const ImageScan& scan, ColourJudge& judge, bool readAll)
{
    GfxImageColorMap* colorMap = scan.colorMap;
    const int nComps = colorMap->getNumPixelComps();
    const bool lookupPath = UsesLookup(colorMap);
    Rgb8 lookup[256];
    if (lookupPath)
        FillLookup(colorMap, lookup);
    // A collecting judge has to meet every visible pixel, and an inline image must be read to its
    // end, so neither may stop early.
    const bool stopEarly = !readAll && !judge.Collecting();
    const PixelRange& r = scan.range;
    const int lastRow = readAll ? scan.height : r.row1;
    const int span = r.col1 - r.col0;
    // A span can be negative for an empty range; it is raised to 0 before it becomes an unsigned
    // size.
    std::vector<unsigned char> rgb(size_t(std::min(std::max(span, 0), kPixelsPerChunk)) * 3);
    long coloured = 0, shown = 0;
    const long possible = r.Count();

    ImageStream img(scan.str, scan.width, nComps, colorMap->getBits());
    img.reset();
    for (int row = 0; row < lastRow && !OverTime(row); ++row) {
        // Rows above the range still have to be passed, as the stream cannot jump ahead. Rows
        // below it come up only with readAll.
        if (row < r.row0 || row >= r.row1 || span <= 0) {
            img.skipLine();
            continue;
        }
        unsigned char* line = img.getLine();
        if (!line)
            break;
        for (int from = 0; from < span; from += kPixelsPerChunk) {
            const int count = std::min(kPixelsPerChunk, span - from);
            unsigned char* in = line + (size_t(r.col0) + size_t(from)) * nComps;
            if (!lookupPath) {
                // Both branches leave three bytes per pixel from the start of the buffer, so the
                // loop below reads them alike.
                if (colorMap->useRGBLine()) {
                    colorMap->getRGBLine(in, rgb.data(), count);
                } else {
                    for (int i = 0; i < count; ++i) {
                        GfxRGB c;
                        colorMap->getRGB(in + size_t(i) * nComps, &c);
                        Rgb8 b = ToRgb8(c);
                        rgb[3 * i] = b.r;
                        rgb[3 * i + 1] = b.g;
                        rgb[3 * i + 2] = b.b;
                    }
                }
            }
            for (int i = 0; i < count; ++i) {
                const unsigned char* px = in + size_t(i) * nComps;
                if (scan.maskColors && KeyedOut(px, nComps, scan.maskColors))
                    continue;
                double a = scan.opacity;
                // Coverage scales the opacity: 0.5 with a mask value of 128 gives about 0.25. The
                // column must be the one in the whole image, not in the chunk.
                if (scan.alpha && !scan.alpha->values.empty())
                    a *= scan.alpha->At(r.col0 + from + i, row, scan.width, scan.height) / 255.0;
                if (a <= 0.0)
                    continue;
                // Keyed-out and fully transparent pixels never get here, so they do not dilute the
                // coloured share.
                ++shown;
                Rgb8 c = lookupPath ? lookup[*px] : Rgb8{rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]};
                if (judge.Counts(OverWhite(c, a)))
                    ++coloured;
            }
        }
        // Shown pixels cannot outnumber the possible ones, so passing this test means the final
        // one passes too. Were the share 100, 300 coloured pixels among 20000 possible would
        // settle it, as 30000 exceeds 20000.
        if (stopEarly && coloured * kColouredPixelShare > possible)
            break;
    }
    img.close();
    return coloured > 0 && coloured * kColouredPixelShare > shown;
}

}  // namespace huewell
