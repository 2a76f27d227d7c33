// Flattening of Bezier paths into polylines by midpoint subdivision.
#include <algorithm>

#include "graphics/geometry.h"

namespace {

// Turns paths that mix straight points and cubic curves into plain point lists that fit the
// caller's arrays. flattenPath first counts curves and other points, lets chooseFlattenLevel
// derive one level for the whole path from the room available, and then replaces curve after curve
// by the output of flattenBezier. Subdivision runs in 64-bit fixed point with eight fraction bits,
// and toPoint rounds back to integers at the end.
constexpr int kFixedShift = 8;

struct FixedPoint {
    int64_t x;
    int64_t y;
};

FixedPoint midpoint(FixedPoint a, FixedPoint b) { return {(a.x + b.x) >> 1, (a.y + b.y) >> 1}; }

Point toPoint(FixedPoint p) {
    // Adding half a unit (128 of 256) rounds to the nearest integer: 2.5 is 640, and (640 + 128)
    // >> 8 gives 3.
    return {static_cast<int32_t>((p.x + 128) >> kFixedShift), static_cast<int32_t>((p.y + 128) >> kFixedShift)};
}

// Splits every cubic of the control polygon in two (4 -> 7 -> 13 ... points).
int subdivide(const FixedPoint* in, int n, FixedPoint* out) {
    int m = 0;
    for (int i = 0; i + 3 < n; i += 3) {
        const FixedPoint p01 = midpoint(in[i], in[i + 1]);
        const FixedPoint p12 = midpoint(in[i + 1], in[i + 2]);
        const FixedPoint p23 = midpoint(in[i + 2], in[i + 3]);
        const FixedPoint p012 = midpoint(p01, p12);
        const FixedPoint p123 = midpoint(p12, p23);
        // Neighbouring cubics share an end point, so only the first one writes its start: 3k + 1
        // points become 6k + 1.
        if (m == 0) out[m++] = in[i];
        out[m++] = p01;
        out[m++] = p012;
        out[m++] = midpoint(p012, p123);
        out[m++] = p123;
        out[m++] = p23;
        out[m++] = in[i + 3];
    }
    return m;
}

} // namespace

PathCounts countPathSegments(int32_t n, const uint8_t* types) {
    PathCounts c;
    for (int32_t i = 0; i < n; ++i) {
        if (types[i] & kPointNewFigure) ++c.figures;
        // A curve flag with fewer than three points after it counts as an ordinary point.
        // flattenPath repeats this test, and the two must stay alike.
        if ((types[i] & kPointBezier) && i + 3 < n) {
            ++c.curves;
            i += 2; // the end point is the start of what follows
        } else {
            ++c.others;
        }
    }
    return c;
}

// Lowers the level until 2^level points per curve fit. With 2 curves, 3 others and capacity 100,
// level 6 needs 132 and level 5 needs 68, so 5 is taken; 50 percent then gives 2, which
// flattenBezier draws as a straight line.
int16_t chooseFlattenLevel(int32_t bezierCount, int32_t otherCount, int32_t capacity, int16_t percent) {
    int16_t level = 7;
    while (level > 0 && (int64_t{1} << level) * bezierCount + otherCount + 1 > capacity) --level;
    return static_cast<int16_t>(level * percent / 100);
}

int32_t flattenBezier(const Point control[4], int16_t level, Point* out) {
    if (level < 3) {
        out[0] = control[0];
        if (control[3] == control[0]) return 1;
        out[1] = control[3];
        return 2;
    }
    level = std::min<int16_t>(level, 7);
    // Level 7 means five passes, 4 -> 7 -> 13 -> 25 -> 49 -> 97 points, so both buffers need room
    // for 97.
    FixedPoint a[kMaxFlattenedPoints], b[kMaxFlattenedPoints];
    for (int i = 0; i < 4; ++i)
        a[i] = {int64_t{control[i].x} * (1 << kFixedShift), int64_t{control[i].y} * (1 << kFixedShift)};
    int n = 4;
    FixedPoint* cur = a;
    FixedPoint* next = b;
    for (int pass = 0; pass < level - 2; ++pass) {
        n = subdivide(cur, n, next);
        std::swap(cur, next);
    }
    int32_t m = 0;
    for (int i = 0; i < n; ++i) {
        const Point p = toPoint(cur[i]);
        // Rounding can make neighbours coincide; such repeats are dropped.
        if (m > 0 && out[m - 1] == p) continue;
        out[m++] = p;
    }
    return m;
}

void flattenPath(int32_t n, const Point* points, const uint8_t* types, int32_t* count, Point* outPoints,
                 uint8_t* outTypes, int16_t percent, int16_t close) {
    const int32_t capacity = *count;
    const PathCounts counts = countPathSegments(n, types);
    const int16_t level = chooseFlattenLevel(counts.curves, counts.others, capacity, percent);
    int32_t m = 0;
    auto put = [&](Point p, uint8_t type) {
        if (m >= capacity) return;
        outPoints[m] = p;
        outTypes[m++] = type;
    };
    int32_t figureStart = 0;
    Point segment[kMaxFlattenedPoints];
    for (int32_t i = 0; i < n; ++i) {
        const uint8_t figureBit = types[i] & kPointNewFigure;
        if (figureBit && i > 0) {
            if (close) put(points[figureStart], 0);
            figureStart = i;
        }
        if ((types[i] & kPointBezier) && i + 3 < n) {
            const int32_t k = flattenBezier(&points[i], level, segment);
            // The segment's end point is written by whatever follows it.
            const int32_t upTo = segment[k - 1] == points[i + 3] && k > 1 ? k - 1 : k;
            // Only the first point of a curve may open a figure.
            for (int32_t j = 0; j < upTo; ++j) put(segment[j], j == 0 ? figureBit : 0);
            // Together with the loop's own step this lands on the curve's end point, which may
            // start the next curve.
            i += 2;
            continue;
        }
        put(points[i], figureBit);
    }
    if (close && n > 0) put(points[figureStart], 0);
    *count = m;
}
