// Shape primitives made into graph elements.
#include "chart/3d/shapeconversion.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <numbers>
#include <vector>

#include "chart/3d/droppedobject.h"
#include "chart/3d/emittarget.h"
#include "chart/3d/pagepoint.h"
#include "chart/3d/polylineruns.h"
#include "chart/3d/primitivestyle.h"
#include "chart/layout/chartprimitive.h"
#include "chart/model/chart.h"
#include "graph/model/element.h"
#include "graph/model/elements/elementparams.h"
#include "graph/model/graphstream.h"

namespace {

// These ids are compared with a primitive's element id in isRoundedFrame. The first two are
// rounded only while their own value box has option kRoundedFrameStyle, the third always.
constexpr int16_t kLegendFrame = 22001;
constexpr int16_t kSecondFrame = 23001;
constexpr int16_t kRoundedPart = 23101;
constexpr int16_t kRoundedFrameStyle = 2;
constexpr uint16_t kLargeFill = 0x0001;
constexpr uint8_t kSolidFill = 1;

bool hasFlag(const ChartPrimitive* p, uint16_t flag) { return (primitiveDrawFlags(p) & flag) != 0; }

// First and second points share x, third and fourth x, first and fourth y,
// second and third y; or the same with second and fourth exchanged.
bool isAxisAligned(const ChartPoint* p) {
    // The comparisons are exact, so a corner off by one unit fails. (0,0), (0,5), (8,5), (8,0)
    // passes as upright. In both forms points 0 and 2 are opposite corners, which is why the
    // callers pass just those two on to createRectangle.
    const bool upright = p[0].x == p[1].x && p[2].x == p[3].x && p[0].y == p[3].y && p[1].y == p[2].y;
    const bool across = p[0].x == p[3].x && p[2].x == p[1].x && p[0].y == p[1].y && p[3].y == p[2].y;
    return upright || across;
}

int16_t createdOrFailed(const GraphElement* element) { return element ? 1 : 0; }

// The style comes in by value because makeVisible may change its mode and the parameters point at
// this copy. With no fill to consider, the line mode alone decides the flags.
int16_t createLine(Chart* chart, const ChartPoint& a, const ChartPoint& b, LineStyleEntry line) {
    const uint8_t flags = makeVisible(&line, nullptr);
    const PagePoint p = toPagePoint(chart, a.x, a.y), q = toPagePoint(chart, b.x, b.y);
    ElementParams params{};
    params.line = LineParams{p.x, p.y, q.x, q.y, &line, ""};
    return createdOrFailed(createChartElement(chart, elementtype::line, params, flags));
}

int16_t createRectangle(Chart* chart, const ChartPoint& a, const ChartPoint& c, PrimitiveStyle s) {
    const uint8_t flags = makeVisible(&s.line, &s.fill);
    const PagePoint p = toPagePoint(chart, a.x, a.y), q = toPagePoint(chart, c.x, c.y);
    ElementParams params{};
    params.rectangle = RectParams{p.x, p.y, q.x, q.y, &s.line, &s.fill, ""};
    return createdOrFailed(createChartElement(chart, elementtype::rectangle, params, flags));
}

int16_t createRoundRect(Chart* chart, const ChartPoint& a, const ChartPoint& c, PrimitiveStyle s) {
    const uint8_t flags = makeVisible(&s.line, &s.fill);
    const PagePoint p = toPagePoint(chart, a.x, a.y), q = toPagePoint(chart, c.x, c.y);
    // The sides are measured after the page conversion, and in 64 bits because the difference of
    // two int32_t values can overflow. The radius is a fifth of the shorter side: 1000 by 400
    // gives 80.
    const int64_t w = std::llabs(int64_t{q.x} - p.x), h = std::llabs(int64_t{q.y} - p.y);
    const auto radius = static_cast<int32_t>(std::min<int64_t>(std::min(w, h) / 5, INT32_MAX));
    ElementParams params{};
    params.roundRect = RoundRectParams{p.x, p.y, q.x, q.y, radius, &s.line, &s.fill, ""};
    return createdOrFailed(createChartElement(chart, elementtype::roundRect, params, flags));
}

// One element of the points first..first + count - 1: a freehand line, or
// with `flagged` a polyline taking the low byte of each point's flag.
int16_t createRun(Chart* chart, const ChartPoint* pt, PolylineRun run, bool flagged, PrimitiveStyle* s, uint8_t flags,
                  std::vector<int32_t>* coords, std::vector<uint8_t>* types) {
    // The buffers belong to createRuns and are reused for each run; clearing them drops the
    // previous run's points but keeps the reserved memory.
    coords->clear();
    types->clear();
    for (int32_t i = run.first; i < run.first + run.count; ++i) {
        const PagePoint p = toPagePoint(chart, pt[i].x, pt[i].y);
        coords->push_back(p.x);
        coords->push_back(p.y);
        types->push_back(static_cast<uint8_t>(pt[i].flag & 0xFF));
    }
    // This counts coordinates, not points: a run of 2047 points gives 4094, which still fits
    // int16_t.
    const auto n = static_cast<int16_t>(coords->size());
    if (flagged) {
        ElementParams params{};
        params.polyline = PolylineParams{coords->data(), types->data(), n, &s->line, &s->fill, ""};
        return createdOrFailed(createChartElement(chart, elementtype::polyline, params, flags));
    }
    ElementParams params{};
    params.freehand = FreehandParams{coords->data(), n, &s->line, &s->fill, ""};
    return createdOrFailed(createChartElement(chart, elementtype::openPolyline, params, flags));
}

int16_t createRuns(Chart* chart, const ChartPoint* pt, int32_t n, bool flagged, PrimitiveStyle s) {
    // The flags are computed once, before the loop. makeVisible turns line mode 0 into 1, so a
    // second call on the same style would return 0 and the later runs would lose the invisible
    // flag.
    const uint8_t flags = makeVisible(&s.line, &s.fill);
    std::vector<int32_t> coords;
    std::vector<uint8_t> types;
    try {
        // Reserving here keeps an allocation failure inside the try block, where it becomes the
        // chart's error bit; runs of up to kMaxRunPoints points then fit without growing the
        // vectors.
        coords.reserve(2 * kMaxRunPoints);
        types.reserve(kMaxRunPoints);
    } catch (const std::bad_alloc&) {
        chart->stateFlags |= chartstate::error;
        return 0;
    }
    // Each run is derived from the one before, starting from {0, 0}, and a count of 0 ends the
    // loop. A refused run stops the work; elements already made for earlier runs are not taken
    // back here.
    for (PolylineRun run = nextPolylineRun({0, 0}, n); run.count > 0; run = nextPolylineRun(run, n))
        if (!createRun(chart, pt, run, flagged, &s, flags, &coords, &types)) return 0;
    return 1;
}

bool isRoundedFrame(const Chart* chart, int16_t id) {
    return (id == kLegendFrame && chart->valueBoxes[0].option == kRoundedFrameStyle) ||
           (id == kSecondFrame && chart->valueBoxes[1].option == kRoundedFrameStyle) || id == kRoundedPart;
}

// Clamping must come before the cast, since converting an out-of-range double to int32_t is
// undefined. Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
int32_t roundToCoord(double v) {
    const double r = std::round(v);
    return static_cast<int32_t>(std::clamp(r, double{INT32_MIN}, double{INT32_MAX}));
}

} // namespace

bool drawsSeparateSegments(const Chart* chart, int16_t id) {
    if (id < 21 || id > 10020) return false;
    // The id is folded to a slot index in 0..32, first by thousands, then by 32. Id 1054 gives
    // 1033, then 33, then 1; an index of exactly 32 stays as it is.
    int32_t n = id - 21;
    while (n >= 1000) n -= 1000;
    while (n > 32) n -= 32;
    return (chart->slots[n].options4 & 0x08) != 0;
}

int16_t emitLinePrimitive(Chart* chart, ChartPrimitive* primitive) {
    if (primitive->pointCount < 2 || !primitive->attrRecord) return 1;
    LineStyleEntry line = *primitive->attrRecord;
    // A line without width or with a negative level is skipped and counts as success, so the
    // caller does not take it for a refused element.
    if (line.width <= 0 || primitive->level < 0) return 1;
    // Lines do not go through preparePrimitiveStyle, so the colour override and the end option are
    // applied here, on the copy.
    if (hasFlag(primitive, drawflag::overrideColour)) line.colour = primitive->overrideColour;
    if (hasFlag(primitive, drawflag::lineOption)) setLineEndOption(&line);
    const ChartPoint* pt = primitivePoints(primitive);
    return createLine(chart, pt[0], pt[1], line);
}

int16_t emitQuadPrimitive(Chart* chart, ChartPrimitive* primitive) {
    if (primitive->pointCount < 4) return 1;
    PrimitiveStyle s = preparePrimitiveStyle(primitive, true);
    if (hasFlag(primitive, drawflag::swapPicture)) {
        // Placed or not, the bar keeps its outline.
        swapObject(chart, primitive, boundingDropRect(primitive, 4));
        s.fill.kind = 0;
    }
    const ChartPoint* pt = primitivePoints(primitive);
    if (isAxisAligned(pt)) return createRectangle(chart, pt[0], pt[2], s);
    // The corners are repeated as a closed outline of five points, because the freehand line ends
    // at its last point and the fourth side would otherwise be absent.
    const ChartPoint closed[5] = {pt[0], pt[1], pt[2], pt[3], pt[0]};
    return createRuns(chart, closed, 5, false, s);
}

int16_t emitMarkerPrimitive(Chart* chart, ChartPrimitive* primitive) {
    if (primitive->pointCount < 3) return 1;
    const ChartPoint* pt = primitivePoints(primitive);
    const int64_t size = std::llabs(int64_t{pt[2].x} - pt[1].x);
    LineStyleEntry line = primitive->attrRecord ? *primitive->attrRecord : LineStyleEntry{};
    FillStyleEntry fill = primitive->attrData ? *primitive->attrData : FillStyleEntry{};
    if (hasFlag(primitive, drawflag::swapPicture)) {
        // The side is one more than the size so that both edges are covered: size 10 around x 100
        // starts at 95 with side 11, reaching 105.
        const int64_t side = size + 1;
        const DropRect square{static_cast<int32_t>(pt[0].x - size / 2), static_cast<int32_t>(pt[0].y - size / 2),
                              static_cast<int32_t>(std::min<int64_t>(side, INT32_MAX)),
                              static_cast<int32_t>(std::min<int64_t>(side, INT32_MAX))};
        // Without a picture of its own the marker is drawn as it is, as
        // the curve's own markers are (a legend's sample looks like them).
        if (swapObject(chart, primitive, square)) return 1;
    }
    // One override colour replaces both the line and the fill colour. It is reached only if no
    // picture was placed.
    if (hasFlag(primitive, drawflag::overrideColour)) line.colour = fill.colour = primitive->overrideColour;
    const uint8_t flags = makeVisible(&line, &fill);
    const MarkerRecord marker{static_cast<int32_t>(std::min<int64_t>(size, INT32_MAX)), pt[3].x};
    const PagePoint c = toPagePoint(chart, pt[0].x, pt[0].y);
    ElementParams params{};
    params.marker = MarkerParams{c.x, c.y, 1, &marker, &line, &fill, ""};
    return createdOrFailed(createChartElement(chart, elementtype::marker, params, flags));
}

int16_t emitEllipsePrimitive(Chart* chart, ChartPrimitive* primitive) {
    if (primitive->pointCount < 5) return 1;
    PrimitiveStyle s = preparePrimitiveStyle(primitive, false);
    if (hasFlag(primitive, drawflag::swapPicture)) {
        // Unlike quadrilaterals, a placed object replaces the ellipse entirely, outline included.
        if (swapObject(chart, primitive, boundingDropRect(primitive, 5))) return 1;
        s.fill.kind = 0; // without a picture of its own: the outline
    }
    const ChartPoint* pt = primitivePoints(primitive);
    const ChartPoint &right = pt[1], &upper = pt[3], &centre = pt[4];
    int32_t rx = 0, ry = 0;
    int16_t rotation = 0;
    // Here the axes lie along x and y, so the radii are plain differences from the centre. They
    // keep their sign, and the rotation stays 0.
    if (pt[0].y == pt[1].y && pt[2].x == pt[3].x) {
        rx = static_cast<int32_t>(std::clamp<int64_t>(int64_t{right.x} - centre.x, INT32_MIN, INT32_MAX));
        ry = static_cast<int32_t>(std::clamp<int64_t>(int64_t{upper.y} - centre.y, INT32_MIN, INT32_MAX));
    } else {
        const double dx = double(right.x) - centre.x, dy = double(right.y) - centre.y;
        // The rotation is in tenths of a degree, brought into 0..3599. With dx 0 and dy -50 the
        // angle is -900, which becomes 2700. The radii of this branch are lengths and never
        // negative.
        int32_t a = roundToCoord(std::atan2(dy, dx) * 1800.0 / std::numbers::pi);
        if (a < 0) a += 3600;
        rotation = static_cast<int16_t>(a % 3600);
        rx = roundToCoord(std::hypot(dx, dy));
        ry = roundToCoord(std::hypot(double(upper.x) - centre.x, double(upper.y) - centre.y));
    }
    const uint8_t flags = makeVisible(&s.line, &s.fill);
    // Only the centre goes through toPagePoint; rx and ry are passed on as measured in chart
    // coordinates.
    const PagePoint c = toPagePoint(chart, centre.x, centre.y);
    ElementParams params{};
    params.arc = ArcParams{c.x, c.y, rx, ry, pt[0].flag, pt[1].flag, rotation, &s.line, &s.fill, ""};
    return createdOrFailed(createChartElement(chart, elementtype::ellipse, params, flags));
}

int16_t emitPointPrimitive(Chart* chart, ChartPrimitive* primitive) {
    const int32_t n = primitive->pointCount;
    if (n < 2) return 1;
    const bool polygon = primitiveKind(primitive) == primkind::polygon;
    PrimitiveStyle s = preparePrimitiveStyle(primitive, true);
    if (hasFlag(primitive, drawflag::swapPicture)) {
        swapObject(chart, primitive, boundingDropRect(primitive, n));
        s.fill.kind = 0;
    }
    const ChartPoint* pt = primitivePoints(primitive);
    const int16_t id = primitive->elementId;
    // This test must precede the rectangle test, or a rounded frame given as a five-point polygon
    // would come out with square corners.
    if (n >= 3 && isRoundedFrame(chart, id)) return createRoundRect(chart, pt[0], pt[2], s);
    if (polygon && n == 5 && isAxisAligned(pt)) return createRectangle(chart, pt[0], pt[2], s);
    if (drawsSeparateSegments(chart, id)) {
        // n points make n - 1 independent line elements, which take the line style only; the fill
        // is not used.
        for (int32_t i = 0; i + 1 < n; ++i)
            if (!createLine(chart, pt[i], pt[i + 1], s.line)) return 0;
        return 1;
    }
    // Only the low three bits of the kind are compared, so higher bits do not hide a solid fill.
    // The bit is set before the points are split into runs and is not cleared here.
    if ((s.fill.kind & 7) == kSolidFill && n > kMaxRunPoints) chart->layoutWord |= kLargeFill;
    // Polylines keep their per-point flags; polygons become freehand lines, which carry none.
    return createRuns(chart, pt, n, !polygon, s);
}
