// Places a dialog template's controls once they have their real sizes:
// controls that must grow push the ones beside or below them, so that no
// two controls that the template kept apart come to cover each other, and
// the dialog grows to hold them all. Pure geometry, in pixels.
#pragma once

#include <vector>

struct LayoutRect {
    int x = 0, y = 0, w = 0, h = 0;
    int Right() const { return x + w; }
    int Bottom() const { return y + h; }
    bool Intersects(const LayoutRect& o) const {
        return x < o.Right() && o.x < Right() && y < o.Bottom() && o.y < Bottom();
    }
    bool Contains(const LayoutRect& o) const {
        return o.x >= x && o.y >= y && o.Right() <= Right() && o.Bottom() <= Bottom();
    }
};

struct LayoutBox {
    LayoutRect tpl;       // where the template puts it, in pixels
    int w = 0, h = 0;     // the size it must have
    bool growsLeft = false;  // keeps its right edge when there is room on its left
    bool container = false;  // a frame around the controls it holds (group box)
};

struct LayoutResult {
    std::vector<LayoutRect> rects;
    int clientW = 0, clientH = 0;
};

// `gap` is the least space kept between controls that are pushed apart (a
// template gap that was smaller stays as it was).
LayoutResult FitTemplateLayout(const std::vector<LayoutBox>& boxes, int clientW, int clientH, int gapX, int gapY);
