/*
 * Holds a box as two extreme corners that start inverted, so the first Add sets both and a box
 * with no points reads as empty. Intersect keeps that form, so IsEmpty also answers for boxes that
 * do not meet.
 */
#pragma once
// Axis-aligned boxes in device space, for what is visible where on a page.
#include <algorithm>
#include <limits>

namespace huewell {

struct DeviceBox {
    double x0 = std::numeric_limits<double>::max();
    double y0 = std::numeric_limits<double>::max();
    double x1 = std::numeric_limits<double>::lowest();
    double y1 = std::numeric_limits<double>::lowest();

    bool IsEmpty() const { return x0 > x1 || y0 > y1; }

    void Add(double x, double y)
    {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
    }

    void Grow(double d)
    {
        x0 -= d;
        y0 -= d;
        x1 += d;
        y1 += d;
    }

    // Shared edges count as inside.
    bool Contains(const DeviceBox& o) const { return o.x0 >= x0 && o.y0 >= y0 && o.x1 <= x1 && o.y1 <= y1; }
};

// Spans 0 to 2 and 5 to 8 give x0 = 5 and x1 = 2, which IsEmpty reports; boxes that only touch
// give zero width, which is not empty.
inline DeviceBox Intersect(const DeviceBox& a, const DeviceBox& b)
{
    DeviceBox r;
    r.x0 = std::max(a.x0, b.x0);
    r.y0 = std::max(a.y0, b.y0);
    r.x1 = std::min(a.x1, b.x1);
    r.y1 = std::min(a.y1, b.y1);
    return r;
}

}  // namespace huewell
