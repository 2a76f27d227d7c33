// Integer geometry of the chart code.
#include "chart/layout/chartgeometry.h"

#include <cmath>
#include <cstddef>
#include <numbers>
#include <utility>

#include "chart/model/drawingcoord.h"
#include "framework/base/numfunc.h"

// Answers geometric questions about integer points: cutting a segment at a height, which side of a
// line a point lies on, whether segments cross, where a segment meets a circle, and whether a
// point is in a polygon. Coordinates are widened to double before they are subtracted, and
// computed results are rounded back to integers. pointOrientation is the common base of the
// segment and polygon tests. The functions keep no state and report through their return value,
// leaving output points untouched when there is nothing to report.
int16_t clipSegmentAtLevel(int32_t x1, int32_t y1, int32_t z1, int32_t x2, int32_t y2, int32_t z2, int32_t level,
                           int32_t* x, int32_t* y, int32_t* z) {
    // An end exactly on the level counts as above it. In these two cases x, y and z are not
    // written.
    if (y1 >= level && y2 >= level) return 1;
    if (y1 < level && y2 < level) return -1;
    // The ends lie on both sides, so dy is not 0. Differences are formed in
    // doubles: the coordinates may span the whole 32-bit range.
    const double dx = static_cast<double>(x2) - x1;
    const double dy = static_cast<double>(y2) - y1;
    const double dz = static_cast<double>(z2) - z1;
    // For (0, 0, 0) to (10, 20, 40) and level 10, d is 10 and dy 20, so x = 10 * 10 / 20 = 5. z
    // then follows from the rounded x: 5 * 40 / 10 = 20.
    const double d = static_cast<double>(level) - y1;
    *y = level;
    if (dx == 0.0) {
        *x = x1;
        *z = z1 + roundToInt(dz * d / dy);
    } else {
        *x = x1 + roundToInt(dx * d / dy);
        *z = dz == 0.0 ? z1 : z1 + roundToInt((static_cast<double>(*x) - x1) * dz / dx);
    }
    return 0;
}

// The sign of the cross product gives the side: 1 when q is counter-clockwise of a to b with y
// upwards, -1 when clockwise. On the line itself -1 means behind a, 1 beyond b and 0 on the
// segment. For a = (0, 0) and b = (10, 0), the points (5, 3), (-2, 0), (12, 0) and (4, 0) give 1,
// -1, 1 and 0.
int16_t pointOrientation(int32_t ax, int32_t ay, int32_t bx, int32_t by, int32_t qx, int32_t qy) {
    const double ux = static_cast<double>(bx) - ax;
    const double uy = static_cast<double>(by) - ay;
    const double vx = static_cast<double>(qx) - ax;
    const double vy = static_cast<double>(qy) - ay;
    if (ux * vy > uy * vx) return 1;
    if (ux * vy < uy * vx) return -1;
    if (ux * vx < 0.0 || uy * vy < 0.0) return -1;
    if (ux * ux + uy * uy < vx * vx + vy * vy) return 1;
    return 0;
}

int16_t segmentsIntersect(int32_t p1x, int32_t p1y, int32_t p2x, int32_t p2y, int32_t q1x, int32_t q1y, int32_t q2x,
                          int32_t q2y) {
    // Two ends of q on the same side rule out a meeting. A product of 0 passes, so touching
    // counts. Separate segments on one line fail here as well, since both ends of q then lie
    // behind p1 or both beyond p2.
    if (pointOrientation(p1x, p1y, p2x, p2y, q2x, q2y) * pointOrientation(p1x, p1y, p2x, p2y, q1x, q1y) > 0) return 0;
    return pointOrientation(q1x, q1y, q2x, q2y, p2x, p2y) * pointOrientation(q1x, q1y, q2x, q2y, p1x, p1y) <= 0 ? 1 : 0;
}

namespace {

// The vertical segment x = x1 (relative to the centre) from y1 to y2.
int16_t meetVertical(double x1, double y1, double y2, double r, double* px, double* py) {
    // On the centre line the crossings are exactly r and -r, and the upper one is tried first.
    if (x1 == 0.0) {
        if (isInRange(r, y1, y2)) {
            *px = 0.0;
            *py = r;
            return 1;
        }
        if (isInRange(-r, y1, y2)) {
            *px = 0.0;
            *py = -r;
            return 1;
        }
        return 0;
    }
    const double big = r * r;
    const bool firstInside = x1 * x1 + y1 * y1 <= big;
    const bool secondInside = x1 * x1 + y2 * y2 <= big;
    const bool crossesAxis = (y1 > 0.0) != (y2 > 0.0);
    // With both ends outside, the segment can cross only if it passes the height of the centre.
    // The test of x1 against r also keeps the square root below from getting a negative argument.
    if (!(firstInside || secondInside || crossesAxis) || std::fabs(x1) > r) return 0;
    const double h = roundToInt(std::sqrt(big - x1 * x1));
    double sign = 1.0;
    // With both ends outside, the crossing nearer the first end is taken. For x1 = 3, r = 5 and y
    // from 10 to -10, h is 4 and the point is (3, 4).
    if (!firstInside && !secondInside)
        sign = y1 > 0.0 ? 1.0 : -1.0;
    else if (firstInside)
        sign = y1 <= y2 ? 1.0 : -1.0;
    else
        sign = y2 > y1 ? -1.0 : 1.0;
    *px = x1;
    *py = sign * h;
    return 1;
}

} // namespace

int16_t intersectSegmentCircle(int32_t cx, int32_t cy, int32_t r, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                               int32_t* x, int32_t* y) {
    const double ax = static_cast<double>(x1) - cx;
    const double ay = static_cast<double>(y1) - cy;
    const double bx = static_cast<double>(x2) - cx;
    const double by = static_cast<double>(y2) - cy;
    const double radius = r;
    double px = 0.0;
    double py = 0.0;
    // A vertical segment has no finite slope, so it must branch off before the division; a segment
    // of length 0 goes this way too.
    if (bx == ax) {
        if (!meetVertical(ax, ay, by, radius, &px, &py)) return 0;
        *x = roundToInt(px + cx);
        *y = roundToInt(py + cy);
        return 1;
    }
    const double m = (by - ay) / (bx - ax);
    const double k = 1.0 + m * m;
    const double b = ay - ax * m;
    // Putting y = m * x + b into the circle's equation gives x * x + p * x + q = 0. A negative d
    // means that the whole line misses the circle.
    const double p = 2.0 * m * b / k;
    const double q = (b * b - radius * radius) / k;
    const double d = p * p / 4.0 - q;
    if (d < 0.0) return 0;
    const double s = std::sqrt(d);
    // The root with the larger x comes first and wins if both are accepted. For radius 5 around
    // (0, 0) and the segment (0, 0) to (10, 0) the roots are 5 and -5, and (5, 0) is returned.
    for (const double candidate : {-p / 2.0 + s, -p / 2.0 - s}) {
        // The range is tested along the direction in which the segment is longer, x for slopes
        // below 1 in size and y otherwise, so rounding matters least.
        const bool accepted =
            m * m < 1.0 ? isInRange(roundToInt(candidate), ax, bx) : isInRange(roundToInt(m * candidate + b), ay, by);
        if (!accepted) continue;
        *x = roundToInt(roundToInt(candidate) + static_cast<double>(cx));
        *y = roundToInt(roundToInt(m * candidate + b) + static_cast<double>(cy));
        return 1;
    }
    return 0;
}

int16_t insidePolygon(const int32_t* x, const int32_t* y, int32_t strideBytes, int32_t n, int32_t px, int32_t py) {
    if (n < 1) return 0;
    // The stride is in bytes, so x and y may be members of larger records.
    const auto at = [strideBytes](const int32_t* base, int32_t k) {
        return *reinterpret_cast<const int32_t*>(reinterpret_cast<const char*>(base) +
                                                 static_cast<ptrdiff_t>(k) * strideBytes);
    };
    bool inside = false;
    for (int32_t k = 0; k < n; ++k) {
        const int32_t ax = at(x, k);
        const int32_t ay = at(y, k);
        const int32_t next = k + 1 < n ? k + 1 : 0;
        const int32_t bx = at(x, next);
        const int32_t by = at(y, next);
        if (pointOrientation(ax, ay, bx, by, px, py) == 0) return 1; // on the edge
        // Counting an end at the ray's height as not above it makes a shared corner count once per
        // crossing and drops horizontal edges.
        if ((ay > py) == (by > py)) continue;
        // The edge spans the ray's height: it counts when it meets the ray
        // right of the point.
        const double cross = (static_cast<double>(bx) - ax) * (static_cast<double>(py) - ay) -
                             (static_cast<double>(px) - ax) * (static_cast<double>(by) - ay);
        // For the edge (10, 0) to (10, 10), the point (5, 5) gives cross = 50 and toggles; (15, 5)
        // gives -50 and does not.
        if ((by > ay) == (cross > 0.0)) inside = !inside;
    }
    return inside ? 1 : 0;
}

void initItemRotation(int16_t angle, int32_t x, int32_t y, ItemRotation* rotation) {
    // The angle is in tenths of a degree: 900 is a quarter turn with sine 1. The field below keeps
    // it in tenths.
    const double a = angle / 10.0 * std::numbers::pi / 180.0;
    rotation->sine = std::sin(a);
    rotation->cosine = std::cos(a);
    rotation->angle = angle;
    rotation->centreX = x;
    rotation->centreY = y;
}

void offsetAlongAngle(int32_t x, int32_t y, int32_t distance, int32_t* outX, int32_t* outY, int16_t angle) {
    // The integer division makes the direction count in whole degrees. An angle of 900 and a
    // distance of 100 add 100 to y and leave x as it is.
    const double a = (angle / 10) * std::numbers::pi / 180.0;
    *outX = x + roundToInt(std::cos(a) * distance);
    *outY = y + roundToInt(std::sin(a) * distance);
}

void swapInts(int32_t* a, int32_t* b) { std::swap(*a, *b); }

void swapDoubles(double* a, double* b) { std::swap(*a, *b); }
