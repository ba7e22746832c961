/*
 * Collects the device-space boxes where a page prints colour. As poppler's Gfx runs the page's
 * operators, the callbacks mix each paint over white, ask judge_ whether it counts, and mark its
 * visible box in marks_. Painting order matters, because a later opaque rectangle or image removes
 * the marks it hides. stack_ follows save and restore with what is known of the clip and soft
 * mask, while patternAreas_ and groupIsMask_ tell whether drawing happens inside a pattern cell or
 * a transparency group. startPage has to run before the rest, which rely on stack_ having an
 * entry.
 */
#include "colour_watch_dev.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include <poppler/Gfx.h>
#include <poppler/GfxState.h>

#include "image_colour_scan.h"

namespace huewell {
namespace {

// Shadings are judged by this many colours along their parameter, and a
// mesh by at most this many patches or triangles.
constexpr int kShadingSamples = 17;
constexpr int kMaxMeshPieces = 4096;

// Stands for paint with no outline of its own, such as a shading: Visible cuts it down to the clip
// box.
DeviceBox Everything() { return DeviceBox{-1e30, -1e30, 1e30, 1e30}; }

// This is the bounding box of the clip, so under a round or slanted clip it is larger than what
// really shows.
DeviceBox ClipBox(GfxState* state)
{
    DeviceBox box;
    state->getClipBBox(&box.x0, &box.y0, &box.x1, &box.y1);
    return box;
}

// The device box of a path; *isRect tells whether the path is one
// axis-aligned rectangle in device space.
DeviceBox PathBox(GfxState* state, const GfxPath* path, bool* isRect)
{
    DeviceBox box;
    int rectPoints = 0;
    bool straight = path->getNumSubpaths() == 1;
    double px = 0, py = 0, fx = 0, fy = 0;
    for (int i = 0; i < path->getNumSubpaths(); ++i) {
        const GfxSubpath* sub = path->getSubpath(i);
        for (int j = 0; j < sub->getNumPoints(); ++j) {
            double x, y;
            state->transform(sub->getX(j), sub->getY(j), &x, &y);
            box.Add(x, y);
            // Once the path cannot be a rectangle, only its box still matters, and that needs
            // every point.
            if (!straight)
                continue;
            if (sub->getCurve(j)) {
                straight = false;
            } else if (j == 0) {
                fx = x;
                // A step that moves in both x and y is slanted: (10,10) to (50,10) passes, (10,10)
                // to (50,12) does not.
                fy = y;
            } else if (std::fabs(x - px) > 1e-6 && std::fabs(y - py) > 1e-6) {
                straight = false;
            }
            // A fifth point is accepted only where it returns to the start, as in (0,0), (10,0),
            // (10,5), (0,5), (0,0).
            if (j == 4 && (std::fabs(x - fx) > 1e-6 || std::fabs(y - fy) > 1e-6))
                straight = false;
            px = x;
            py = y;
            ++rectPoints;
        }
    }
    *isRect = straight && (rectPoints == 4 || rectPoints == 5);
    return box;
}

// An image fills the unit square of user space. All four corners are mapped because under rotation
// or skew any of them may be the outermost.
DeviceBox ImageBox(GfxState* state)
{
    DeviceBox box;
    const double corners[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (const auto& c : corners) {
        double x, y;
        state->transform(c[0], c[1], &x, &y);
        box.Add(x, y);
    }
    return box;
}

// Either b and c are zero (scaling or mirroring) or a and d are (a quarter turn). The unit square
// then lands upright, so its box is no larger than the image itself.
bool AxisAligned(const double* m)
{
    const double eps = 1e-9;
    return (std::fabs(m[1]) < eps && std::fabs(m[2]) < eps) || (std::fabs(m[0]) < eps && std::fabs(m[3]) < eps);
}

// Estimates a glyph's box without its outline: along the advance, one em up and a quarter em down,
// following the text matrix. With an upright matrix of scale 1 and font size 12 it reaches from y
// - 3 to y + 12 before the page transform.
DeviceBox CharBox(GfxState* state, double x, double y, double dx, double dy)
{
    const double* tm = state->getTextMat();
    double fs = state->getFontSize();
    double ux = tm[2] * fs, uy = tm[3] * fs;
    const double pts[6][2] = {{x, y}, {x + dx, y + dy}, {x + ux, y + uy}, {x + dx + ux, y + dy + uy}, {x - ux / 4, y - uy / 4}, {x + dx - ux / 4, y + dy - uy / 4}};
    DeviceBox box;
    for (const auto& p : pts) {
        double tx, ty;
        state->transform(p[0], p[1], &tx, &ty);
        box.Add(tx, ty);
    }
    return box;
}

// A character with no Unicode value, or with several, is not taken for blank, so its colour still
// gets judged.
bool IsBlank(const Unicode* u, int uLen)
{
    if (!u || uLen != 1)
        return false;
    return u[0] == 0x20 || u[0] == 0xA0 || u[0] == 0x09 || u[0] == 0x0A || u[0] == 0x0D;
}

}  // namespace

// The one entry put on stack_ is the page's base state, which restoreState leaves in place. judge_
// is not reset here.
void ColourWatchDev::startPage(int, GfxState*, XRef*)
{
    marks_.clear();
    stack_.assign(1, ClipState{});
    patternAreas_.clear();
    groupIsMask_.clear();
    maskContentDepth_ = 0;
}

// The copy lets clip and soft mask changes inside the saved section vanish on restore.
void ColourWatchDev::saveState(GfxState*) { stack_.push_back(stack_.back()); }

void ColourWatchDev::restoreState(GfxState*)
{
    if (stack_.size() > 1)
        stack_.pop_back();
}

// Tells whether paint may erase the marks below it. Anything that could let them show through, or
// make the visible box larger than the painted area, rules it out: a wrong yes would lose a
// colour, while a wrong no only keeps a mark.
bool ColourWatchDev::CanCover(GfxState* state, double opacity) const
{
    return opacity >= 1.0 && state->getBlendMode() == gfxBlendNormal && stack_.back().clipIsRect && !stack_.back().softMask && groupIsMask_.empty() &&
           patternAreas_.empty();
}

// Inside a pattern the answer is the area filled by the outermost one, as the place of a single
// cell says nothing about where it repeats.
DeviceBox ColourWatchDev::Visible(GfxState* state, const DeviceBox& box) const
{
    if (box.IsEmpty())
        return box;
    if (!patternAreas_.empty())
        return patternAreas_.front();
    return Intersect(box, ClipBox(state));
}

// A mark goes only as a whole; one that is partly covered keeps its full box.
void ColourWatchDev::Cover(const DeviceBox& area)
{
    marks_.erase(std::remove_if(marks_.begin(), marks_.end(), [&](const DeviceBox& m) { return area.Contains(m); }), marks_.end());
}

void ColourWatchDev::PaintPath(GfxState* state, bool fill)
{
    if (!Painting())
        return;
    GfxRGB rgb;
    double opacity;
    if (fill) {
        state->getFillRGB(&rgb);
        opacity = state->getFillOpacity();
    } else {
        state->getStrokeRGB(&rgb);
        opacity = state->getStrokeOpacity();
    }
    // Pure red at opacity 0.09 becomes (255, 232, 232), a spread of 23, and passes as gray.
    Rgb8 printed = OverWhite(ToRgb8(rgb), opacity);
    bool coloured = LooksColoured(printed);
    // Gray paint matters too when it can hide earlier marks; paint that can do neither leaves
    // before the path is walked.
    bool mayCover = fill && !marks_.empty() && CanCover(state, opacity);
    if (!coloured && !mayCover)
        return;
    bool isRect = false;
    DeviceBox box = PathBox(state, state->getPath(), &isRect);
    // The path is the centre of the line, so half the device width is added: 1.5 for a width of 3,
    // and 0.5 for a hairline of width 0.
    if (!fill)
        box.Grow(std::max(0.5, state->getTransformedLineWidth() / 2));
    DeviceBox visible = Visible(state, box);
    if (visible.IsEmpty())
        return;
    // Covering comes before marking, or the fill would erase its own mark.
    if (mayCover && isRect)
        Cover(visible);
    // The judge may record what it is asked about, so it is asked only once the paint is known to
    // be visible.
    if (coloured && judge_.Counts(printed))
        AddMark(visible);
}

void ColourWatchDev::stroke(GfxState* state) { PaintPath(state, false); }
void ColourWatchDev::fill(GfxState* state) { PaintPath(state, true); }
// The fill rule changes neither the box of a path nor whether it is a rectangle.
void ColourWatchDev::eoFill(GfxState* state) { PaintPath(state, true); }

bool ColourWatchDev::tilingPatternFill(GfxState* state, Gfx* gfx, Catalog*, GfxTilingPattern* tPat, const double* mat, int, int, int, int, double, double)
{
    // One cell says which colours the pattern prints; where it prints them
    // is the region it fills, not the place of that one cell.
    DeviceBox area = Visible(state, Everything());
    // Returning true tells Gfx that the pattern is dealt with, so it does not draw the cells one
    // by one.
    if (!Painting() || area.IsEmpty())
        return true;
    // drawForm sends the cell's operators back through this device. The area must be in place for
    // just that time, since while it is there every mark lands on it and nothing can cover.
    patternAreas_.push_back(area);
    gfx->drawForm(tPat->getContentStream(), tPat->getResDict(), mat, tPat->getBBox());
    patternAreas_.pop_back();
    return true;
}

void ColourWatchDev::PaintShading(GfxState* state, GfxColorSpace* space, const std::vector<GfxColor>& colours)
{
    DeviceBox visible = Visible(state, Everything());
    if (!Painting() || visible.IsEmpty())
        return;
    double opacity = state->getFillOpacity();
    bool counted = false;
    for (const GfxColor& c : colours) {
        GfxRGB rgb;
        space->getRGB(&c, &rgb);
        // The judge stands first in the expression so that it sees every sample even after one has
        // counted, which collecting needs.
        counted = judge_.Counts(OverWhite(ToRgb8(rgb), opacity)) || counted;
    }
    if (counted)
        AddMark(visible);
}

// Samples a 9 by 9 grid, 81 colours, with the edges of the domain included. Where each colour
// falls is not needed, as the shading gets one mark for its whole visible area.
bool ColourWatchDev::functionShadedFill(GfxState* state, GfxFunctionShading* shading)
{
    double x0, y0, x1, y1;
    shading->getDomain(&x0, &y0, &x1, &y1);
    std::vector<GfxColor> colours;
    const int n = 9;
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            GfxColor c;
            shading->getColor(x0 + (x1 - x0) * i / (n - 1), y0 + (y1 - y0) * j / (n - 1), &c);
            colours.push_back(c);
        }
    }
    PaintShading(state, shading->getColorSpace(), colours);
    return true;
}

// The colours at kShadingSamples even steps from t0 to t1 of a shading's
// parameter; colourAt(t, &colour) gives one.
template <typename ColourAt>
static std::vector<GfxColor> ParameterSamples(double t0, double t1, ColourAt colourAt)
{
    std::vector<GfxColor> colours;
    for (int i = 0; i < kShadingSamples; ++i) {
        GfxColor c;
        // Both ends are included: from 0 to 1 the 17 samples lie 0.0625 apart.
        colourAt(t0 + (t1 - t0) * i / (kShadingSamples - 1), &c);
        colours.push_back(c);
    }
    return colours;
}

// Serves axial and radial shadings alike, since their geometry has no bearing on which colours
// occur.
static std::vector<GfxColor> UnivariateSamples(GfxUnivariateShading* shading)
{
    return ParameterSamples(shading->getDomain0(), shading->getDomain1(), [shading](double t, GfxColor* c) { shading->getColor(t, c); });
}

bool ColourWatchDev::axialShadedFill(GfxState* state, GfxAxialShading* shading, double, double)
{
    PaintShading(state, shading->getColorSpace(), UnivariateSamples(shading));
    return true;
}

bool ColourWatchDev::radialShadedFill(GfxState* state, GfxRadialShading* shading, double, double)
{
    PaintShading(state, shading->getColorSpace(), UnivariateSamples(shading));
    return true;
}

bool ColourWatchDev::gouraudTriangleShadedFill(GfxState* state, GfxGouraudTriangleShading* shading)
{
    std::vector<GfxColor> colours;
    // Here the vertices carry only a parameter and a function makes the colours, so colours absent
    // from the corners may appear between them; the whole parameter range is sampled instead.
    if (shading->isParameterized()) {
        colours = ParameterSamples(shading->getParameterDomainMin(), shading->getParameterDomainMax(),
                                   [shading](double t, GfxColor* c) { shading->getParameterizedColor(t, c); });
    } else {
        // The limit bounds the work: a mesh of 10000 triangles yields 4096 * 3 = 12288 colours.
        int n = std::min(shading->getNTriangles(), kMaxMeshPieces);
        for (int i = 0; i < n; ++i) {
            double x[3], y[3];
            GfxColor c[3];
            shading->getTriangle(i, &x[0], &y[0], &c[0], &x[1], &y[1], &c[1], &x[2], &y[2], &c[2]);
            colours.insert(colours.end(), c, c + 3);
        }
    }
    PaintShading(state, shading->getColorSpace(), colours);
    return true;
}

// Each patch is judged by its corner colours, without following the surface between them.
bool ColourWatchDev::patchMeshShadedFill(GfxState* state, GfxPatchMeshShading* shading)
{
    std::vector<GfxColor> colours;
    int nComps = shading->getColorSpace()->getNComps();
    int n = std::min(shading->getNPatches(), kMaxMeshPieces);
    for (int i = 0; i < n; ++i) {
        const GfxPatch* patch = shading->getPatch(i);
        for (const auto& row : patch->color) {
            for (const auto& corner : row) {
                GfxColor c {};
                if (shading->isParameterized()) {
                    // In a parameterized mesh the first component is the parameter, not a colour.
                    shading->getParameterizedColor(corner.c[0], &c);
                } else {
                    for (int k = 0; k < nComps && k < gfxColorMaxComps; ++k)
                        c.c[k] = dblToCol(corner.c[k]);
                }
                colours.push_back(c);
            }
        }
    }
    PaintShading(state, shading->getColorSpace(), colours);
    return true;
}

// Only ever clears the flag, because a further rectangle does not make an irregular clip
// rectangular again; restoreState brings back the earlier value. The box is ignored, as poppler's
// state keeps the clip box.
void ColourWatchDev::clip(GfxState* state)
{
    bool isRect = false;
    PathBox(state, state->getPath(), &isRect);
    if (!isRect)
        stack_.back().clipIsRect = false;
}

void ColourWatchDev::eoClip(GfxState* state) { clip(state); }

void ColourWatchDev::clipToStrokePath(GfxState*) { stack_.back().clipIsRect = false; }

void ColourWatchDev::endTextObject(GfxState* state)
{
    // Render modes 4 to 7 add the text to the clip, and that takes effect when the text object
    // ends.
    if (state->getRender() & 4)
        stack_.back().clipIsRect = false;
}

void ColourWatchDev::drawChar(GfxState* state, double x, double y, double dx, double dy, double, double, CharCode, int, const Unicode* u, int uLen)
{
    // The low two bits give the painting part of the mode: 6 becomes 2, fill and stroke, and 7
    // becomes 3, which paints nothing.
    int render = state->getRender() & 3;
    if (!Painting() || render == 3 || IsBlank(u, uLen))
        return;
    GfxRGB rgb;
    // White stands for a part that is not painted: its spread is 0, so it never counts.
    Rgb8 fillColour {255, 255, 255}, strokeColour {255, 255, 255};
    if (render == 0 || render == 2) {
        state->getFillRGB(&rgb);
        fillColour = OverWhite(ToRgb8(rgb), state->getFillOpacity());
    }
    if (render == 1 || render == 2) {
        state->getStrokeRGB(&rgb);
        strokeColour = OverWhite(ToRgb8(rgb), state->getStrokeOpacity());
    }
    if (!LooksColoured(fillColour) && !LooksColoured(strokeColour))
        return;
    DeviceBox visible = Visible(state, CharBox(state, x, y, dx, dy));
    if (visible.IsEmpty())
        return;
    bool counted = judge_.Counts(fillColour);
    // Both colours go to the judge whatever the first answer, so that collecting misses neither.
    counted = judge_.Counts(strokeColour) || counted;
    if (counted)
        AddMark(visible);
}

void ColourWatchDev::drawImageMask(GfxState* state, Object* ref, Stream* str, int width, int height, bool invert, bool interpolate, bool inlineImg)
{
    // A stencil prints in the fill colour alone, so its pixels are not read and the whole visible
    // image box is marked.
    if (Painting()) {
        GfxRGB rgb;
        state->getFillRGB(&rgb);
        Rgb8 printed = OverWhite(ToRgb8(rgb), state->getFillOpacity());
        if (LooksColoured(printed)) {
            DeviceBox visible = Visible(state, ImageBox(state));
            if (!visible.IsEmpty() && judge_.Counts(printed))
                AddMark(visible);
        }
    }
    // Skips the data of an inline image.
    OutputDev::drawImageMask(state, ref, str, width, height, invert, interpolate, inlineImg);
}

void ColourWatchDev::PaintImage(GfxState* state, Stream* str, int width, int height, GfxImageColorMap* colorMap, const int* maskColors,
                                const std::function<ImageAlpha()>* readAlpha, bool inlineImg)
{
    DeviceBox visible = Painting() ? Visible(state, ImageBox(state)) : DeviceBox {};
    // Only an upright, opaque image without colour key or mask hides all that lies under it. A
    // gray image does so too, hence this step before the gray ones leave.
    if (!visible.IsEmpty() && !maskColors && !readAlpha && AxisAligned(state->getCTM()) && CanCover(state, state->getFillOpacity()))
        Cover(visible);
    if (visible.IsEmpty() || ColourMapIsGray(colorMap)) {
        // The data of an inline image sits in the content stream and must be consumed even when
        // unused, or the parser would read it as operators.
        if (inlineImg)
            OutputDev::drawImage(state, nullptr, str, width, height, colorMap, false, nullptr, true);
        return;
    }
    ImageAlpha alpha;
    // The mask is read this late to spare the work for images that are hidden or gray. alpha has
    // to outlive the scan, which points to it.
    if (readAlpha)
        alpha = (*readAlpha)();
    ImageScan scan;
    scan.str = str;
    scan.width = width;
    scan.height = height;
    scan.colorMap = colorMap;
    scan.maskColors = maskColors;
    scan.alpha = readAlpha ? &alpha : nullptr;
    scan.opacity = state->getFillOpacity();
    // Outside a pattern only the pixels that show are scanned. Inside one, visible is the filled
    // area and does not relate to the image's own matrix, so the scan runs to the full width and
    // height.
    if (patternAreas_.empty()) {
        scan.range = VisiblePixels(state->getCTM(), visible, width, height);
    } else {
        scan.range.col1 = width;
        scan.range.row1 = height;
    }
    if (ImageIsColour(scan, judge_, inlineImg))
        AddMark(visible);
}

void ColourWatchDev::drawImage(GfxState* state, Object*, Stream* str, int width, int height, GfxImageColorMap* colorMap, bool, const int* maskColors,
                               bool inlineImg)
{
    PaintImage(state, str, width, height, colorMap, maskColors, nullptr, inlineImg);
}

void ColourWatchDev::drawMaskedImage(GfxState* state, Object*, Stream* str, int width, int height, GfxImageColorMap* colorMap, bool, Stream* maskStr,
                                     int maskWidth, int maskHeight, bool maskInvert, bool)
{
    // The captures by reference hold because PaintImage calls this, if at all, before it returns.
    std::function<ImageAlpha()> readAlpha = [&] { return ReadStencilMask(maskStr, maskWidth, maskHeight, maskInvert); };
    PaintImage(state, str, width, height, colorMap, nullptr, &readAlpha, false);
}

void ColourWatchDev::drawSoftMaskedImage(GfxState* state, Object*, Stream* str, int width, int height, GfxImageColorMap* colorMap, bool, Stream* maskStr,
                                         int maskWidth, int maskHeight, GfxImageColorMap* maskColorMap, bool)
{
    std::function<ImageAlpha()> readAlpha = [&] { return ReadSoftMask(maskStr, maskWidth, maskHeight, maskColorMap); };
    PaintImage(state, str, width, height, colorMap, nullptr, &readAlpha, false);
}

void ColourWatchDev::beginTransparencyGroup(GfxState*, const double*, GfxColorSpace*, bool, bool, bool forSoftMask)
{
    // Every group is pushed, mask or not, so that its end knows whether to lower the depth; an
    // ordinary group inside a mask leaves the depth at 1.
    groupIsMask_.push_back(forSoftMask);
    if (forSoftMask)
        ++maskContentDepth_;
}

void ColourWatchDev::endTransparencyGroup(GfxState*)
{
    // An end without a beginning is ignored.
    if (groupIsMask_.empty())
        return;
    if (groupIsMask_.back())
        --maskContentDepth_;
    groupIsMask_.pop_back();
}

// The flag lives in the top of stack_, so restoreState undoes it as it does the clip. How much the
// mask lets through is not recorded.
void ColourWatchDev::setSoftMask(GfxState*, const double*, bool, Function*, GfxColor*) { stack_.back().softMask = true; }

void ColourWatchDev::clearSoftMask(GfxState*) { stack_.back().softMask = false; }

}  // namespace huewell
