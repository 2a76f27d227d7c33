// Area polygons, strips and quadrilaterals of filled areas.
#include "chart/render/areapolygon.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "chart/layout/barshapes.h"
#include "chart/layout/curvecount.h"
#include "chart/layout/elementregistry.h"
#include "chart/layout/emitstate.h"
#include "chart/layout/emitters.h"
#include "chart/layout/valuemapping.h"
#include "chart/layout/viewprojection.h"
#include "chart/model/chart.h"
#include "chart/model/datastore.h"
#include "chart/model/drawingcoord.h"
#include "chart/render/clipping.h"
#include "chart/render/ownedblock.h"
#include "framework/base/alert.h"
#include "framework/base/missingvalue.h"
#include "framework/base/validvalue.h"
#include "resources/stringids.h"

namespace {

namespace ao = areaoption;

constexpr int32_t kNoPrevious = 6000000; // a previous y below it: there is a previous point
constexpr int kDepthExtentField = 1;     // ChartCurve::shapeValues
constexpr uint32_t kDepthChart = 0x01;   // Chart::kindFlags
constexpr uint32_t kTurnedLayout = 0x8000;
constexpr uint32_t kAreaSamples = 0x0810; // legendSymbolWord: area and fill samples
constexpr int32_t kGridOverhang = 10;
constexpr uint16_t kGridOn = 0x01; // AxisTickSet::flags

void setError(Chart* chart) { chart->stateFlags |= chartstate::error; }

ChartCurve* slotOf(Chart* chart, int32_t curveNumber) { return &chart->slots[wrapCurveNumber(curveNumber)]; }

// Maps without the plot test; false for a missing value.
bool mapPoint(Chart* chart, double x, double y, const ChartAxis* xAxis, const ChartAxis* yAxis, Point* out) {
    if (!isValidValue(x) || !isValidValue(y)) return false;
    return mapPointToDrawing(chart, x, y, &out->x, &out->y, xAxis, yAxis, 0) != 0;
}

bool inBox(const Point& p, const int32_t* box) { return pointInClipBox(p.x, p.y, box) != 0; }

// The inverse slope of a segment in thousandths; horizontal 1000000.
int64_t slopeKey(const Point& a, const Point& b) {
    const int64_t dy = static_cast<int64_t>(b.y) - a.y;
    if (dy == 0) return 1000000;
    // From (0, 0) to (50, 100) this gives 500, and a vertical segment gives 0. Rounding to
    // thousandths lets segments that differ only by the rounding of their end points count as one
    // direction.
    return std::llround(static_cast<double>(static_cast<int64_t>(b.x) - a.x) / static_cast<double>(dy) * 1000.0);
}

// Keeps the first point and, from each kept point, the end of the run of
// following segments that continue it (both horizontal, or without steps
// the same inverse slope); the junction of the two runs is always kept.
int32_t mergeCollinear(Point* pts, int32_t n, int32_t junction, bool steps) {
    if (n < 3) return n;
    // The kept points are written over the input. That works because out grows by one for each
    // kept point while q grows by at least one, so no point is overwritten before it has been
    // read.
    int32_t out = 1;
    int32_t p = 0;
    while (p < n - 1) {
        int32_t q = p + 1;
        const int64_t key = slopeKey(pts[p], pts[q]);
        const bool horizontal = pts[p].y == pts[q].y;
        // Stopping at the junction keeps the corner where the first run ends even if the second
        // goes on in the same direction. With (0,0), (10,10), (20,20), (30,0) and no junction in
        // between, the second point is dropped and three remain.
        while (q != junction && q + 1 < n) {
            const bool next = steps ? horizontal && pts[q].y == pts[q + 1].y : slopeKey(pts[q], pts[q + 1]) == key;
            if (!next) break;
            ++q;
        }
        pts[out++] = pts[q];
        p = q;
    }
    return out;
}

// The grid lines of the axis's ticks over the area, cut to its inside.
void drawGridOverArea(Chart* chart, const ChartCurve* curve, const ChartAxis* xAxis, const ChartAxis* yAxis,
                      const Point* pts, int32_t count, int32_t z) {
    const bool vertical = (curve->options5 & ao::verticalGrid) && (xAxis->tickSets[0].flags & kGridOn);
    const bool horizontal = (curve->options5 & ao::horizontalGrid) && (yAxis->tickSets[0].flags & kGridOn);
    if (!vertical && !horizontal) return;
    OwnedBlock<int32_t> flat;
    if (!flat.allocate(2 * count)) {
        setError(chart);
        return;
    }
    for (int32_t i = 0; i < count; ++i) flat[2 * i] = pts[i].x, flat[2 * i + 1] = pts[i].y;
    const bool turned = (chart->stateFlags & kTurnedLayout) != 0;
    auto drawAt = [&](const ChartAxis* axis, bool alongX) {
        const AxisTickSet& ticks = axis->tickSets[0];
        setAttributeRecord(chart, &ticks.line);
        for (int32_t t = 0; t < ticks.values.count && ticks.values.values; ++t) {
            const double tick = ticks.values.values[t];
            int32_t x1, y1, x2, y2;
            if (alongX) {
                // Ticks are distances from the axis origin, and a turned layout measures them from
                // the far end. With origin 2, length 10 and tick 3 the line stands at 5, or at 9
                // when turned; times 10000 that is 50000 or 90000 drawing units.
                const double cm = turned ? xAxis->originX + xAxis->length - tick : tick + xAxis->originX;
                x1 = x2 = static_cast<int32_t>(std::lround(cm * 10000.0));
                // The line starts and ends a little beyond the axis, so that its own ends do not
                // fall on an outline that reaches the edge of the plot.
                y1 = static_cast<int32_t>(std::lround(yAxis->originY * 10000.0)) - kGridOverhang;
                y2 = static_cast<int32_t>(std::lround((yAxis->originY + yAxis->length) * 10000.0)) + kGridOverhang;
            } else {
                y1 = y2 = static_cast<int32_t>(std::lround((tick + yAxis->originY) * 10000.0));
                x1 = static_cast<int32_t>(std::lround(xAxis->originX * 10000.0)) - kGridOverhang;
                x2 = static_cast<int32_t>(std::lround((xAxis->originX + xAxis->length) * 10000.0)) + kGridOverhang;
            }
            // A negative result ends the lines of this axis only; the other axis is still tried.
            if (drawLineInsidePolygon(chart, &x1, &y1, &x2, &y2, flat.get(), 2 * count, z) < 0) return;
        }
    };
    // Drawing the grid must not change the segment value that later output of the chart carries,
    // so it is put back afterwards.
    const int32_t keptSegment = chart->lineSegmentValue;
    if (vertical) drawAt(xAxis, true);
    if (horizontal) drawAt(yAxis, false);
    chart->lineSegmentValue = keptSegment;
}

// Pushes the points with code 1 and closes the polygon with a single code 2. Walking from the last
// point to the first turns the face the other way without copying the points.
void emitFace(Chart* chart, const Point* pts, int32_t count, int32_t z, bool reversed) {
    for (int32_t i = 0; i < count; ++i) {
        const Point& p = pts[reversed ? count - 1 - i : i];
        pushPolygonPoint(chart, p.x, p.y, z, 1);
    }
    pushPolygonPoint(chart, 0, 0, 0, 2);
}

// Whether the outline runs counter-clockwise on the page (y upward): twice
// its signed area is positive.
bool runsCounterClockwise(const Point* pts, int32_t count) {
    double twiceArea = 0;
    // For (0,0), (10,0), (10,10) the sum is 100, so the outline is counter-clockwise. The modulo
    // supplies the closing edge; where the last point already repeats the first, that edge adds 0.
    for (int32_t i = 0; i < count; ++i) {
        const Point& p = pts[i];
        const Point& q = pts[(i + 1) % count];
        twiceArea += static_cast<double>(p.x) * q.y - static_cast<double>(q.x) * p.y;
    }
    return twiceArea > 0;
}

// The wall of the edge from a to b along the depth, its corners turning
// counter-clockwise as seen from outside the solid whose front face turns
// counter-clockwise (a wall faces the eye exactly when it can be seen, and
// the view drops the faces turned away).
void emitWall(Chart* chart, const Point& a, const Point& b, int32_t z, int32_t depth, int16_t outline) {
    const int32_t corners[12] = {a.x, a.y, z, a.x, a.y, z - depth, b.x, b.y, z - depth, b.x, b.y, z};
    const bool verticalEdge = a.x == b.x;
    // A wall on a vertical edge is outlined as a whole. On other edges only the back edge is
    // drawn, as a line of its own, so the many short walls along a curve do not each show their
    // depth edges.
    setDrawFlags(chart, outline && verticalEdge ? uint16_t{0x0001} : uint16_t{0x0200});
    const int32_t index = emitQuad(chart, corners);
    if (outline && index > 0) {
        // The line carries the index of its wall while it is emitted; the value goes back to 0 so
        // that later lines are not tied to this wall.
        setLineSegmentValue(chart, index);
        emitLine(chart, a.x, a.y, z - depth, b.x, b.y, z - depth);
        setLineSegmentValue(chart, 0);
    }
}

} // namespace

// Emits a flat face, or with threeD and a depth other than 0 a solid in painting order: back face,
// walls, front face. The walls join consecutive points only, so the outline has a wall on its
// closing edge only if the last point repeats the first.
int16_t emitAreaPolygon(Chart* chart, const int32_t* clipBox, int16_t threeD, int16_t outline, int16_t stacked,
                        const Point* points, int32_t count, int32_t z, int32_t depth) {
    if (threeD && depth != 0) {
        ViewProjection view{};
        setupViewProjection(chart, &view);
        // The faces as a solid's: the front counter-clockwise, the back
        // turned the other way, the walls outward.
        const bool forward = runsCounterClockwise(points, count);
        setDrawFlags(chart, outline ? uint16_t{0x0001} : uint16_t{0x0200});
        emitFace(chart, points, count, z - depth, forward);
        setDrawFlags(chart, 0x0200);
        // The walls from the last edge back until the painter's order turns,
        // then from the first edge forward up to there.
        const int32_t edges = count - 1;
        // In a stacked area an edge that runs towards smaller x gets no wall: one from x 500 to
        // 300 is skipped, one from 300 to 500 is kept.
        auto wanted = [&](int32_t e) { return !(stacked && points[e + 1].x < points[e].x); };
        auto emitWallOfEdge = [&](int32_t e) {
            // The ends are swapped for a clockwise outline, because emitWall expects its edge in
            // counter-clockwise direction.
            if (forward)
                emitWall(chart, points[e], points[e + 1], z, depth, outline);
            else
                emitWall(chart, points[e + 1], points[e], z, depth, outline);
        };
        // The edge at which the order turns is left to the second loop, where it comes last. With
        // six edges and the turn at edge 2 the walls come as 5, 4, 3, 0, 1, 2; if the order never
        // turns, turn stays -1 and the second loop emits nothing.
        int32_t turn = -1;
        for (int32_t e = edges - 1; e >= 0; --e) {
            if (hasDrawingOrderTurned(chart, &view, clipBox, points[e].x, 0, depth, 0)) {
                turn = e;
                break;
            }
            if (wanted(e)) emitWallOfEdge(e);
        }
        for (int32_t e = 0; e <= turn; ++e)
            if (wanted(e)) emitWallOfEdge(e);
        setDrawFlags(chart, outline ? uint16_t{0x0001} : uint16_t{0x0200});
        emitFace(chart, points, count, z, !forward);
        return 1;
    }
    setDrawFlags(chart, outline ? uint16_t{0x0001} : uint16_t{0x0200});
    emitFace(chart, points, count, z, false);
    return 1;
}

// Joins the first run, taken forward, and the second, taken backward, into one outline, then
// merges, closes, clips and emits it. Returns 0 when memory or clipping failed, with *emitted set
// as well, so test the result first. A result of 1 with *emitted 0 means that the point count was
// outside the limits for one polygon, and the caller may draw the area in pieces.
int16_t buildAreaPolygon(Chart* chart, ChartCurve* curve, const ChartAxis* yAxis, const ChartAxis* xAxis, int32_t n1,
                         const double* x1, const double* y1, int32_t n2, const double* x2, const double* y2, int32_t z,
                         int32_t depth, int16_t threeD, int16_t* emitted, int16_t includeFirst) {
    *emitted = 0;
    const bool outline = (curve->options5 & ao::outlines) != 0;
    if (outline) setDrawFlags(chart, 0x0001);
    const bool steps = (curve->options & ao::steps) != 0;
    const bool centred = (curve->options & ao::centred) != 0;
    if (!includeFirst) n1 = 0;
    // Steps add at most one corner for each point, and centred steps one end point for each run;
    // the 8 spare places also hold the closing point. Two runs of 100 points with steps get 408.
    // The sum is 64 bits wide so that the limit below is tested before narrowing.
    const int64_t room = (static_cast<int64_t>(std::max(n1, 0)) + std::max(n2, 0)) * (steps ? 2 : 1) + 8;
    OwnedBlock<Point> pts;
    if (room > 0x0FFFFFFF || !pts.allocate(static_cast<int32_t>(room))) {
        setError(chart);
        *emitted = 1;
        return 0;
    }
    const int32_t* box = yAxis->endPoints;
    int32_t n = 0;
    bool outside = false;
    int32_t junction = -1;
    auto appendRun = [&](int32_t count, const double* xs, const double* ys, bool backward) {
        int32_t previousY = kNoPrevious, previousX = 0, beforeX = 0;
        bool any = false;
        for (int32_t k = 1; k <= count; ++k) {
            // The arrays count from 1, so a backward run of 5 visits 5, 4, 3, 2, 1. Points with a
            // missing value are passed over and their neighbours joined directly.
            const int32_t i = backward ? count - k + 1 : k;
            if (!isValidValue(ys[i]) || !isValidValue(xs[i])) continue;
            // A centred step spans half a unit to each side of its x, so each run starts half a
            // unit early in its own direction. Forward, x values 1, 2, 3 start their steps at 0.5,
            // 1.5 and 2.5.
            const double x = xs[i] + (centred ? (backward ? 0.5 : -0.5) : 0.0);
            Point p{};
            if (!mapPoint(chart, x, ys[i], xAxis, yAxis, &p)) continue;
            outside = outside || !inBox(p, box);
            // The first point of a run has no corner before it. The corner needs no box test of
            // its own, as it takes its x and y from two points that were both tested.
            if (steps && previousY < kNoPrevious) {
                // Both directions must trace the same staircase. Between (1, 5) and (2, 8) the
                // forward run turns at (2, 5); the backward run, coming from (2, 8), turns at (2,
                // 5) too because it takes the old x and the new y.
                const bool newX = !backward || centred;
                pts[n++] = newX ? Point{p.x, previousY} : Point{previousX, p.y};
            }
            pts[n++] = p;
            beforeX = any ? previousX : p.x;
            previousX = p.x;
            previousY = p.y;
            any = true;
        }
        if (any && steps && centred) {
            // The last centred step has no following point to end it, so it repeats the last
            // spacing: after x 200 and 300 it ends at 400. A run with a single point gets a step
            // of no width.
            const Point end{2 * previousX - beforeX, previousY};
            outside = outside || !inBox(end, box);
            pts[n++] = end;
        }
    };
    if (includeFirst) {
        appendRun(n1, x1, y1, false);
        // This is the last point of the first run, or -1 if that run gave none, which no index in
        // the merge can match.
        junction = n - 1;
    }
    appendRun(n2, x2, y2, true);
    // On an axis that does not ascend, rising x values map the other way across the page, so the
    // order of the points is turned round. The junction moves with its point: of 10 points, index
    // 4 becomes 5.
    if (!(xAxis->minimum < xAxis->maximum)) {
        std::reverse(pts.get(), pts.get() + n);
        if (junction >= 0) junction = n - 1 - junction;
    }
    n = mergeCollinear(pts.get(), n, junction, steps);
    // The outline is closed only after merging, so the repeated point cannot be taken into a run
    // of segments. Without the first run it stays open.
    if (includeFirst && n > 0) pts[n++] = pts[0];
    const Point* shape = pts.get();
    int32_t count = n;
    Point* clipped = nullptr;
    // Clipping is needed only if some point fell outside the box. Its result is a separate block
    // that is released below, and shape points to whichever outline is to be drawn.
    if (outside && n > 0) {
        if (!clipPolygonToBox(chart, pts.get(), n, &clipped, &count, box)) {
            setError(chart);
            *emitted = 1;
            return 0;
        }
        shape = clipped;
    }
    if (count >= kMinAreaPolygonPoints && count <= kMaxAreaPolygonPoints) {
        emitAreaPolygon(chart, box, threeD, outline ? 1 : 0, (curve->options & 0x08) ? 1 : 0, shape, count, z, depth);
        *emitted = 1;
        // The grid comes after the area so that it lies over the fill, and it is cut to the same
        // clipped outline that was emitted.
        if (includeFirst) drawGridOverArea(chart, curve, xAxis, yAxis, shape, count, z);
    }
    freeMem(clipped);
    setDrawFlags(chart, 0x0200);
    return 1;
}

int32_t emitStripSide(Chart* chart, int32_t x1, int32_t y1, int32_t z, int32_t x2, int32_t y2, int32_t dz,
                      int16_t outline, const int32_t* clipBox) {
    const uint16_t kept = chart->drawFlags;
    // Only the lower end is lifted to the bottom of the box; the upper end is used as the caller
    // gives it.
    y1 = std::max(y1, clipBox[kClipBottom]);
    const int32_t corners[12] = {x1, y1, z, x1, y1, z + dz, x2, y2, z + dz, x2, y2, z};
    setDrawFlags(chart, 0x0200);
    setDrawFlags(chart, outline ? uint16_t{0x0001} : uint16_t{0x0200});
    const int32_t result = emitQuad(chart, corners);
    chart->drawFlags = kept;
    return result;
}

// Emits the strip under one segment, its top face first in a depth chart and then the front.
// Returns the index of the front face, or 0 when the strip has no height at either end or no front
// was emitted.
int32_t emitAreaStrip(Chart* chart, int32_t x1, int32_t y1, int32_t lower1, int32_t z, int32_t x2, int32_t y2,
                      int32_t lower2, int32_t dz, int16_t depthChart, int16_t outline, const int32_t* clipBox) {
    if (y1 == lower1 && y2 == lower2) return 0;
    // A lower edge above the curve is brought down to it, so the strip never turns over: with y1
    // 500 and lower1 700 that end closes to a point at 500.
    lower1 = std::min(lower1, y1);
    lower2 = std::min(lower2, y2);
    const int32_t bottom = clipBox[kClipBottom];
    if (depthChart && dz != 0) {
        const int32_t top[12] = {x1, y1, z, x2, y2, z, x2, y2, z + dz, x1, y1, z + dz};
        emitClippedQuad(chart, top, bottom, outline);
    }
    const int32_t front[12] = {x1, y1, z, x1, lower1, z, x2, lower2, z, x2, y2, z};
    const int32_t index = emitClippedQuad(chart, front, bottom, outline);
    if (outline) {
        emitLineAboveLevel(chart, x1, y1, z, x2, y2, z, bottom);
        emitLineAboveLevel(chart, x1, lower1, z, x2, lower2, z, bottom);
    }
    return index > 0 ? index : 0;
}

// Draws the area one segment at a time, dropping a segment with a missing end and so leaving a gap
// there. The arrays count from 1 and must reach n. Returns 1 if at least one strip was drawn.
int16_t drawAreaStrips(Chart* chart, const ChartCurve* curve, const ChartAxis* xAxis, const ChartAxis* yAxis,
                       const double* x, const double* y, const double* lower, int32_t n, int32_t z, int32_t depth) {
    const int32_t* box = yAxis->endPoints;
    const bool outline = (curve->options5 & ao::outlines) != 0;
    const bool depthChart = (chart->kindFlags & kDepthChart) != 0;
    bool drawn = false;
    Point first{}, last{};
    int32_t firstLower = box[kClipBottom], lastLower = box[kClipBottom];
    for (int32_t i = 1; i < n; ++i) {
        Point a{}, b{};
        if (!mapPoint(chart, x[i], y[i], xAxis, yAxis, &a) || !mapPoint(chart, x[i + 1], y[i + 1], xAxis, yAxis, &b))
            continue;
        // Strips that reach past the left or right side are left out whole rather than cut. The
        // break relies on x running to the right across the page, since nothing after the first
        // strip past the right side is looked at.
        if (std::min(a.x, b.x) < box[kClipLeft]) continue;
        if (std::max(a.x, b.x) > box[kClipRight]) break;
        // Without a lower curve, or where its value is missing, the strip reaches down to the
        // bottom of the box.
        int32_t la = box[kClipBottom], lb = box[kClipBottom];
        if (lower) {
            Point p{};
            if (mapPoint(chart, x[i], lower[i], xAxis, yAxis, &p)) la = std::max(p.y, box[kClipBottom]);
            if (mapPoint(chart, x[i + 1], lower[i + 1], xAxis, yAxis, &p)) lb = std::max(p.y, box[kClipBottom]);
        }
        if (a.y <= box[kClipBottom] && b.y <= box[kClipBottom]) continue;
        // The outer ends are those of the first and last strips actually drawn, not of the data;
        // the end lines and side faces below use them.
        if (!drawn) first = a, firstLower = la;
        last = b, lastLower = lb;
        // The depth is negated because the strip adds dz to z, while the solid polygon subtracts
        // its depth.
        emitAreaStrip(chart, a.x, a.y, la, z, b.x, b.y, lb, -depth, depthChart ? 1 : 0, outline ? 1 : 0, box);
        if (outline && !depthChart) {
            // This must come before drawn is set, as the left end line belongs to the first strip
            // alone.
            if (!drawn) emitLineAboveLevel(chart, a.x, la, z, a.x, a.y, z, box[kClipBottom]);
        }
        drawn = true;
    }
    if (drawn && outline && !depthChart)
        emitLineAboveLevel(chart, last.x, lastLower, z, last.x, last.y, z, box[kClipBottom]);
    // Side faces only where the area has depth: a flat area has none to show.
    if (drawn && depth != 0) {
        emitStripSide(chart, first.x, firstLower, z, first.x, first.y, -depth, outline ? 1 : 0, box);
        emitStripSide(chart, last.x, lastLower, z, last.x, last.y, -depth, outline ? 1 : 0, box);
    }
    return drawn ? 1 : 0;
}

int16_t drawCurveArea(Chart* chart, const ChartAxis* xAxis, const ChartAxis* yAxis, int32_t curveNumber,
                      const double* x, const double* y, const double* lower, int32_t n, int32_t z) {
    ChartCurve* curve = slotOf(chart, curveNumber);
    if (n < 2) {
        // Told once a computation, of the first curve found lacking, and not
        // again when the same command lays the chart out once more.
        if (!chart->quietReports && !chart->fewPointsReported)
            showMessage(ids::analysis::tooFewPoints, 1, tableColumnOf(chart->dataStore, curve->yColumn), 2);
        // The flag is set even while quietReports holds the message back.
        chart->fewPointsReported = true;
        return 0;
    }
    if ((curve->options & ao::ribbon) == ao::ribbon)
        return drawAreaToAxis(chart, curveNumber, n, yAxis, xAxis, x, y, z);
    // The lower curve goes in as the first run and the curve itself as the second, both over the
    // same x values.
    return drawAreaBetween(chart, curveNumber, yAxis, xAxis, n, x, lower, n, x, y, z);
}

int16_t drawAreaToAxis(Chart* chart, int32_t curveNumber, int32_t n, const ChartAxis* yAxis, const ChartAxis* xAxis,
                       const double* x, const double* y, int32_t z) {
    ChartCurve* curve = slotOf(chart, curveNumber);
    setPrimitiveLevel(chart, 255);
    setDrawFlags(chart, 0x0008);
    setAttributes(chart, &curve->line2, &curve->fill2);
    curve->legendSymbolWord |= kAreaSamples;
    setDrawFlags(chart, 0x0200 | 0x0008);
    const int32_t depth = toDrawingCoord(chart, curve->shapeValues[kDepthExtentField]);
    const int16_t threeD = (curve->options & ao::ribbon) == ao::ribbon ? 1 : 0;
    if (n < kStripPointLimit) {
        OwnedBlock<double> floor;
        // One element more than the points, because element 0 holds the count and the values start
        // at 1.
        if (!floor.allocate(n + 1)) {
            setError(chart);
            return 0;
        }
        // The floor only under the points drawn: under an empty value at
        // either end it drew the area out beyond the curve's last point.
        floor[0] = n;
        for (int32_t i = 1; i <= n; ++i) floor[i] = isValidValue(y[i]) ? yAxis->minimum : kMissingValue;
        int16_t emitted = 0;
        setDrawFlags(chart, 0x0200);
        // The floor runs forward and the curve backward, so together they enclose the area down to
        // the axis minimum. A 0 here is a failure and not a reason to try strips.
        if (!buildAreaPolygon(chart, curve, yAxis, xAxis, n, x, floor.get(), n, x, y, z, depth, threeD, &emitted, 1))
            return 0;
        if (emitted) return 1;
        // A polygon too large (or too small) to emit is drawn as strips.
    }
    return drawAreaStrips(chart, curve, xAxis, yAxis, x, y, nullptr, n, z, threeD ? depth : 0);
}

namespace {

// The quadrilateral fallback of the area between two long sequences.
struct QuadWalk {
    Chart* chart;
    const int32_t* box;
    bool outline;
};

bool isDegenerate(const Point* pts, int32_t n) {
    int32_t minX = pts[0].x, maxX = pts[0].x, minY = pts[0].y, maxY = pts[0].y;
    for (int32_t i = 1; i < n; ++i) {
        minX = std::min(minX, pts[i].x), maxX = std::max(maxX, pts[i].x);
        minY = std::min(minY, pts[i].y), maxY = std::max(maxY, pts[i].y);
    }
    // Both extents must be within 2 units for a piece to be dropped; a sliver 2 wide and 500 high
    // is still drawn.
    return static_cast<int64_t>(maxX) - minX <= 2 && static_cast<int64_t>(maxY) - minY <= 2;
}

// Starts the closed ring at its rightmost corner, the lowest of several.
void rotateToRightmost(Point* pts, int32_t n) {
    const int32_t ring = n - 1; // the last point repeats the first
    if (ring < 2) return;
    int32_t best = 0;
    for (int32_t i = 1; i < ring; ++i)
        if (pts[i].x > pts[best].x || (pts[i].x == pts[best].x && pts[i].y < pts[best].y)) best = i;
    // Only the distinct corners are rotated; the repeated point is left out and then written again
    // from the new start, which keeps the ring closed.
    std::rotate(pts, pts + best, pts + ring);
    pts[ring] = pts[0];
}

// The part of an edge inside the box, unless it lies on the box's border.
void emitEdgeInside(Chart* chart, Point a, Point b, const int32_t* box) {
    // The end points are copies, so clipping them leaves the caller's corners as they were for the
    // next edge. An edge that lies along the border after the cut is not drawn.
    if (clipSegmentToBox(&a.x, &a.y, &b.x, &b.y, box) == 3) return;
    const bool onLeft = a.x == box[kClipLeft] && b.x == box[kClipLeft];
    const bool onRight = a.x == box[kClipRight] && b.x == box[kClipRight];
    const bool onTop = a.y == box[kClipTop] && b.y == box[kClipTop];
    const bool onBottom = a.y == box[kClipBottom] && b.y == box[kClipBottom];
    if (onLeft || onRight || onTop || onBottom) return;
    emitLine(chart, a.x, a.y, 0, b.x, b.y, 0);
}

} // namespace

// Tries one flat polygon first if the two sequences are short enough together. Longer ones, and
// those whose polygon was not emitted, are drawn as a row of quadrilaterals between successive
// point pairs.
int16_t drawAreaBetween(Chart* chart, int32_t curveNumber, const ChartAxis* yAxis, const ChartAxis* xAxis, int32_t n1,
                        const double* x1, const double* y1, int32_t n2, const double* x2, const double* y2, int32_t z) {
    ChartCurve* curve = slotOf(chart, curveNumber);
    setPrimitiveLevel(chart, 255);
    setDrawFlags(chart, 0x0208);
    setAttributes(chart, &curve->line2, &curve->fill2);
    curve->legendSymbolWord |= kAreaSamples;
    if (static_cast<int64_t>(n1) + n2 + 10 < kLongAreaLimit) {
        int16_t emitted = 0;
        if (!buildAreaPolygon(chart, curve, yAxis, xAxis, n1, x1, y1, n2, x2, y2, z, 0, 0, &emitted, 1)) return 0;
        if (emitted) return 1;
    }
    const int32_t* box = yAxis->endPoints;
    const bool outline = (curve->options5 & ao::outlines) != 0;
    const int32_t last = std::max(n1, n2);
    bool first = true;
    Point lastA{}, lastB{};
    bool any = false;
    for (int32_t i = 2; i <= last; ++i) {
        // The shorter sequence stays at its last point while the longer goes on. With n1 3 and n2
        // 5, at i 5 the first side uses point 3 twice and the second uses 4 and 5, which makes a
        // triangle.
        const int32_t a1 = std::min(i, n1), a0 = std::min(i - 1, n1);
        const int32_t b1 = std::min(i, n2), b0 = std::min(i - 1, n2);
        Point pa1{}, pa0{}, pb1{}, pb0{};
        if (!mapPoint(chart, x1[a1], y1[a1], xAxis, yAxis, &pa1) ||
            !mapPoint(chart, x1[a0], y1[a0], xAxis, yAxis, &pa0) ||
            !mapPoint(chart, x2[b1], y2[b1], xAxis, yAxis, &pb1) ||
            !mapPoint(chart, x2[b0], y2[b0], xAxis, yAxis, &pb0))
            continue;
        // The corners go along one sequence's end, back on the second and return to the first, so
        // that the sides do not cross.
        const Point quad[4] = {pa1, pb1, pb0, pa0};
        Point* clipped = nullptr;
        int32_t count = 0;
        if (!clipPolygonToBox(chart, quad, 4, &clipped, &count, box)) {
            setError(chart);
            return 0;
        }
        if (count < 3 || isDegenerate(clipped, count)) {
            freeMem(clipped);
            continue;
        }
        const bool beyond = pa1.x > box[kClipRight] || pb1.x > box[kClipRight];
        // The starting corner is changed for pieces past the right side and, with outlines, for
        // rings of four corners plus the repeated one.
        if (beyond || (outline && count == 5)) rotateToRightmost(clipped, count);
        setDrawFlags(chart, outline ? uint16_t{0x0001} : uint16_t{0x0200});
        for (int32_t k = 0; k < count; ++k) pushPolygonPoint(chart, clipped[k].x, clipped[k].y, z, 1);
        pushPolygonPoint(chart, 0, 0, 0, 2);
        freeMem(clipped);
        if (outline) {
            // Only the edges along the two sequences are drawn for each piece, and the joining
            // edge at the start only for the first, so no lines show between neighbouring pieces.
            emitEdgeInside(chart, pa0, pa1, box);
            emitEdgeInside(chart, pb0, pb1, box);
            if (first) emitEdgeInside(chart, pa0, pb0, box);
        }
        first = false;
        lastA = pa1, lastB = pb1;
        any = true;
    }
    // Closes the outline at the last piece drawn, which may come before the end of the data if
    // later points are missing or clipped away.
    if (any && outline) emitEdgeInside(chart, lastA, lastB, box);
    return 1;
}
