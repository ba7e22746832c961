#include "app/ui/template_layout.h"

#include <algorithm>
#include <cstddef>

namespace {

// One axis of the layout: every box as a start position and a length.
struct Span {
    int tplPos, tplLen;      // the template's, on this axis
    int crossPos, crossLen;  // the template's, on the other axis
    int pos, len;
};

// b stays at least `space` after a's far edge.
struct After {
    std::size_t a, b;
    int space;
};

// `inner` keeps its place in `outer`, which grows to keep holding it.
struct Holds {
    std::size_t outer, inner;
    int lead, trail;
};

bool Overlaps(int a0, int a1, int b0, int b1) { return a0 < b1 && b0 < a1; }

struct Axis {
    std::vector<Span> spans;
    std::vector<After> afters;
    std::vector<Holds> holds;

    // Moves boxes forward (never back) until every rule holds. The rules
    // follow the template's order, so this ends; the bound is a guard.
    void Solve() {
        for (int round = 0; round < 10000; ++round) {
            bool changed = false;
            for (const Holds& h : holds) {
                Span& outer = spans[h.outer];
                Span& inner = spans[h.inner];
                if (inner.pos < outer.pos + h.lead) inner.pos = outer.pos + h.lead, changed = true;
                int need = inner.pos + inner.len + h.trail - outer.pos;
                if (outer.len < need) outer.len = need, changed = true;
            }
            for (const After& r : afters) {
                int least = spans[r.a].pos + spans[r.a].len + r.space;
                if (spans[r.b].pos < least) spans[r.b].pos = least, changed = true;
            }
            if (!changed) return;
        }
    }
};

Axis MakeAxis(const std::vector<LayoutBox>& boxes, bool horizontal, int gap) {
    Axis axis;
    for (const LayoutBox& b : boxes) {
        Span s{};
        s.tplPos = horizontal ? b.tpl.x : b.tpl.y;
        s.tplLen = horizontal ? b.tpl.w : b.tpl.h;
        s.crossPos = horizontal ? b.tpl.y : b.tpl.x;
        s.crossLen = horizontal ? b.tpl.h : b.tpl.w;
        s.pos = s.tplPos;
        s.len = horizontal ? b.w : b.h;
        axis.spans.push_back(s);
    }
    for (std::size_t i = 0; i < boxes.size(); ++i)
        for (std::size_t j = 0; j < boxes.size(); ++j) {
            if (i == j) continue;
            const Span& a = axis.spans[i];
            const Span& b = axis.spans[j];
            if (boxes[i].container && boxes[i].tpl.Contains(boxes[j].tpl) &&
                !(boxes[j].container && boxes[j].tpl.Contains(boxes[i].tpl) && j < i)) {
                axis.holds.push_back({i, j, b.tplPos - a.tplPos, a.tplPos + a.tplLen - (b.tplPos + b.tplLen)});
                continue;
            }
            // Side by side on this axis: the second stays after the first.
            if (Overlaps(a.crossPos, a.crossPos + a.crossLen, b.crossPos, b.crossPos + b.crossLen) &&
                a.tplPos + a.tplLen <= b.tplPos)
                axis.afters.push_back({i, j, std::min(gap, b.tplPos - (a.tplPos + a.tplLen))});
        }
    return axis;
}

// A box whose text stands at its right (a check box with its label on the
// left) grows into the free room on its left first.
void GrowLeftFirst(const std::vector<LayoutBox>& boxes, Axis& x, int gap) {
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const LayoutBox& b = boxes[i];
        if (!b.growsLeft || b.w <= b.tpl.w) continue;
        int limit = std::min(gap, b.tpl.x);
        for (std::size_t j = 0; j < boxes.size(); ++j) {
            const LayoutRect& o = boxes[j].tpl;
            if (j == i || o.Right() > b.tpl.x || !Overlaps(o.y, o.Bottom(), b.tpl.y, b.tpl.Bottom())) continue;
            limit = std::max(limit, o.Right() + std::min(gap, b.tpl.x - o.Right()));
        }
        x.spans[i].pos = std::max(limit, std::min(b.tpl.x, b.tpl.Right() - b.w));
    }
}

LayoutRect RectOf(const Axis& x, const Axis& y, std::size_t i) {
    return LayoutRect{x.spans[i].pos, y.spans[i].pos, x.spans[i].len, y.spans[i].len};
}

bool Nested(const LayoutBox& a, const LayoutBox& b) {
    return a.tpl.Intersects(b.tpl) || (a.container && a.tpl.Contains(b.tpl)) || (b.container && b.tpl.Contains(a.tpl));
}

// The far edge of the client area: the template's, or further out to hold
// every box with the margin it had (at most twice the gap).
int ClientEdge(const Axis& axis, int tplEdge, int gap) {
    int edge = tplEdge;
    for (const Span& s : axis.spans) {
        int margin = std::clamp(tplEdge - (s.tplPos + s.tplLen), 0, 2 * gap);
        edge = std::max(edge, s.pos + s.len + margin);
    }
    return edge;
}

}  // namespace

LayoutResult FitTemplateLayout(const std::vector<LayoutBox>& boxes, int clientW, int clientH, int gapX, int gapY) {
    Axis x = MakeAxis(boxes, true, gapX);
    Axis y = MakeAxis(boxes, false, gapY);
    GrowLeftFirst(boxes, x, gapX);
    std::vector<int> startX, startY;
    for (const Span& s : x.spans) startX.push_back(s.pos);
    for (const Span& s : y.spans) startY.push_back(s.pos);

    // Boxes apart on both axes in the template (one above and beside the
    // other) may still meet once grown; such a pair is then kept apart on
    // the axis that needs the smaller move, and the whole is solved again.
    for (int round = 0; round < 64; ++round) {
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            x.spans[i].pos = startX[i];
            x.spans[i].len = boxes[i].w;
            y.spans[i].pos = startY[i];
            y.spans[i].len = boxes[i].h;
        }
        x.Solve();
        y.Solve();
        bool added = false;
        for (std::size_t i = 0; i < boxes.size() && !added; ++i)
            for (std::size_t j = 0; j < boxes.size() && !added; ++j) {
                if (i == j || Nested(boxes[i], boxes[j])) continue;
                LayoutRect a = RectOf(x, y, i), b = RectOf(x, y, j);
                if (!a.Intersects(b)) continue;
                const LayoutRect& ta = boxes[i].tpl;
                const LayoutRect& tb = boxes[j].tpl;
                bool apartX = ta.Right() <= tb.x, apartY = ta.Bottom() <= tb.y;
                if (!apartX && !apartY) continue;  // the pair is handled from the other side
                int moveX = a.Right() - b.x, moveY = a.Bottom() - b.y;
                if (apartY && (!apartX || moveY <= moveX))
                    y.afters.push_back({i, j, std::min(gapY, tb.y - ta.Bottom())});
                else
                    x.afters.push_back({i, j, std::min(gapX, tb.x - ta.Right())});
                added = true;
            }
        if (!added) break;
    }

    LayoutResult result;
    for (std::size_t i = 0; i < boxes.size(); ++i) result.rects.push_back(RectOf(x, y, i));
    result.clientW = ClientEdge(x, clientW, gapX);
    result.clientH = ClientEdge(y, clientH, gapY);
    return result;
}
