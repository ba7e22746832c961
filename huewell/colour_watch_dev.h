#pragma once
// An output device that draws nothing: it watches what each drawing
// operation would put on paper (fills, strokes, text, images, shadings,
// patterns) and keeps the coloured marks that stay visible: marks outside the
// clip, in invisible text, in soft-mask content, or later covered by an
// opaque gray rectangle or image do not count.
#include <functional>
#include <vector>

#include <poppler/OutputDev.h>

#include "colour_judge.h"
#include "device_box.h"
#include "image_colour_scan.h"

namespace huewell {

class ColourWatchDev : public OutputDev {
public:
    explicit ColourWatchDev(ColourJudge& judge) : judge_(judge) {}

    bool PageHasColour() const { return !marks_.empty(); }

    bool upsideDown() override { return true; }
    bool useDrawChar() override { return true; }
    bool interpretType3Chars() override { return false; }
    bool useTilingPatternFill() override { return true; }
    bool useShadedFills(int type) override { return type >= 1 && type <= 7; }

    void startPage(int pageNum, GfxState* state, XRef* xref) override;
    void saveState(GfxState* state) override;
    void restoreState(GfxState* state) override;

    void stroke(GfxState* state) override;
    void fill(GfxState* state) override;
    void eoFill(GfxState* state) override;
    bool tilingPatternFill(GfxState* state, Gfx* gfx, Catalog* cat, GfxTilingPattern* tPat, const double* mat, int x0, int y0, int x1, int y1, double xStep,
                           double yStep) override;
    bool functionShadedFill(GfxState* state, GfxFunctionShading* shading) override;
    bool axialShadedFill(GfxState* state, GfxAxialShading* shading, double tMin, double tMax) override;
    bool radialShadedFill(GfxState* state, GfxRadialShading* shading, double sMin, double sMax) override;
    bool gouraudTriangleShadedFill(GfxState* state, GfxGouraudTriangleShading* shading) override;
    bool patchMeshShadedFill(GfxState* state, GfxPatchMeshShading* shading) override;

    void clip(GfxState* state) override;
    void eoClip(GfxState* state) override;
    void clipToStrokePath(GfxState* state) override;
    void endTextObject(GfxState* state) override;

    void drawChar(GfxState* state, double x, double y, double dx, double dy, double originX, double originY, CharCode code, int nBytes, const Unicode* u,
                  int uLen) override;

    void drawImageMask(GfxState* state, Object* ref, Stream* str, int width, int height, bool invert, bool interpolate, bool inlineImg) override;
    void drawImage(GfxState* state, Object* ref, Stream* str, int width, int height, GfxImageColorMap* colorMap, bool interpolate, const int* maskColors,
                   bool inlineImg) override;
    void drawMaskedImage(GfxState* state, Object* ref, Stream* str, int width, int height, GfxImageColorMap* colorMap, bool interpolate, Stream* maskStr,
                         int maskWidth, int maskHeight, bool maskInvert, bool maskInterpolate) override;
    void drawSoftMaskedImage(GfxState* state, Object* ref, Stream* str, int width, int height, GfxImageColorMap* colorMap, bool interpolate, Stream* maskStr,
                             int maskWidth, int maskHeight, GfxImageColorMap* maskColorMap, bool maskInterpolate) override;

    void beginTransparencyGroup(GfxState* state, const double* bbox, GfxColorSpace* blendingColorSpace, bool isolated, bool knockout,
                                bool forSoftMask) override;
    void endTransparencyGroup(GfxState* state) override;
    void setSoftMask(GfxState* state, const double* bbox, bool alpha, Function* transferFunc, GfxColor* backdropColor) override;
    void clearSoftMask(GfxState* state) override;

private:
    struct ClipState {
        bool clipIsRect = true;
        bool softMask = false;
    };

    // Whether anything painted now is shown on paper at all.
    bool Painting() const { return maskContentDepth_ == 0; }
    // Whether an opaque paint now hides what lies under it.
    bool CanCover(GfxState* state, double opacity) const;
    // The part of a box that is visible (inside the clip, or the region a
    // pattern cell fills while one is drawn).
    DeviceBox Visible(GfxState* state, const DeviceBox& box) const;
    void Cover(const DeviceBox& area);
    void AddMark(const DeviceBox& area) { marks_.push_back(area); }
    void PaintPath(GfxState* state, bool fill);
    void PaintShading(GfxState* state, GfxColorSpace* space, const std::vector<GfxColor>& colours);
    void PaintImage(GfxState* state, Stream* str, int width, int height, GfxImageColorMap* colorMap, const int* maskColors, const std::function<ImageAlpha()>* readAlpha,
                    bool inlineImg);

    ColourJudge& judge_;
    std::vector<DeviceBox> marks_;
    std::vector<ClipState> stack_{ClipState{}};
    std::vector<DeviceBox> patternAreas_;
    std::vector<bool> groupIsMask_;  // the open transparency groups, innermost last
    int maskContentDepth_ = 0;
};

}  // namespace huewell
