// Integer points and two-corner boxes of the graphics layer.
#pragma once
#include <cstdint>

// A point in page or device units.
struct Point {
    int32_t x;
    int32_t y;
    friend bool operator==(const Point&, const Point&) = default;
};
static_assert(sizeof(Point) == 8);

// A box given by two opposite corners, in any order.
struct CornerBox {
    int32_t x0;
    int32_t y0;
    int32_t x1;
    int32_t y1;
};

// Point types of a path: one byte per point.
inline constexpr uint8_t kPointBezier = 1;    // this point and the next three form a cubic curve
inline constexpr uint8_t kPointNewFigure = 2; // start a new figure (move without drawing)
