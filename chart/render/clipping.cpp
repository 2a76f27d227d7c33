// Clipping of polylines and polygons.
#include "chart/render/clipping.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "chart/layout/chartgeometry.h"
#include "chart/model/drawingcoord.h"
#include "chart/layout/emitters.h"
#include "chart/layout/valuemapping.h"
#include "chart/model/chart.h"
#include "framework/base/memory.h"
#include "graphics/geometry.h"

namespace {

// Cuts segments, polylines and polygons to a plot box, a polar circle or another polygon, in
// integer units with y growing upward. For curves, pushClipped hands a segment to
// clipSegmentToBox, which finds the borders through findBoxCrossing, and appends the visible ends
// to the chart's point buffer; a flag kept by the caller carries inside or outside from one
// segment to the next. The polygon tests count edges met by an upward ray: pointInPolygon for a
// single point, RayCounter for many points on one line, both with whole and half counts.
// drawLineInsidePolygon uses the latter to choose which pieces between crossings to emit.
constexpr int32_t kFarUp = 6000000;
// Means that drawLineInsidePolygon remembers no crossing. It must differ from the x or y of the
// line drawn there, or an edge starting on the line would be taken for one whose start is already
// counted.
constexpr int32_t kForgotten = -6000000;

int32_t left(const int32_t* b) { return b[kClipLeft]; }
int32_t right(const int32_t* b) { return b[kClipRight]; }
int32_t top(const int32_t* b) { return b[kClipTop]; }
int32_t bottom(const int32_t* b) { return b[kClipBottom]; }

// Whether (x, y) lies beyond `side` of the box.
bool isBeyond(int16_t side, int32_t x, int32_t y, const int32_t* box) {
    // Sides carry the numbers findBoxCrossing returns. The comparisons are strict, so a point on
    // the border is not beyond it, and side 0 matches no point.
    switch (side) {
        case 1: return y > top(box);
        case 2: return y < bottom(box);
        case 3: return x < left(box);
        case 4: return x > right(box);
        default: return false;
    }
}

// Moves the end that lies beyond `side` (end 1 if so, else end 2) to the crossing.
void replaceEnd(int16_t side, int32_t cx, int32_t cy, int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2,
                const int32_t* box) {
    // End 2 is taken without a test of its own, which relies on the caller having found a crossing
    // of this side.
    if (isBeyond(side, *x1, *y1, box)) {
        *x1 = cx;
        *y1 = cy;
    } else {
        *x2 = cx;
        *y2 = cy;
    }
}

// Moves side `side` of the box outward by `by` units.
void growSide(int32_t* box, int16_t side, int32_t by) {
    switch (side) {
        case 1: box[kClipTop] += by; break;
        case 2: box[kClipBottom] -= by; break;
        case 3: box[kClipLeft] -= by; break;
        case 4: box[kClipRight] += by; break;
        default: break;
    }
}

Point pointAt(int32_t x, int32_t y) { return Point{x, y}; }

} // namespace

int16_t crossHorizontalEdge(int32_t* cx, int32_t* cy, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t from,
                            int32_t to, int32_t level) {
    // The intersection is computed for the lines through the points, so two range checks confine
    // it: here the level must lie between the segment's ends, and below the crossing must lie
    // within the edge. The outs are written only on success.
    if (!isIntInRange(level, y1, y2)) return 0;
    int32_t x = 0, y = 0;
    if (!intersectLines(&x, &y, pointAt(x1, y1), pointAt(x2, y2), pointAt(from, level), pointAt(to, level))) return 0;
    if (!isIntInRange(x, from, to)) return 0;
    *cx = x;
    *cy = level;
    return 1;
}

int16_t crossVerticalEdge(int32_t* cx, int32_t* cy, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t from,
                          int32_t to, int32_t level) {
    // Mirror of crossHorizontalEdge with x and y exchanged; cx receives the level itself, so
    // rounding in the intersection cannot move it off the edge.
    if (!isIntInRange(level, x1, x2)) return 0;
    int32_t x = 0, y = 0;
    if (!intersectLines(&x, &y, pointAt(x1, y1), pointAt(x2, y2), pointAt(level, from), pointAt(level, to))) return 0;
    if (!isIntInRange(y, from, to)) return 0;
    *cx = level;
    *cy = y;
    return 1;
}

int16_t findBoxCrossing(int32_t* cx, int32_t* cy, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const int32_t* box) {
    // The edges searched lie one unit outside the box, so a segment that merely ends on the border
    // does not cross it. With top = 100 the search runs at y = 101, and the crossing found is then
    // set back to y = 100.
    const int32_t l = left(box) - 1, r = right(box) + 1, t = top(box) + 1, b = bottom(box) - 1;
    // The sides are tried in the fixed order top, bottom, left, right, and the first hit wins
    // whatever its distance from end 1. Callers therefore need the returned side to know which end
    // to move.
    if (crossHorizontalEdge(cx, cy, x1, y1, x2, y2, l, r, t)) {
        *cy = top(box);
        return 1;
    }
    if (crossHorizontalEdge(cx, cy, x1, y1, x2, y2, l, r, b)) {
        *cy = bottom(box);
        return 2;
    }
    if (crossVerticalEdge(cx, cy, x1, y1, x2, y2, b, t, l)) {
        *cx = left(box);
        return 3;
    }
    if (crossVerticalEdge(cx, cy, x1, y1, x2, y2, b, t, r)) {
        *cx = right(box);
        return 4;
    }
    return 0;
}

int16_t clipSegmentToBox(int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2, const int32_t* clipBox) {
    const bool in1 = pointInClipBox(*x1, *y1, clipBox);
    const bool in2 = pointInClipBox(*x2, *y2, clipBox);
    if (in1 && in2) return 0;
    int32_t cx = 0, cy = 0;
    if (in1 || in2) {
        // Without a crossing the ends stay as given and the segment counts as wholly inside.
        if (!findBoxCrossing(&cx, &cy, *x1, *y1, *x2, *y2, clipBox)) return 0;
        if (in1) {
            *x2 = cx;
            *y2 = cy;
        } else {
            *x1 = cx;
            *y1 = cy;
        }
        return 1;
    }
    // Both ends beyond the same side means that nothing can be visible. Segments that pass this
    // test may still miss the box, for example across a corner, and are settled by the crossing
    // searches below.
    if ((*y1 > top(clipBox) && *y2 > top(clipBox)) || (*y1 < bottom(clipBox) && *y2 < bottom(clipBox)) ||
        (*x1 < left(clipBox) && *x2 < left(clipBox)) || (*x1 > right(clipBox) && *x2 > right(clipBox)))
        return 3;
    const int16_t s1 = findBoxCrossing(&cx, &cy, *x1, *y1, *x2, *y2, clipBox);
    if (s1) replaceEnd(s1, cx, cy, x1, y1, x2, y2, clipBox);
    // The first side is pushed outward before the second search, or the same crossing could be
    // found again. With top = 100 the first search used 101 and moved the end to 100; the second
    // looks at 106, which the shortened segment no longer reaches, so another side is found.
    int32_t grown[4] = {clipBox[0], clipBox[1], clipBox[2], clipBox[3]};
    growSide(grown, s1, 5);
    const int16_t s2 = findBoxCrossing(&cx, &cy, *x1, *y1, *x2, *y2, grown);
    if (s2) replaceEnd(s2, cx, cy, x1, y1, x2, y2, clipBox);
    // When neither search hits, s1 is 0, growSide changes nothing and the segment is reported as
    // outside.
    return s1 || s2 ? 2 : 3;
}

int16_t pushClipped(Chart* chart, int32_t x1, int32_t y1, int32_t, int32_t* x2, int32_t* y2, int32_t z,
                    const int32_t* clipBox, int16_t* inside) {
    // Clipping works on copies, so *x2 and *y2 keep the unclipped point for the caller's next
    // segment.
    int32_t ax = x1, ay = y1, bx = *x2, by = *y2;
    switch (clipSegmentToBox(&ax, &ay, &bx, &by, clipBox)) {
        case 0:
            // Only the new end is appended, so the start of the segment must already be in the
            // buffer.
            pushPolygonPoint(chart, *x2, *y2, z, 1);
            *inside = 1;
            return 1;
        case 1:
            // One end was moved, and the flag alone tells leaving from entering. It has to be
            // carried unchanged between the calls for one curve. Leaving appends just the border
            // point.
            if (*inside) {
                pushPolygonPoint(chart, bx, by, z, 1);
                *inside = 0;
                return 1;
            }
            // Operation 2 starts a new primitive, so that the re-entering line is not joined to
            // the place where it left. This entry is not part of the returned count: three pushes,
            // result 2.
            pushPolygonPoint(chart, 0, 0, 0, 2);
            pushPolygonPoint(chart, ax, ay, z, 1);
            pushPolygonPoint(chart, *x2, *y2, z, 1);
            *inside = 1;
            return 2;
        case 2:
            // The segment passes right through the box and becomes a primitive of its own; the
            // line is outside again afterwards.
            pushPolygonPoint(chart, 0, 0, 0, 2);
            pushPolygonPoint(chart, ax, ay, z, 1);
            pushPolygonPoint(chart, bx, by, z, 1);
            *inside = 0;
            return 2;
        default: return 0;
    }
}

int32_t pushPolarClipped(Chart* chart, const ChartAxis* radiusAxis, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                         int32_t z, int16_t nowInside, int16_t* wasInside) {
    // The old state must be read before the next line overwrites it with the state of the new
    // point.
    const bool now = nowInside != 0, was = *wasInside != 0;
    *wasInside = now ? 1 : 0;
    if (now && was) {
        pushPolygonPoint(chart, x2, y2, z, 1);
        return 1;
    }
    // Two outside points append nothing, even when the chord between them cuts the circle.
    if (!now && !was) return 0;
    const int32_t cx = toDrawingCoord(chart, radiusAxis->originX);
    const int32_t cy = toDrawingCoord(chart, radiusAxis->originY);
    const int32_t r = toDrawingCoord(chart, radiusAxis->length);
    int32_t ix = 0, iy = 0;
    if (!intersectSegmentCircle(cx, cy, r, x1, y1, x2, y2, &ix, &iy)) {
        pushPolygonPoint(chart, 0, 0, 0, 2);
        return -1;
    }
    // Leaving ends the primitive at once, so the entering case below can push its crossing and the
    // new point without a break of its own.
    if (!now) {
        pushPolygonPoint(chart, ix, iy, z, 1);
        pushPolygonPoint(chart, 0, 0, 0, 2);
        return -1;
    }
    pushPolygonPoint(chart, ix, iy, z, 1);
    pushPolygonPoint(chart, x2, y2, z, 1);
    return 2;
}

int16_t clipPolygonToBox(Chart* chart, const Point* points, int32_t n, Point** out, int32_t* outCount,
                         const int32_t* clipBox) {
    *out = nullptr;
    *outCount = 0;
    if (n < 1) return 1;
    // The clipper walks closed polygons: the first point is repeated at the
    // end when it is not there yet. A pass writes at most twice the points
    // it reads, so each output block is sized before its pass.
    const bool closed = n > 1 && points[0] == points[n - 1];
    // a holds the input of the current pass and b its output. Exactly these two can be owned at a
    // failure, which is why fail releases both; *out is still null then.
    Point* a = nullptr;
    Point* b = nullptr;
    auto fail = [&] {
        freeMem(a);
        freeMem(b);
        chart->stateFlags |= chartstate::error;
        return int16_t{0};
    };
    auto allocPoints = [](int64_t count) -> Point* {
        // The size is worked out in 64 bits, because doubling the count before each pass could
        // overflow the 32-bit size that allocMem takes.
        const int64_t bytes = count * static_cast<int64_t>(sizeof(Point));
        return bytes > 0 && bytes <= INT32_MAX ? static_cast<Point*>(allocMem(static_cast<int32_t>(bytes))) : nullptr;
    };
    a = allocPoints(int64_t{n} + 1);
    if (!a) return fail();
    int32_t count = n;
    std::copy(points, points + n, a);
    if (!closed) a[count++] = points[0];
    struct Pass {
        int32_t coordinate;
        int16_t keepUpper, vertical;
    };
    // Left and bottom are lower limits and keep the upper part, right and top keep the lower part;
    // the last field is 1 where the limit is a y. Each pass reads what the previous one left, so
    // the result satisfies the four limits together.
    const Pass passes[] = {
        {left(clipBox), 1, 0}, {right(clipBox), 0, 0}, {bottom(clipBox), 1, 1}, {top(clipBox), 0, 1}};
    for (const Pass& p : passes) {
        // The room follows the actual count of the previous pass: 4 open points are stored as 5,
        // so the first output block holds 10.
        b = allocPoints(2 * int64_t{count});
        if (!b) return fail();
        int32_t next = 0;
        clipPolygonToLine(a, count, b, &next, p.coordinate, p.keepUpper, p.vertical);
        freeMem(a);
        a = b;
        b = nullptr;
        count = next;
        // Once nothing is left the other sides are skipped. The caller still receives a block,
        // with a count of 0, and has to free it.
        if (count == 0) break;
    }
    *out = a;
    *outCount = count;
    return 1;
}

// The ray runs from the point straight up to kFarUp, and an odd number of crossings means inside.
// For the square (0,0) (0,10) (10,10) (10,0) (0,0) the ray from (5,5) meets just the upper edge,
// total 1; from (5,-5) it meets two edges, total 2, outside.
int16_t pointInPolygon(const int32_t* points, int32_t count, int32_t x, int32_t y) {
    const int32_t n = count / 2;
    int32_t whole = 0, halves = 0;
    for (int32_t j = 0; j + 1 < n; ++j) {
        const int32_t ax = points[2 * j], ay = points[2 * j + 1];
        const int32_t bx = points[2 * j + 2], by = points[2 * j + 3];
        if (!segmentsIntersect(x, y, x, kFarUp, ax, ay, bx, by)) continue;
        // A ray through a shared vertex meets both edges there. Counting each as a half makes the
        // vertex one crossing instead of two.
        if (x == ax || x == bx)
            ++halves;
        else
            ++whole;
    }
    const int32_t total = whole + halves / 2;
    return total > 0 && total % 2 == 1 ? 1 : 0;
}

int16_t intersectLinesAt(int32_t* x, int32_t* y, int32_t ax1, int32_t ay1, int32_t ax2, int32_t ay2, int32_t bx1,
                         int32_t by1, int32_t bx2, int32_t by2) {
    return intersectLines(x, y, pointAt(ax1, ay1), pointAt(ax2, ay2), pointAt(bx1, by1), pointAt(bx2, by2));
}

int16_t intersectSegments(int32_t* x, int32_t* y, int32_t ax1, int32_t ay1, int32_t ax2, int32_t ay2, int32_t bx1,
                          int32_t by1, int32_t bx2, int32_t by2) {
    // The check on the segments comes first, since intersectLinesAt alone also accepts a point
    // beyond their ends.
    if (!segmentsIntersect(ax1, ay1, ax2, ay2, bx1, by1, bx2, by2)) return 0;
    return intersectLinesAt(x, y, ax1, ay1, ax2, ay2, bx1, by1, bx2, by2);
}

namespace {

constexpr int64_t kNoEnd = int64_t{1} << 40; // beyond every drawing position

// floor and ceil of num / den.
int64_t floorDiv(__int128 num, __int128 den) {
    // Division truncates toward zero, so negative inexact quotients are lowered by one once the
    // divisor is positive: -7 / 2 gives -3 and becomes -4. The numerators are 128 bits wide
    // because a coordinate times a coordinate difference can reach 2^63, and two such products are
    // added.
    if (den < 0) {
        num = -num;
        den = -den;
    }
    __int128 q = num / den;
    if (num % den != 0 && num < 0) --q;
    return static_cast<int64_t>(q);
}
int64_t ceilDiv(__int128 num, __int128 den) { return -floorDiv(-num, den); }

// The pointInPolygon test of many points on one vertical or horizontal line
// at once. The ray of pointInPolygon (from the point up to y = kFarUp) meets
// an edge for the positions of one or two intervals along the line, found
// once per edge; a ray through an end x of the edge counts one half. The
// intervals that hold a position are counted by binary search, so that a
// polygon of many edges crossed many times costs no more than sorting.
class RayCounter {
public:
    RayCounter(const int32_t* points, int32_t count, bool vertical, int32_t level) {
        const int32_t n = count / 2;
        for (int32_t j = 0; j + 1 < n; ++j) {
            const int64_t ax = points[2 * j], ay = points[2 * j + 1];
            const int64_t bx = points[2 * j + 2], by = points[2 * j + 3];
            if (ax == bx && ay == by) {
                addPointEdge(ax, ay, vertical, level);
                continue;
            }
            if (vertical)
                addVerticalRay(ax, ay, bx, by, level);
            else
                addHorizontalRays(ax, ay, bx, by, level);
        }
        // Lows and highs are sorted apart from each other, which breaks up the pairs; holding
        // needs only their counts. Nothing may be added after this point.
        for (Intervals* set : {&whole_, &halves_}) {
            std::sort(set->lows.begin(), set->lows.end());
            std::sort(set->highs.begin(), set->highs.end());
        }
    }
    // Whether the point at `position` along the line (its y on a vertical
    // line, its x on a horizontal one) lies inside.
    bool isInside(int64_t position) const {
        const int64_t total = whole_.holding(position) + halves_.holding(position) / 2;
        return total > 0 && total % 2 == 1;
    }

private:
    struct Intervals {
        std::vector<int64_t> lows, highs;
        void add(int64_t lo, int64_t hi) {
            // Callers pass empty intervals freely, for instance when no whole position lies
            // between two bounds.
            if (lo > hi) return;
            lows.push_back(lo);
            highs.push_back(hi);
        }
        int64_t holding(int64_t p) const {
            // An interval that ends before p also started before p, so the starts up to p minus
            // the ends below p leave those holding p. With [1,4] and [3,9] and p = 5 that is 2 - 1
            // = 1.
            return (std::upper_bound(lows.begin(), lows.end(), p) - lows.begin()) -
                   (std::lower_bound(highs.begin(), highs.end(), p) - highs.begin());
        }
    };

    // An edge of no length meets a ray only at the ray's ends (the point
    // tested or its far end), counting one half.
    void addPointEdge(int64_t x, int64_t y, bool vertical, int64_t level) {
        if (vertical) {
            if (x != level) return;
            if (y == kFarUp)
                halves_.add(-kNoEnd, kNoEnd);
            else
                halves_.add(y, y);
            return;
        }
        if (y == level || y == kFarUp) halves_.add(x, x);
    }

    // All rays run along x = level; the ray of position p covers y from p
    // to kFarUp (either way round). The edge meets the line over [low, top].
    void addVerticalRay(int64_t ax, int64_t ay, int64_t bx, int64_t by, int64_t level) {
        if (level < std::min(ax, bx) || level > std::max(ax, bx)) return;
        int64_t low = std::min(ay, by), top = std::max(ay, by);
        if (ax != bx) {
            // num / (bx - ax) is the exact y of the edge at the line. Rounding low up and top down
            // keeps whole positions on the right side of it: for (0,0)-(10,5) at level 3, y is
            // 1.5, so low = 2 and top = 1, and rays from positions up to 1 meet the edge.
            const __int128 num = static_cast<__int128>(ay) * (bx - ax) + static_cast<__int128>(by - ay) * (level - ax);
            low = ceilDiv(num, bx - ax);
            top = floorDiv(num, bx - ax);
        }
        Intervals& set = level == ax || level == bx ? halves_ : whole_;
        // Rays starting at or below kFarUp meet the edge when they start no higher than its top.
        // Those starting above run downward and are handled next, from kFarUp + 1 on, so that no
        // position is counted twice.
        if (low <= kFarUp) set.add(-kNoEnd, std::min<int64_t>(top, kFarUp));
        if (top >= kFarUp) set.add(std::max<int64_t>(kFarUp + 1, low), kNoEnd);
    }

    // The ray of position p runs along x = p over y from level to kFarUp:
    // the edge counts for the x under its part within that band.
    void addHorizontalRays(int64_t ax, int64_t ay, int64_t bx, int64_t by, int64_t level) {
        const int64_t bandLow = std::min<int64_t>(level, kFarUp), bandHigh = std::max<int64_t>(level, kFarUp);
        const int64_t yLow = std::max(bandLow, std::min(ay, by));
        const int64_t yHigh = std::min(bandHigh, std::max(ay, by));
        if (yLow > yHigh) return;
        int64_t lo = std::min(ax, bx), hi = std::max(ax, bx);
        if (ay != by) {
            auto xAt = [&](int64_t y) {
                return static_cast<__int128>(ax) * (by - ay) + static_cast<__int128>(bx - ax) * (y - ay);
            };
            const __int128 n1 = xAt(yLow), n2 = xAt(yHigh);
            const __int128 den = by - ay;
            const bool flip = den < 0;
            // A negative divisor is made positive together with both numerators; otherwise the
            // smaller numerator would belong to the larger x.
            const __int128 m1 = flip ? -n1 : n1, m2 = flip ? -n2 : n2, d = flip ? -den : den;
            lo = ceilDiv(std::min(m1, m2), d);
            hi = floorDiv(std::max(m1, m2), d);
        }
        const int64_t left = std::min(ax, bx), right = std::max(ax, bx);
        // The end positions are left out here and counted as halves below, matching the x == ax ||
        // x == bx test of pointInPolygon. For (0,0)-(10,10) at level 5 the edge covers x 5 to 10:
        // whole for 5 to 9, half for 10.
        whole_.add(std::max(lo, left + 1), std::min(hi, right - 1));
        if (lo <= left && left <= hi) halves_.add(left, left);
        // A vertical edge has left == right and must add one half, not two.
        if (right != left && lo <= right && right <= hi) halves_.add(right, right);
    }

    Intervals whole_, halves_;
};

} // namespace

int16_t testPointsOnLine(const int32_t* points, int32_t count, int16_t vertical, int32_t level,
                         const int32_t* positions, int32_t n, int16_t* inside) {
    try {
        // Memory is needed only while the counter is built, so when 0 is returned no answer has
        // been written.
        const RayCounter rays(points, count, vertical != 0, level);
        for (int32_t i = 0; i < n; ++i) inside[i] = rays.isInside(positions[i]) ? 1 : 0;
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return 1;
}

int16_t drawLineInsidePolygon(Chart* chart, int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2, const int32_t* points,
                              int32_t count, int32_t z) {
    // A line that is not vertical is treated as horizontal at *y1; slanted lines are not handled.
    const bool vertical = *x1 == *x2;
    const int32_t n = count / 2;
    std::vector<int32_t> crossings;
    // Remembered last crossing, so that a vertex on the line counts once.
    int32_t lastX = kForgotten, lastY = kForgotten;
    auto onLine = [&](int32_t px, int32_t py) { return vertical ? px == *x1 : py == *y1; };
    try {
        crossings.reserve(100);
        for (int32_t j = 0; j + 1 < n; ++j) {
            const int32_t ax = points[2 * j], ay = points[2 * j + 1];
            const int32_t bx = points[2 * j + 2], by = points[2 * j + 3];
            if (!segmentsIntersect(*x1, *y1, *x2, *y2, ax, ay, bx, by)) {
                lastX = lastY = kForgotten;
                continue;
            }
            // The edge starts on the line. If the previous edge recorded a crossing, that was this
            // shared vertex and it is skipped; otherwise the vertex itself is recorded. The first
            // edge has no predecessor and takes the general path below.
            if (j > 0 && onLine(ax, ay)) {
                const int32_t previous = vertical ? lastX : lastY;
                if (previous == (vertical ? *x1 : *y1)) {
                    lastX = lastY = kForgotten;
                    continue;
                }
                crossings.push_back(vertical ? ay : ax);
                lastX = lastY = kForgotten;
                continue;
            }
            // In a closed polyline this end is the start of the first edge, so recording it here
            // could enter the same vertex twice.
            if (j + 2 == n && onLine(bx, by)) break;
            int32_t cx = 0, cy = 0;
            if (intersectLinesAt(&cx, &cy, *x1, *y1, *x2, *y2, ax, ay, bx, by)) {
                crossings.push_back(vertical ? cy : cx);
                lastX = cx;
                lastY = cy;
            }
        }
    } catch (const std::bad_alloc&) {
        chart->stateFlags |= chartstate::error;
        return -1;
    }
    if (crossings.empty()) return 0;
    std::sort(crossings.begin(), crossings.end());
    // The midpoint tests, all at once.
    std::vector<int32_t> middles;
    std::vector<int16_t> inside;
    try {
        // Inside or outside cannot change between neighbouring crossings, so one midpoint decides
        // for the whole gap. Crossings 10, 30, 50, 70 of a U shape give 20, 40, 60; 40 is outside,
        // so 10 to 30 and 50 to 70 are drawn. The sum is formed in 64 bits to avoid overflow.
        for (size_t i = 0; i + 1 < crossings.size(); ++i)
            middles.push_back(static_cast<int32_t>((int64_t{crossings[i]} + crossings[i + 1]) / 2));
        inside.resize(middles.size());
        if (!testPointsOnLine(points, count, vertical, vertical ? *x1 : *y1, middles.data(),
                              static_cast<int32_t>(middles.size()), inside.data()))
            throw std::bad_alloc();
    } catch (const std::bad_alloc&) {
        chart->stateFlags |= chartstate::error;
        return -1;
    }
    // Pieces run from crossing to crossing. The line's own ends are not cut points, so a line has
    // to reach across the polygon for its inner pieces to appear.
    for (size_t i = 0; i + 1 < crossings.size(); ++i) {
        const int32_t a = crossings[i], b = crossings[i + 1];
        if (!inside[i]) continue;
        if (vertical)
            emitLine(chart, *x1, a, z, *x1, b, z);
        else
            emitLine(chart, a, *y1, z, b, *y1, z);
    }
    return 1;
}

int32_t clampToRange(int32_t v, int32_t lo, int32_t hi) {
    if (v < lo) return lo;
    if (v > hi) return hi;
    return v;
}

int16_t emitQuadInBox(Chart* chart, const int32_t corners[12], const int32_t* clipBox) {
    bool any = false;
    // A quad that covers the box with its four corners outside is not emitted.
    for (int i = 0; i < 4; ++i) any = any || pointInClipBox(corners[3 * i], corners[3 * i + 1], clipBox);
    if (!any) return 0;
    int32_t clamped[12];
    for (int i = 0; i < 4; ++i) {
        // Corners are clamped one by one, which cuts a quad with axis-parallel sides exactly but
        // changes the slope of slanted sides. The depth is kept.
        clamped[3 * i] = clampToRange(corners[3 * i], left(clipBox), right(clipBox));
        clamped[3 * i + 1] = clampToRange(corners[3 * i + 1], bottom(clipBox), top(clipBox));
        clamped[3 * i + 2] = corners[3 * i + 2];
    }
    emitQuad(chart, clamped);
    return 1;
}

void pushPolygonPointTwice(Chart* chart, int32_t x, int32_t y, int32_t z, int16_t operation) {
    pushPolygonPoint(chart, x, y, z, operation);
    pushPolygonPoint(chart, x, y, z, operation);
}

int16_t appendMappedPoints(const Chart* chart, const double* x, const double* y, int32_t n, const ChartAxis* xAxis,
                           const ChartAxis* yAxis, int16_t backward, int32_t* out, int32_t* count) {
    int16_t outside = 0;
    for (int32_t i = 0; i < n; ++i) {
        // The inputs are read from index 1: with n = 3 the order is 1, 2, 3, or 3, 2, 1 backward.
        // *count grows by two per point, since it counts integers.
        const int32_t k = backward ? n - i : i + 1;
        const int32_t px = mapAxisValue(chart, x[k], xAxis);
        const int32_t py = mapAxisValue(chart, y[k], yAxis);
        if (px == kMaxDrawingCoord || py == kMaxDrawingCoord) continue;
        out[(*count)++] = px;
        out[(*count)++] = py;
        if (!pointInClipBox(px, py, xAxis->endPoints)) outside = 1;
    }
    return outside;
}
