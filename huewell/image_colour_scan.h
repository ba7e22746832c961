#pragma once
// Reads an image's samples and tells whether its visible part is in colour.
#include <cstdint>
#include <vector>

#include "colour_judge.h"
#include "device_box.h"

class GfxImageColorMap;
class Stream;
struct GfxRGB;

namespace huewell {

// Poppler's colour as bytes.
Rgb8 ToRgb8(const GfxRGB& rgb);

// The pixels of an image (columns and rows, half-open) that fall inside a
// device box; empty when none does.
struct PixelRange {
    int col0 = 0, col1 = 0, row0 = 0, row1 = 0;
    bool IsEmpty() const { return col0 >= col1 || row0 >= row1; }
    long Count() const { return IsEmpty() ? 0 : long(col1 - col0) * (row1 - row0); }
};

PixelRange VisiblePixels(const double* ctm, const DeviceBox& visible, int width, int height);

// Per-pixel coverage (0-255) of an image mask, stretched over the image.
struct ImageAlpha {
    std::vector<uint8_t> values;
    int width = 0;
    int height = 0;

    uint8_t At(int col, int row, int imageWidth, int imageHeight) const
    {
        int mc = int(long(col) * width / imageWidth);
        int mr = int(long(row) * height / imageHeight);
        return values[size_t(mr) * width + mc];
    }
};

ImageAlpha ReadStencilMask(Stream* str, int width, int height, bool invert);
ImageAlpha ReadSoftMask(Stream* str, int width, int height, GfxImageColorMap* colorMap);

struct ImageScan {
    Stream* str = nullptr;
    int width = 0;
    int height = 0;
    GfxImageColorMap* colorMap = nullptr;
    const int* maskColors = nullptr;  // colour-key ranges, two per component
    const ImageAlpha* alpha = nullptr;
    double opacity = 1.0;
    PixelRange range;
};

// True when more than one visible pixel in kColouredPixelShare counts as
// colour. Reads the stream only when some sample value could be coloured.
// readAll: the whole stream must be consumed (inline images).
bool ImageIsColour(const ImageScan& scan, ColourJudge& judge, bool readAll);

// True when no sample value of this colour map can look coloured, so the
// samples need not be read at all.
bool ColourMapIsGray(GfxImageColorMap* colorMap);

}  // namespace huewell
