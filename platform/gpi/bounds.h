// Points and rectangles of the graphics engine. Coordinates count up from the
// bottom-left corner; a rectangle includes its left and bottom edges and
// excludes its right and top edges.
#pragma once
#include <algorithm>
#include <cstdint>

namespace gpi {

struct Point {
    int32_t x = 0;
    int32_t y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Bounds {
    int32_t left = 0;
    int32_t bottom = 0;
    int32_t right = 0;
    int32_t top = 0;
    friend bool operator==(const Bounds&, const Bounds&) = default;
};

inline int32_t widthOf(const Bounds& b) { return b.right - b.left; }
inline int32_t heightOf(const Bounds& b) { return b.top - b.bottom; }
inline bool isEmpty(const Bounds& b) { return b.right <= b.left || b.top <= b.bottom; }

inline bool containsPoint(const Bounds& b, Point p) {
    return p.x >= b.left && p.x < b.right && p.y >= b.bottom && p.y < b.top;
}

// The common part of two rectangles; an empty rectangle when they are apart.
inline Bounds intersectBounds(const Bounds& a, const Bounds& b) {
    Bounds r{std::max(a.left, b.left), std::max(a.bottom, b.bottom), std::min(a.right, b.right),
             std::min(a.top, b.top)};
    if (isEmpty(r)) return {};
    return r;
}

inline Bounds offsetBounds(const Bounds& b, int32_t dx, int32_t dy) {
    return {b.left + dx, b.bottom + dy, b.right + dx, b.top + dy};
}

} // namespace gpi
