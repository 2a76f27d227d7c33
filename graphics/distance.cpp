// Distances, unit vectors, line intersection and smooth control points.
#include <cmath>
#include <cstdlib>

#include "framework/base/numfunc.h"
#include "graphics/geometry.h"

namespace {

// a * b / c rounded to the nearest integer, halves away from zero.
int64_t mulDivNearest64(int64_t a, int64_t b, int64_t c) {
    // Floating point keeps the product of two wide differences from overflowing 64 bits. The
    // callers rule out c = 0 with their vertical tests.
    const long double q = static_cast<long double>(a) * b / c;
    // The cast drops the fraction, so the half takes the sign of q: -2.5 becomes -3.
    return static_cast<int64_t>(q < 0 ? q - 0.5L : q + 0.5L);
}

} // namespace

double pointDistance(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    // Widening before the subtraction keeps coordinates far apart from overflowing 32 bits.
    const double dx = static_cast<double>(x1) - x0;
    const double dy = static_cast<double>(y1) - y0;
    return std::sqrt(dx * dx + dy * dy);
}

int32_t approxDistance(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    const int64_t dx = std::llabs(int64_t{x1} - x0);
    const int64_t dy = std::llabs(int64_t{y1} - y0);
    if (dx == 0 && dy == 0) return 0;
    // Together with the test above, this makes 0 mean coincident points only.
    if (dx < 2 && dy < 2) return 1;
    if (dx == 0) return static_cast<int32_t>(dy);
    if (dy == 0) return static_cast<int32_t>(dx);
    return roundToInt(pointDistance(x0, y0, x1, y1));
}

void unitVector(int32_t x0, int32_t y0, int32_t x1, int32_t y1, double* ux, double* uy) {
    const double d = pointDistance(x0, y0, x1, y1);
    // Coincident points have no direction; the zero vector avoids dividing by zero.
    if (d == 0) {
        *ux = 0.0;
        *uy = 0.0;
        return;
    }
    *ux = (static_cast<double>(x1) - x0) / d;
    *uy = (static_cast<double>(y1) - y0) / d;
}

// Treats both pairs as endless lines, so the crossing may lie outside the given points. When it
// returns 0, x and y are left untouched.
int16_t intersectLines(int32_t* x, int32_t* y, Point a0, Point a1, Point b0, Point b1) {
    const bool aVertical = a0.x == a1.x;
    const bool bVertical = b0.x == b1.x;
    if (aVertical && bVertical) return 0;
    // A vertical line has no slope, so its x is taken as it is and y is interpolated along the
    // other line.
    if (aVertical) {
        *x = a0.x;
        *y = static_cast<int32_t>(b0.y +
                                  mulDivNearest64(int64_t{b1.y} - b0.y, int64_t{a0.x} - b0.x, int64_t{b1.x} - b0.x));
        return 1;
    }
    if (bVertical) {
        *x = b0.x;
        *y = static_cast<int32_t>(a0.y +
                                  mulDivNearest64(int64_t{a1.y} - a0.y, int64_t{b0.x} - a0.x, int64_t{a1.x} - a0.x));
        return 1;
    }
    const double ma = (static_cast<double>(a1.y) - a0.y) / (static_cast<double>(a1.x) - a0.x);
    const double mb = (static_cast<double>(b1.y) - b0.y) / (static_cast<double>(b1.x) - b0.x);
    if (ma == mb) return 0;
    // Solves the two line equations for x. The lines (0,0)-(2,2) and (0,4)-(4,0) have slopes 1 and
    // -1, so ix = 4 / 2 = 2 and iy = 2.
    const double ix = (b0.y - static_cast<double>(a0.y) - mb * b0.x + ma * a0.x) / (ma - mb);
    const double iy = a0.y + (static_cast<double>(a1.y) - a0.y) * (ix - a0.x) / (static_cast<double>(a1.x) - a0.x);
    *x = roundToInt(ix);
    *y = roundToInt(iy);
    return 1;
}

void smoothControlPoints(Point p, Point m, Point n, Point* control1, Point* control2) {
    if (p == n) {
        *control1 = p;
        *control2 = p;
        return;
    }
    double ux, uy;
    // The direction runs from n back to p, so both controls lie on a line through m parallel to
    // that chord, each a third of the distance to its neighbour away. With p = (0,0), m = (30,0)
    // and n = (90,0) they are (20,0) and (50,0).
    unitVector(n.x, n.y, p.x, p.y, &ux, &uy);
    const double before = pointDistance(p.x, p.y, m.x, m.y) / 3;
    const double after = pointDistance(m.x, m.y, n.x, n.y) / 3;
    *control1 = {roundToInt(m.x + ux * before), roundToInt(m.y + uy * before)};
    *control2 = {roundToInt(m.x - ux * after), roundToInt(m.y - uy * after)};
}
