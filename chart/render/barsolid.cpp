// The 3-D bar solid.
#include "chart/render/barsolid.h"

#include <algorithm>

#include "chart/layout/chartgeometry.h"
#include "chart/layout/elementregistry.h"
#include "chart/layout/emitstate.h"
#include "chart/layout/emitters.h"
#include "chart/layout/valuelist.h"
#include "chart/model/chart.h"
#include "chart/model/drawingcoord.h"
#include "chart/render/curvepolyline.h"
#include "framework/base/memory.h"

namespace {

constexpr int32_t kGridTopMargin = 18; // no grid line this close below the top

// Adds in 64 bits and clamps, so that a profile point near the edge of the drawing range cannot
// wrap around.
int32_t offsetBy(int32_t base, int32_t delta) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(int64_t{base} + delta, int64_t{kMinDrawingCoord}, int64_t{kMaxDrawingCoord}));
}

// A grid height in drawing units, truncated toward zero.
int32_t gridHeight(double position, double origin) {
    // Position 1.5 with origin 0.25 gives 17500. The range test is written negated so that a NaN
    // fails it too and becomes the minimum coordinate instead of reaching the cast.
    const double v = (position + origin) * 10000.0;
    if (!(v > -2147483600.0 && v < 2147483600.0)) return v > 0 ? kMaxDrawingCoord : kMinDrawingCoord;
    return static_cast<int32_t>(v);
}

// Pushes the points of one polygon at a time. A polygon that lost a point
// to a failed allocation (the error bit is set then) is dropped rather than
// stored with a corner missing; store answers -1 for it.
struct Solid {
    Chart* chart;
    int32_t x;
    int32_t z;
    // Mutable because the push methods are const; one failed point marks the whole polygon until
    // store clears the mark.
    mutable bool complete = true;
    void pushAt(int32_t px, int32_t y, int32_t pz) const {
        if (!pushPolygonPoint(chart, px, y, pz, 1)) complete = false;
    }
    // Profile points lie in the ground plane: their y is an offset in depth, while the height
    // comes separately.
    void push(const ChartPoint& p, int32_t y) const { pushAt(offsetBy(x, p.x), y, offsetBy(z, p.y)); }
    void pushApex(int32_t y) const { pushAt(x, y, z); }
    int32_t store() const {
        if (!complete) {
            // Discards the points already gathered, which would otherwise become the start of the
            // next polygon.
            chart->pointCount = 0;
            complete = true;
            return -1;
        }
        return pushPolygonPoint(chart, 0, 0, 0, 2);
    }
    void line(const ChartPoint& a, int32_t ya, const ChartPoint& b, int32_t yb) const {
        emitLine(chart, offsetBy(x, a.x), ya, offsetBy(z, a.y), offsetBy(x, b.x), yb, offsetBy(z, b.y));
    }
};

// The grid line at g across a slanted face: the cuts of its two edges from
// the bottom (p0, p1 at yBase) to the top (t0, t1 at yTop).
void emitSlantedGridLine(const Solid& s, const ChartPoint& p0, const ChartPoint& t0, const ChartPoint& p1,
                         const ChartPoint& t1, int32_t yBase, int32_t yTop, int32_t g) {
    int32_t ax = 0, ay = 0, az = 0, bx = 0, by = 0, bz = 0;
    const int16_t a = clipSegmentAtLevel(offsetBy(s.x, p0.x), yBase, offsetBy(s.z, p0.y), offsetBy(s.x, t0.x), yTop,
                                         offsetBy(s.z, t0.y), g, &ax, &ay, &az);
    const int16_t b = clipSegmentAtLevel(offsetBy(s.x, p1.x), yBase, offsetBy(s.z, p1.y), offsetBy(s.x, t1.x), yTop,
                                         offsetBy(s.z, t1.y), g, &bx, &by, &bz);
    // Draws only when both edges are cut at g; a line with one valid end would run to the zero
    // coordinates.
    if (a == 0 && b == 0) emitLine(s.chart, ax, ay, az, bx, by, bz);
}

// Owns the grid heights for the length of one solid.
struct GridHeights {
    int32_t* values = nullptr;
    int32_t count = 0;
    GridHeights() = default;
    // Copying is barred because two owners would free the same block.
    GridHeights(const GridHeights&) = delete;
    GridHeights& operator=(const GridHeights&) = delete;
    ~GridHeights() { freeMem(values); }
};

bool loadGridHeights(Chart* chart, const ChartAxis* axis, GridHeights* out) {
    const ValueList& grid = axis->tickSets[0].values;
    // An empty grid is a success with count 0. False is kept for a failed allocation, after which
    // emitBarSolid gives up the whole solid.
    if (grid.count <= 0) return true;
    out->values = static_cast<int32_t*>(allocMem(grid.count * static_cast<int32_t>(sizeof(int32_t))));
    if (!out->values) {
        chart->stateFlags |= chartstate::error;
        return false;
    }
    // Set only once the array exists, so count never promises heights that are not there.
    out->count = grid.count;
    for (int32_t i = 0; i < grid.count; ++i) out->values[i] = gridHeight(getValueListItem(&grid, i), axis->originY);
    return true;
}

void emitFlatCap(const Solid& s, std::span<const ChartPoint> profile, int32_t k, int32_t y, bool outlined,
                 uint16_t solidFill, bool backward) {
    setDrawFlags(s.chart, outlined ? 0x01 : 0x200);
    setDrawFlags(s.chart, solidFill);
    // Uses k + 1 points. The top cap runs backward and the bottom cap forward, which gives the two
    // opposite winding.
    for (int32_t i = 0; i <= k; ++i) s.push(profile[backward ? k - i : i], y);
    s.store();
    setDrawFlags(s.chart, 0x1000);
}

using RingEmitter = void (*)(Chart*, int32_t, std::span<const ChartPoint>, std::span<const ChartPoint>, int32_t,
                             int32_t, int32_t, int16_t);

// A cap of the hollow prism: the ring filled, its pattern drawn solid in
// the colour that solidFill (0x20 or 0x40) picks, and with outlines the two
// outlines again unfilled.
void emitRingCap(Chart* chart, RingEmitter ring, int32_t k, std::span<const ChartPoint> outer,
                 std::span<const ChartPoint> inner, int32_t x, int32_t z, int32_t y, bool outlined,
                 uint16_t solidFill) {
    setDrawFlags(chart, 0x208);
    setDrawFlags(chart, solidFill);
    // Filling needs the ring as one polygon with its hole; the second call asks for separate
    // polygons so that no outline is drawn along the seam between them.
    ring(chart, k, outer, inner, x, z, y, 0);
    if (outlined) {
        setDrawFlags(chart, 0x801);
        ring(chart, k, outer, inner, x, z, y, 1);
    }
    setDrawFlags(chart, 0x1000);
}

} // namespace

void emitTopRing(Chart* chart, int32_t k, std::span<const ChartPoint> outer, std::span<const ChartPoint> inner,
                 int32_t x, int32_t z, int32_t y, int16_t separate) {
    // k must be tested for a negative value first, since the cast to size_t would turn it into a
    // huge number. Both profiles must reach index k.
    if (k < 0 || outer.size() <= static_cast<size_t>(k) || inner.size() <= static_cast<size_t>(k)) return;
    const Solid s{chart, x, z, true};
    for (int32_t i = k; i >= 0; --i) s.push(outer[i], y);
    if (separate) {
        s.push(outer[k], y);
        s.store();
        for (int32_t i = k; i >= 0; --i) s.push(inner[i], y);
        s.push(inner[k], y);
    } else {
        // The inner profile runs against the outer one, which leaves the hole unfilled, and the
        // last point returns to the start. For k = 4 that is 5 + 5 + 1 = 11 points in one polygon.
        for (int32_t i = 0; i <= k; ++i) s.push(inner[i], y);
        s.push(outer[k], y);
    }
    s.store();
}

void emitBottomRing(Chart* chart, int32_t k, std::span<const ChartPoint> outer, std::span<const ChartPoint> inner,
                    int32_t x, int32_t z, int32_t y, int16_t separate) {
    if (k < 0 || outer.size() <= static_cast<size_t>(k) || inner.size() <= static_cast<size_t>(k)) return;
    const Solid s{chart, x, z, true};
    // The same construction as emitTopRing with both directions reversed, so the cap faces the
    // other way; it therefore starts and closes at index 0 instead of k.
    for (int32_t i = 0; i <= k; ++i) s.push(outer[i], y);
    if (separate) {
        s.push(outer[0], y);
        s.store();
        for (int32_t i = 0; i <= k; ++i) s.push(inner[i], y);
        s.push(inner[0], y);
    } else {
        for (int32_t i = k; i >= 0; --i) s.push(inner[i], y);
        s.push(outer[0], y);
    }
    s.store();
}

void emitBarSolid(Chart* chart, const ChartAxis* valueAxis, int32_t curveNumber, std::span<const ChartPoint> bottom,
                  std::span<const ChartPoint> inner, std::span<const ChartPoint> top, int32_t x, int32_t yBase,
                  int32_t z, int32_t height) {
    const int32_t n = wrapCurveNumber(curveNumber);
    const ChartCurve& curve = chart->slots[n];
    const int32_t k = curve.cornerCount;
    const int16_t shape = curve.sectionShape;
    // k facets need k + 1 points, because facet w uses points w and w + 1.
    const auto holds = [k](std::span<const ChartPoint> p) { return p.size() > static_cast<size_t>(k); };
    if (k <= 0 || !holds(bottom) || (shape == barsolid::hollowPrism && !holds(inner))) return;
    // A cone with a complete top profile is cut off flat; without one its facets meet in a single
    // point above (x, z).
    const bool frustum = shape == barsolid::cone && holds(top);
    const bool cone = shape == barsolid::cone && !frustum;

    int64_t base = yBase, h = height;
    // A negative height is turned into a positive one from the lower end: yBase 500 with height
    // -200 becomes 300 to 500. The 64-bit values make this hold for INT32_MIN as well.
    if (h < 0) {
        h = -h;
        base -= h;
    }
    yBase = static_cast<int32_t>(std::clamp<int64_t>(base, kMinDrawingCoord, kMaxDrawingCoord));
    const int32_t yTop = static_cast<int32_t>(std::min<int64_t>(int64_t{yBase} + h, kMaxDrawingCoord));

    const bool gridOver = (curve.options5 & 0x2000000) != 0 && valueAxis;
    GridHeights grid;
    // Stands before the first change to flags, attributes or element id, so giving up here leaves
    // the drawing state as it was.
    if (gridOver && !loadGridHeights(chart, valueAxis, &grid)) return;
    const bool gridLines = gridOver && valueAxis->tickSets[0].line.width > 0;

    const bool outlined = (curve.options5 & barsolid::outlinedFaces) != 0;
    // Facets are outlined only below 16 of them; a paired prism counts half its corners. With k =
    // 24 it has 12 and keeps its outlines, while a plain prism loses them. The caps follow
    // outlined alone.
    const int32_t facetsForOutline = shape == barsolid::pairedPrism ? k / 2 : k;
    setDrawFlags(chart, 0x208);
    setAttributes(chart, &curve.line2, &curve.fill2);
    if (outlined && facetsForOutline < 16) setDrawFlags(chart, 0x01);
    setElementId(chart, static_cast<int16_t>(n + 21), 0);

    const Solid s{chart, x, z, true};
    if (shape == barsolid::hollowPrism) {
        for (int32_t w = 0; w < k; ++w) {
            const ChartPoint& i0 = inner[w];
            const ChartPoint& i1 = inner[w + 1];
            // Starts at the far edge, opposite to the outer walls below, so that the inner walls
            // face into the hollow.
            s.push(i1, yBase);
            s.push(i1, yTop);
            s.push(i0, yTop);
            s.push(i0, yBase);
            s.push(i1, yBase);
            s.store();
        }
    }
    for (int32_t w = 0; w < k; ++w) {
        const ChartPoint& p0 = bottom[w];
        const ChartPoint& p1 = bottom[w + 1];
        s.push(p0, yBase);
        if (cone) {
            s.pushApex(yTop);
        } else if (frustum) {
            s.push(top[w], yTop);
            s.push(top[w + 1], yTop);
        } else {
            s.push(p0, yTop);
            s.push(p1, yTop);
        }
        s.push(p1, yBase);
        s.push(p0, yBase);
        // The face index is set as the segment value for the grid lines that follow and cleared to
        // 0 after them. A dropped face gives -1 and gets no grid lines.
        const int32_t face = s.store();
        setLineSegmentValue(chart, face);
        if (gridLines && face >= 0) {
            setAttributes(chart, &valueAxis->tickSets[0].line, &chart->plotFill);
            // Zero offsets put the point at x, z itself, the same place as pushApex.
            const ChartPoint apex{0, 0, 0, 0};
            for (int32_t i = 0; i < grid.count; ++i) {
                const int32_t g = grid.values[i];
                // A line at the base is kept, one near the top is not: for 0 to 1000, height 981
                // is drawn and 982 is skipped.
                if (g < yBase || int64_t{g} >= int64_t{yTop} - kGridTopMargin) continue;
                // On upright faces the line has the same ends at each height. At yBase this also
                // holds for slanted faces, so no cut is computed there.
                if ((!cone && !frustum) || g == yBase)
                    s.line(p0, g, p1, g);
                else
                    emitSlantedGridLine(s, p0, frustum ? top[w] : apex, p1, frustum ? top[w + 1] : apex, yBase, yTop,
                                        g);
            }
            setLineSegmentValue(chart, 0);
        }
        // The grid lines changed the attributes; the next facet needs the curve's own again.
        setAttributes(chart, &curve.line2, &curve.fill2);
    }
    setLineSegmentValue(chart, 0);

    // A cone ending in a point is in neither group and gets no caps, not even the bottom one.
    const bool flatCaps = shape == barsolid::prism || shape == barsolid::pairedPrism || frustum;
    if (flatCaps) {
        emitFlatCap(s, frustum ? top : bottom, k, yTop, outlined, 0x40, true);
    } else if (shape == barsolid::hollowPrism) {
        emitRingCap(chart, emitTopRing, k, bottom, inner, x, z, yTop, outlined, 0x40);
    }
    if (curve.options & barsolid::bottomCapVisible) {
        if (flatCaps) {
            // Takes the bottom profile even for a cut-off cone, whose top cap uses the other one.
            emitFlatCap(s, bottom, k, yBase, outlined, 0x20, false);
        } else if (shape == barsolid::hollowPrism) {
            emitRingCap(chart, emitBottomRing, k, bottom, inner, x, z, yBase, outlined, 0x20);
        }
    }
    setAttributes(chart, &curve.line2, &curve.fill2);
    setDrawFlags(chart, 0x08);
}
