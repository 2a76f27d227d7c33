// The graphics layer's rectangle routines and point bounds.
#include <algorithm>

#include "graphics/geometry.h"

namespace {
// Rectangle arithmetic in which x, y is the lowest corner inside and w, h count units, so x + w is
// the first coordinate outside. The union, overlap and containment routines add origin and size in
// 64 bits, because the sum may pass the int32 range. Corner boxes and polygons name the last unit
// inside instead, which is where the steps of 1 come from.
bool isEmpty(const Rect& r) { return r.w == 0 || r.h == 0; }
} // namespace

Rect* setRect(Rect* out, int32_t x, int32_t y, int32_t w, int32_t h) {
    *out = {x, y, w, h};
    return out;
}

void extendRect(Rect* rect, const Rect& other) {
    // An empty rectangle covers nothing, so its leftover origin must not pull the union towards
    // it. Only `rect` gets this test; the origin of `other` counts even when that one is empty.
    if (isEmpty(*rect)) {
        *rect = other;
        return;
    }
    const int64_t left = std::min<int64_t>(rect->x, other.x);
    const int64_t bottom = std::min<int64_t>(rect->y, other.y);
    const int64_t right = std::max<int64_t>(int64_t{rect->x} + rect->w, int64_t{other.x} + other.w);
    const int64_t top = std::max<int64_t>(int64_t{rect->y} + rect->h, int64_t{other.y} + other.h);
    *rect = {static_cast<int32_t>(left), static_cast<int32_t>(bottom), static_cast<int32_t>(right - left),
             static_cast<int32_t>(top - bottom)};
}

int16_t overlapRect(Rect* out, const Rect& a, const Rect& b) {
    const int64_t left = std::max(a.x, b.x);
    const int64_t bottom = std::max(a.y, b.y);
    const int64_t right = std::min(int64_t{a.x} + a.w, int64_t{b.x} + b.w);
    const int64_t top = std::min(int64_t{a.y} + a.h, int64_t{b.y} + b.h);
    // Far edges are exclusive, so {0, 0, 10, 10} and {10, 0, 5, 5} give left 10 and right 10: no
    // overlap, and `out` stays untouched.
    if (right <= left || top <= bottom) return 0;
    *out = {static_cast<int32_t>(left), static_cast<int32_t>(bottom), static_cast<int32_t>(right - left),
            static_cast<int32_t>(top - bottom)};
    return 1;
}

int16_t isPointInRect(const Rect& r, int32_t x, int32_t y) {
    return x >= r.x && y >= r.y && int64_t{x} < int64_t{r.x} + r.w && int64_t{y} < int64_t{r.y} + r.h;
}

void rectToPolygon(const Rect& r, Point out[5]) {
    const int32_t x1 = r.x + r.w - 1;
    const int32_t y1 = r.y + r.h - 1;
    out[0] = {r.x, r.y};
    out[1] = {x1, r.y};
    out[2] = {x1, y1};
    out[3] = {r.x, y1};
    out[4] = {r.x, r.y};
}

// {10, 20, 5, 3} becomes corners 10, 20 and 14, 22.
void rectToCorners(const Rect& r, CornerBox* out) { *out = {r.x, r.y, r.x + r.w - 1, r.y + r.h - 1}; }

void cornersToRect(Rect* out, const CornerBox& box) {
    // The corners may come in either order; 14 and 10 still give x 10 and width 5.
    const int32_t x0 = std::min(box.x0, box.x1), x1 = std::max(box.x0, box.x1);
    const int32_t y0 = std::min(box.y0, box.y1), y1 = std::max(box.y0, box.y1);
    *out = {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

void getPointsBounds(Rect* out, int32_t count, const Point* points) {
    if (count < 1) {
        *out = {0, 0, 0, 0};
        return;
    }
    int32_t minX = points[0].x, maxX = minX, minY = points[0].y, maxY = minY;
    for (int32_t i = 1; i < count; ++i) {
        minX = std::min(minX, points[i].x);
        maxX = std::max(maxX, points[i].x);
        minY = std::min(minY, points[i].y);
        maxY = std::max(maxY, points[i].y);
    }
    // Spans wider than an int32 keep the largest width it holds.
    const auto span = [](int32_t lo, int32_t hi) {
        // Both ends count, so a single point spans 1.
        return static_cast<int32_t>(std::min<int64_t>(int64_t{hi} - lo + 1, INT32_MAX));
    };
    *out = {minX, minY, span(minX, maxX), span(minY, maxY)};
}
