// Point-in-polygon by the even-odd rule and clipping of a polygon against an
// axis-parallel line.
#include <algorithm>

#include "framework/base/numfunc.h"
#include "graphics/geometry.h"

namespace {

// Crossings past this many are not recorded, which keeps writes inside the array on the stack.
constexpr int kMaxCrossings = 512;

// Null types mean one figure, so no index starts another.
bool startsFigure(const uint8_t* types, int32_t i) { return types && (types[i] & kPointNewFigure); }

} // namespace

// Collects where the edges meet the horizontal line through y, sorts those x values and takes them
// in pairs: x is inside when it lies within a pair, ends included. A point equal to a vertex is
// answered first, whatever the crossings would say.
int16_t isPointInPolygon(int32_t x, int32_t y, const Point* points, const uint8_t* types, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        if (points[i].x == x && points[i].y == y) return 1;

    int32_t crossings[kMaxCrossings];
    int n = 0;
    auto add = [&](int32_t cx) {
        if (n < kMaxCrossings) crossings[n++] = cx;
    };
    int32_t figureStart = 0;
    for (int32_t i = 0; i < count; ++i) {
        int32_t next = i + 1;
        int32_t nextFigure = -1;
        // The last point of a figure is joined to its first one, so a figure need not repeat its
        // start.
        if (next >= count || startsFigure(types, next)) {
            nextFigure = next;
            next = figureStart;
        }
        const Point p0 = points[i], p1 = points[next];
        if (p0.y == p1.y) {
            if (p0.y == y) {
                add(p0.x);
                add(p1.x);
            }
        } else {
            // A point level with y counts as above, so a vertex the outline passes through gives
            // one crossing, not two. For (0,0), (10,10), (0,20) at y = 10 only the second edge
            // crosses at x = 10. The 64-bit difference cannot overflow.
            const bool above0 = int64_t{y} - p0.y >= 0;
            const bool above1 = int64_t{y} - p1.y >= 0;
            if (above0 != above1) {
                const double cx = p0.x + (static_cast<double>(p1.x) - p0.x) * (static_cast<double>(y) - p0.y) /
                                             (static_cast<double>(p1.y) - p0.y);
                add(roundToInt(cx));
            }
        }
        if (nextFigure >= 0) figureStart = nextFigure;
    }
    if (n < 2) return 0;
    std::sort(crossings, crossings + n);
    for (int k = 0; k + 1 < n; k += 2)
        if (x >= crossings[k] && x <= crossings[k + 1]) return 1;
    return 0;
}

// Walks the edges of one outline that must repeat its first point at the end. An edge that enters
// the kept side adds two points, so out may need more room than count. Keeping x >= 4 of the
// square (0,0), (10,0), (10,10), (0,10), (0,0) gives (4,0), (10,0), (10,10), (4,10), (4,0).
void clipPolygonToLine(const Point* points, int32_t count, Point* out, int32_t* outCount, int32_t coordinate,
                       int16_t keepUpper, int16_t verticalAxis) {
    auto along = [&](const Point& p) -> int64_t { return verticalAxis ? p.y : p.x; };
    auto across = [&](const Point& p) -> int64_t { return verticalAxis ? p.x : p.y; };
    auto kept = [&](const Point& p) { return keepUpper ? along(p) >= coordinate : along(p) <= coordinate; };
    int32_t n = 0;
    for (int32_t i = 0; i + 1 < count; ++i) {
        const Point p0 = points[i], p1 = points[i + 1];
        const bool k0 = kept(p0), k1 = kept(p1);
        if (k0 && k1) {
            if (n == 0) out[n++] = p0;
            out[n++] = p1;
            continue;
        }
        if (!k0 && !k1) continue;
        // Later edges find p0 already written as the end of the edge before.
        if (k0 && n == 0) out[n++] = p0;
        const int64_t d0 = coordinate - along(p0);
        // Never zero here, as exactly one end is kept.
        const int64_t extentAlong = along(p1) - along(p0);
        const int64_t extentAcross = across(p1) - across(p0);
        const int32_t other =
            static_cast<int32_t>(across(p0) + roundToInt(static_cast<double>(extentAcross) * d0 / extentAlong));
        out[n++] = verticalAxis ? Point{other, coordinate} : Point{coordinate, other};
        if (!k0) out[n++] = p1;
    }
    // Closes the result again; an outline wholly outside gives a count of 0.
    if (n > 0 && !(out[n - 1] == out[0])) out[n++] = out[0];
    *outCount = n;
}
