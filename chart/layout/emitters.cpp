// The emitters of the output list and the point buffer.
#include "chart/layout/emitters.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "chart/layout/chartgeometry.h"
#include "chart/model/drawingcoord.h"
#include "chart/layout/emitstate.h"
#include "chart/layout/layoutwork.h"
#include "chart/layout/outputrecord.h"
#include "chart/model/chart.h"
#include "framework/base/memory.h"
#include "graph/model/element.h"
#include "graph/model/elementdispatch.h"
#include "graph/model/elements/bitmapelement.h"
#include "graph/model/recordlist.h"
#include "graphics/imagefile.h"
#include "graphics/pixelimage.h"

namespace {

// The capacity runs 1024, 2048, 4096 and so on.
constexpr int32_t kPointBufferStep = 1024;

// a + b (or a - b) kept inside the drawing range, so that shapes at its
// edge do not wrap around.
int32_t addCoord(int32_t a, int64_t b) {
    // The sum is formed in 64 bits, as two 32-bit values could overflow before the clamp sees
    // them.
    const int64_t sum = int64_t{a} + b;
    return static_cast<int32_t>(std::clamp<int64_t>(sum, kMinDrawingCoord, kMaxDrawingCoord));
}

// The visibility test of point primitives, quads and ellipses: something is
// drawn when there is a fill or a positive line style. No fill record means
// no fill.
bool isVisible(const Chart* chart) {
    // A fill record of kind 0 counts as no fill, too.
    const auto* fill = static_cast<const FillStyleEntry*>(chart->currentAttributeData);
    return (fill && fill->kind != 0) || currentLineStyle(chart) > 0;
}

// In a measuring pass the layout code runs as usual, but the emitters store nothing.
bool isSuppressed(const Chart* chart) { return (chart->stateFlags & chartstate::measuring) != 0; }

// Stores the point primitive without the common tests.
int32_t storePoints(Chart* chart, const ChartPoint* points, int32_t n, uint32_t kind, bool close) {
    // The closing copy lies behind the counted points: four points with `close` take room for
    // five, while pointCount stays 4.
    const bool addCopy = close && n > 0;
    ChartPrimitive* p = appendPrimitive(chart, n + (addCopy ? 1 : 0), 0);
    if (!p) return 0;
    // Fewer than two points make no shape, yet the record is still appended, with kind none, so
    // the list count rises as for a real shape.
    fillPrimitiveState(chart, p, n < 2 ? primkind::none : kind);
    p->pointCount = n;
    ChartPoint* out = primitivePoints(p);
    if (n > 0) std::memcpy(out, points, sizeof(ChartPoint) * static_cast<size_t>(n));
    if (addCopy) out[n] = points[0];
    // The count after the append is also the number of the new record, as records are numbered
    // from 1.
    return countRecords(chart->primitives, 0);
}

// Appends one point to the buffer, growing it when full.
int32_t pushPoint(Chart* chart, int32_t x, int32_t y, int32_t z, int16_t flag) {
    if (chart->pointCount >= chart->pointCapacity) {
        // Doubling (at least one step) keeps long polylines linear.
        const int64_t grown = chart->pointCapacity + std::max<int64_t>(kPointBufferStep, chart->pointCapacity);
        const int64_t bytes = grown * static_cast<int64_t>(sizeof(ChartPoint));
        // The size is passed on as 32 bits, so growth past INT32_MAX bytes is treated like a
        // failed allocation. The error bit then tells of the lost point; the points collected so
        // far and the capacity stay as they were.
        void* block = bytes <= INT32_MAX ? reallocMem(chart->points, static_cast<int32_t>(bytes),
                                                      chart->pointCapacity * static_cast<int32_t>(sizeof(ChartPoint)))
                                         : nullptr;
        if (!block) {
            chart->stateFlags |= chartstate::error;
            return 0;
        }
        chart->points = static_cast<ChartPoint*>(block);
        chart->pointCapacity = static_cast<int32_t>(grown);
    }
    chart->points[chart->pointCount++] = ChartPoint{x, y, z, flag};
    return 1;
}

// Operation 1 collects a point. Operation 2 ignores the coordinates and turns the collected points
// into one primitive. Other operations do nothing and report success.
int32_t pushBufferPoint(Chart* chart, int32_t x, int32_t y, int32_t z, int16_t flag, int16_t operation, uint32_t kind) {
    if (operation == 1) return pushPoint(chart, x, y, z, flag);
    if (operation != 2) return 1;
    const int32_t result = emitPointPrimitive(chart, chart->points, chart->pointCount, kind, 0);
    chart->pointCount = 0;
    return result;
}

void storeMarker(Chart* chart, int32_t x, int32_t y, int32_t z, int32_t size) {
    // There is no isVisible test here, so a marker is stored even without a line style or a fill.
    if (isSuppressed(chart) || size < 1) return;
    ChartPrimitive* p = appendPrimitive(chart, 4, 0);
    if (!p) return;
    fillPrimitiveState(chart, p, primkind::marker);
    // Replaces the level that fillPrimitiveState took from the emit state.
    p->level = 0;
    // Centre and two opposite corners are counted; the fourth slot lies outside the count and
    // carries the symbol in its x. Size 100 gives corners at 50 on either side of the centre, size
    // 1 puts all three points on the centre.
    p->pointCount = 3;
    const int32_t h = size / 2;
    ChartPoint* out = primitivePoints(p);
    out[0] = ChartPoint{x, y, z, 0};
    out[1] = ChartPoint{addCoord(x, -h), addCoord(y, -h), addCoord(z, -h), 0};
    out[2] = ChartPoint{addCoord(x, h), addCoord(y, h), addCoord(z, h), 0};
    const ChartLayoutWork* work = getLayoutWork(chart);
    out[3] = ChartPoint{work ? work->markerSymbol : 0, 0, 0, 0};
}

// Runs `emit` with the draw flag added for the one primitive.
template <typename Emit>
auto withDrawFlag(Chart* chart, uint16_t flag, Emit emit) {
    // The old flags are put back afterwards, so the next primitive does not inherit the extra one.
    // `emit` has to return a value, because it is kept across the restore.
    const uint16_t saved = chart->drawFlags;
    chart->drawFlags = static_cast<uint16_t>(saved | flag);
    auto result = emit();
    chart->drawFlags = saved;
    return result;
}

int16_t angleInTurn(int32_t angle) {
    // Angles are in tenths of a degree. The remainder keeps the sign of the angle, so -900 gives
    // -900 and becomes 2700, while 3600 becomes 0.
    int32_t a = angle % 3600;
    if (a < 0) a += 3600;
    return static_cast<int16_t>(a);
}

void setCorner(int32_t* corners, int i, int32_t x, int32_t y, int32_t z) {
    corners[3 * i] = x;
    corners[3 * i + 1] = y;
    corners[3 * i + 2] = z;
}

} // namespace

// With operation 1 the result is 1 or 0 for success; with operation 2 it is the list count, or 0
// when nothing was stored.
int32_t pushPolylinePoint(Chart* chart, int32_t x, int32_t y, int32_t z, int16_t flag, int16_t operation) {
    return pushBufferPoint(chart, x, y, z, flag, operation, primkind::polyline);
}

int32_t pushPolygonPoint(Chart* chart, int32_t x, int32_t y, int32_t z, int16_t operation) {
    return pushBufferPoint(chart, x, y, z, 0, operation, primkind::polygon);
}

// Only a `close` of exactly 1 adds the closing copy. An n of 0 or 1 is accepted and leads to a
// record of kind none.
int32_t emitPointPrimitive(Chart* chart, const ChartPoint* points, int32_t n, uint32_t kind, int16_t close) {
    int32_t result = 0;
    if (!isSuppressed(chart) && n >= 0 && isVisible(chart)) result = storePoints(chart, points, n, kind, close == 1);
    // The buffer is emptied even when nothing was stored and even when `points` is another array.
    // A shape emitted while a polyline is being collected therefore discards the points collected
    // so far.
    chart->pointCount = 0;
    return result;
}

void emitLine(Chart* chart, int32_t x1, int32_t y1, int32_t z1, int32_t x2, int32_t y2, int32_t z2) {
    // A fill does not help here: a line needs a positive line style and two different ends.
    if (isSuppressed(chart) || (x1 == x2 && y1 == y2 && z1 == z2) || currentLineStyle(chart) <= 0) return;
    ChartPrimitive* p = appendPrimitive(chart, 2, 0);
    if (!p) return;
    fillPrimitiveState(chart, p, primkind::line);
    p->pointCount = 2;
    p->ownerIndex = chart->lineSegmentValue > 0 ? chart->lineSegmentValue : 0;
    ChartPoint* out = primitivePoints(p);
    // The end point is stored first and the start point second.
    out[0] = ChartPoint{x2, y2, z2, 0};
    out[1] = ChartPoint{x1, y1, z1, 0};
}

void emitLineAt(Chart* chart, double x1, double y1, double z1, double x2, double y2, double z2) {
    if (isSuppressed(chart)) return;
    const int32_t a = toDrawingCoord(chart, x1);
    const int32_t b = toDrawingCoord(chart, y1);
    const int32_t c = toDrawingCoord(chart, z1);
    const int32_t d = toDrawingCoord(chart, x2);
    const int32_t e = toDrawingCoord(chart, y2);
    const int32_t f = toDrawingCoord(chart, z2);
    emitLine(chart, a, b, c, d, e, f);
}

void emitLineAboveLevel(Chart* chart, int32_t x1, int32_t y1, int32_t z1, int32_t x2, int32_t y2, int32_t z2,
                        int32_t level) {
    int32_t x = 0, y = 0, z = 0;
    // Side 1 means the whole line is kept, 0 that it crosses the level at x, y, z; with other
    // results nothing is drawn. From y1 = 100 to y2 = -100 with level 0, the part from the first
    // point to the cut remains; with the ends swapped, the part from the cut to the second point.
    const int16_t side = clipSegmentAtLevel(x1, y1, z1, x2, y2, z2, level, &x, &y, &z);
    if (side == 1)
        emitLine(chart, x1, y1, z1, x2, y2, z2);
    else if (side == 0 && y1 >= level)
        emitLine(chart, x1, y1, z1, x, y, z);
    else if (side == 0)
        emitLine(chart, x, y, z, x2, y2, z2);
}

void emitLineAboveLevelAt(Chart* chart, double x1, double y1, double z1, double x2, double y2, double z2,
                          int32_t level) {
    const int32_t a = toDrawingCoord(chart, x1);
    const int32_t b = toDrawingCoord(chart, y1);
    const int32_t c = toDrawingCoord(chart, z1);
    const int32_t d = toDrawingCoord(chart, x2);
    const int32_t e = toDrawingCoord(chart, y2);
    const int32_t f = toDrawingCoord(chart, z2);
    emitLineAboveLevel(chart, a, b, c, d, e, f, level);
}

// The corners are four x, y, z triples. The result is the list count after the append, or -1 when
// nothing was stored.
int32_t emitQuad(Chart* chart, const int32_t corners[12]) {
    if (isSuppressed(chart) || !isVisible(chart)) return -1;
    ChartPrimitive* p = appendPrimitive(chart, 4, 0);
    if (!p) return -1;
    fillPrimitiveState(chart, p, primkind::quad);
    p->pointCount = 4;
    ChartPoint* out = primitivePoints(p);
    for (int i = 0; i < 4; ++i) out[i] = ChartPoint{corners[3 * i], corners[3 * i + 1], corners[3 * i + 2], 0};
    return countRecords(chart->primitives, 0);
}

int32_t emitRectQuad(Chart* chart, int32_t x, int32_t y, int32_t z, int32_t width, int32_t height) {
    // Rectangles of at most one unit in either direction are left out with 0, whereas a quad that
    // emitQuad does not store gives -1. Negative sizes beyond that are allowed and extend to the
    // other side of x or y.
    if (width >= -1 && width <= 1) return 0;
    if (height >= -1 && height <= 1) return 0;
    int32_t corners[12];
    setCorner(corners, 0, addCoord(x, width), y, z);
    setCorner(corners, 1, addCoord(x, width), addCoord(y, height), z);
    setCorner(corners, 2, x, addCoord(y, height), z);
    setCorner(corners, 3, x, y, z);
    return emitQuad(chart, corners);
}

int32_t emitRectQuadAt(Chart* chart, double x, double y, double z, double width, double height) {
    const int32_t cx = toDrawingCoord(chart, x);
    const int32_t cy = toDrawingCoord(chart, y);
    const int32_t cz = toDrawingCoord(chart, z);
    const int32_t w = toDrawingCoord(chart, width);
    const int32_t h = toDrawingCoord(chart, height);
    // Tested here as well, so that a rectangle too small to draw gives -1 to callers of this
    // variant instead of the 0 of emitRectQuad.
    if ((w >= -1 && w <= 1) || (h >= -1 && h <= 1)) return -1;
    return emitRectQuad(chart, cx, cy, cz, w, h);
}

void emitRectMarker(Chart* chart, int32_t x, int32_t y, int32_t z, int32_t width, int32_t height) {
    if (height < 0) {
        // Turns the rectangle over so that y is its lower edge: y = 100 with height -30 becomes y
        // = 70 with height 30. INT32_MIN has no positive counterpart in 32 bits, hence the special
        // case.
        height = height == INT32_MIN ? INT32_MAX : -height;
        y = addCoord(y, -int64_t{height});
    }
    const int32_t right = addCoord(x, width);
    const int32_t top = addCoord(y, height);
    const ChartPoint points[4] = {{right, y, z, 0}, {right, top, z, 0}, {x, top, z, 0}, {x, y, z, 0}};
    // Going through emitPointPrimitive also empties the point buffer, so this must not be called
    // while a polyline is being collected.
    withDrawFlag(chart, drawflag::swapPicture,
                 [&] { return emitPointPrimitive(chart, points, 4, primkind::polygon, 1); });
}

int32_t emitClippedQuad(Chart* chart, const int32_t corners[12], int32_t level, int16_t outline) {
    // The flag changes below are meant for this one shape and are undone at the end.
    const uint16_t saved = chart->drawFlags;
    if (outline) setDrawFlags(chart, drawflag::outline);
    int32_t result = 0;
    // The y values sit at 1, 4, 7 and 10. A quad that needs no cutting stays a quad; otherwise it
    // becomes a polygon.
    if (corners[1] >= level && corners[4] >= level && corners[7] >= level && corners[10] >= level) {
        result = emitQuad(chart, corners);
    } else {
        // Each of the four edges adds at most its start corner and one cut point, and the closing
        // point makes nine.
        ChartPoint points[9];
        int32_t n = 0;
        for (int i = 0; i < 4; ++i) {
            const int32_t* a = corners + 3 * i;
            const int32_t* b = corners + 3 * ((i + 1) % 4);
            // Walking round the edges, corners at or above the level are kept and crossings are
            // added in order. Corner heights 10, 10, -10, -10 with level 0 keep two corners and
            // add two cuts, so n is 4, and 5 once closed.
            if (a[1] >= level) points[n++] = ChartPoint{a[0], a[1], a[2], 0};
            int32_t x = 0, y = 0, z = 0;
            if (clipSegmentAtLevel(a[0], a[1], a[2], b[0], b[1], b[2], level, &x, &y, &z) == 0)
                points[n++] = ChartPoint{x, y, z, 0};
        }
        if (n > 0) {
            // Here the closing point is part of the count, so emitPointPrimitive is called without
            // `close`. If the whole quad lies below the level, n stays 0 and a visible style still
            // appends an empty record of kind none.
            points[n] = points[0];
            ++n;
        }
        setDrawFlags(chart, drawflag::filled);
        if (outline) setDrawFlags(chart, drawflag::outline);
        result = emitPointPrimitive(chart, points, n, primkind::polygon, 0);
    }
    chart->drawFlags = saved;
    return result;
}

// Collects the outline in the chart's point buffer, from bottom left over bottom right, top right
// and top left back to the start. The buffer must be empty on entry, or earlier points would
// become part of the shape.
int32_t emitTrapezoidOutline(Chart* chart, int32_t cx, int32_t bottomWidth, int32_t topWidth, int32_t bottomY,
                             int32_t topY, int32_t z, int16_t waveBottom, int16_t waveTop) {
    const int32_t hb = bottomWidth / 2;
    const int32_t ht = topWidth / 2;
    auto push = [&](int32_t x, int32_t y, int16_t flag) { pushPolylinePoint(chart, x, y, z, flag, 1); };
    push(cx - hb, bottomY, waveBottom ? 1 : 0);
    if (waveBottom) {
        // Flag 1 marks the points of a wavy edge. With cx = 0, bottomY = 0 and width 400, q is 100
        // and e is 50: the edge runs from (-200, 0) over (-100, 50) twice, (0, 0) and (100, -50)
        // twice to (200, 0).
        const int32_t q = bottomWidth / 4;
        const int32_t e = q / 2;
        push(cx - q, bottomY + e, 1);
        push(cx - q, bottomY + e, 1);
        push(cx, bottomY, 1);
        push(cx + q, bottomY - e, 1);
        push(cx + q, bottomY - e, 1);
    }
    push(cx + hb, bottomY, 0);
    push(cx + ht, topY, waveTop ? 1 : 0);
    if (waveTop) {
        // The top edge is walked from right to left, so the signs are mirrored to give the same
        // wave as at the bottom: up in the left half, down in the right.
        const int32_t q = topWidth / 4;
        const int32_t e = q / 2;
        push(cx + q, topY - e, 1);
        push(cx + q, topY - e, 1);
        push(cx, topY, 1);
        push(cx - q, topY + e, 1);
        push(cx - q, topY + e, 1);
    }
    push(cx - ht, topY, 0);
    push(cx - hb, bottomY, 0);
    // Stores the collected points and empties the buffer; the coordinates are ignored. Results of
    // the single pushes are not looked at, as a failed one sets the chart's error bit.
    return pushPolylinePoint(chart, 0, 0, 0, 0, 2);
}

int32_t emitBox(Chart* chart, int32_t x, int32_t y, int32_t z, int32_t dx, int32_t dy, int32_t dz) {
    // Capital letters are the far sides, so negative extents work as well. There is no size test
    // as in emitRectQuad: a box of height 0 still yields six quads.
    const int32_t X = addCoord(x, dx), Y = addCoord(y, dy), Z = addCoord(z, dz);
    const int32_t faces[6][12] = {
        {x, y, z, x, Y, z, x, Y, Z, x, y, Z}, {X, y, Z, X, y, z, x, y, z, x, y, Z},
        {X, y, Z, X, Y, Z, X, Y, z, X, y, z}, {X, y, z, X, Y, z, x, Y, z, x, y, z},
        {x, y, Z, x, Y, Z, X, Y, Z, X, y, Z}, {X, Y, z, X, Y, Z, x, Y, Z, x, Y, z},
    };
    int32_t count = 0;
    for (int i = 0; i < 6; ++i) {
        const int32_t result = emitQuad(chart, faces[i]);
        // The result belongs to the fourth face, the one at z, and not to the last: on an empty
        // list a visible box returns 4 although six quads are stored. It is -1 when that face was
        // not stored.
        if (i == 3) count = result;
    }
    return count;
}

int32_t emitBoxAt(Chart* chart, double x, double y, double z, double dx, double dy, double dz) {
    const int32_t a = toDrawingCoord(chart, x);
    const int32_t b = toDrawingCoord(chart, y);
    const int32_t c = toDrawingCoord(chart, z);
    const int32_t d = toDrawingCoord(chart, dx);
    const int32_t e = toDrawingCoord(chart, dy);
    const int32_t f = toDrawingCoord(chart, dz);
    return emitBox(chart, a, b, c, d, e, f);
}

void emitMarker(Chart* chart, int32_t x, int32_t y, int32_t z, int32_t size) { storeMarker(chart, x, y, z, size); }

void emitOutlinedMarker(Chart* chart, int32_t x, int32_t y, int32_t z, int32_t size) {
    if (size <= 0) return;
    withDrawFlag(chart, drawflag::swapPicture, [&] {
        storeMarker(chart, x, y, z, size);
        // A dummy value, needed because withDrawFlag keeps a result.
        return 0;
    });
}

void emitMarkerAt(Chart* chart, double x, double y, double z, int32_t size) {
    const int32_t a = toDrawingCoord(chart, x);
    const int32_t b = toDrawingCoord(chart, y);
    const int32_t c = toDrawingCoord(chart, z);
    emitMarker(chart, a, b, c, size);
}

namespace {

bool insideRect(int32_t x, int32_t y, const int32_t* rect) {
    // The rectangle is given as two x bounds followed by two y bounds.
    return isIntInRange(x, rect[0] - 1, rect[1] + 1) && isIntInRange(y, rect[2] + 1, rect[3] - 1);
}

} // namespace

// Returns 1 when the marker was turned away, also for a missing rectangle. 0 only means that the
// position was accepted; emitMarker may still store nothing, for instance while measuring.
int16_t emitMarkerInRect(Chart* chart, int32_t x, int32_t y, int32_t z, int32_t size, const int32_t* rect) {
    if (!rect || !insideRect(x, y, rect)) return 1;
    emitMarker(chart, x, y, z, size);
    return 0;
}

int16_t emitOutlinedMarkerInRect(Chart* chart, int32_t x, int32_t y, int32_t z, int32_t size, const int32_t* rect) {
    if (!rect || !insideRect(x, y, rect)) return 1;
    emitOutlinedMarker(chart, x, y, z, size);
    return 0;
}

int32_t emitEllipseArc(Chart* chart, int32_t cx, int32_t cy, int32_t cz, int32_t rx, int32_t ry, int16_t start,
                       int16_t end, int16_t mode) {
    // One positive radius is enough, so an ellipse flattened to a line is still stored.
    if (!isVisible(chart) || isSuppressed(chart) || (rx <= 0 && ry <= 0)) return 0;
    ChartPrimitive* p = appendPrimitive(chart, 5, 0);
    if (!p) return 0;
    fillPrimitiveState(chart, p, primkind::ellipse);
    p->pointCount = 5;
    const int16_t from = angleInTurn(start);
    int16_t to = angleInTurn(end);
    // angleInTurn maps 3600 to 0, which would make a full circle from 0 to 3600 empty. An end of 0
    // is therefore taken as the end of the turn: 2700 to 0 becomes 2700 to 3600.
    if (to == 0) to = 3600;
    ChartPoint* out = primitivePoints(p);
    // The flag fields of the first three points carry the start angle, the end angle and the mode.
    // The points are the two x extremes, the two y extremes and the centre.
    out[0] = ChartPoint{addCoord(cx, -int64_t{rx}), cy, cz, from};
    out[1] = ChartPoint{addCoord(cx, rx), cy, cz, to};
    out[2] = ChartPoint{cx, addCoord(cy, -int64_t{ry}), cz, mode};
    out[3] = ChartPoint{cx, addCoord(cy, ry), cz, 0};
    out[4] = ChartPoint{cx, cy, cz, 0};
    return countRecords(chart->primitives, 0);
}

int32_t emitCircleArc(Chart* chart, int32_t cx, int32_t cy, int32_t cz, int32_t r, int16_t start, int16_t end) {
    return emitEllipseArc(chart, cx, cy, cz, r, r, start, end, 0);
}

int32_t emitFullEllipse(Chart* chart, double cx, double cy, double cz, double r) {
    return emitArcAt(chart, cx, cy, cz, r, 0, 3600);
}

int32_t emitArcAt(Chart* chart, double cx, double cy, double cz, double r, int16_t start, int16_t end) {
    const int32_t x = toDrawingCoord(chart, cx);
    const int32_t y = toDrawingCoord(chart, cy);
    const int32_t z = toDrawingCoord(chart, cz);
    // The radius goes through the same conversion as the centre coordinates.
    const int32_t radius = toDrawingCoord(chart, r);
    return emitCircleArc(chart, x, y, z, radius, start, end);
}

// Takes ownership of the element in every case: it is destroyed at once when no record can be
// stored, and otherwise by freeOutputList together with the list.
void emitObjectReference(Chart* chart, int32_t x1, int32_t y1, int32_t z, int32_t x2, int32_t y2,
                         GraphElement* element) {
    ChartPrimitive* p = isSuppressed(chart) ? nullptr : appendPrimitive(chart, 2, 0);
    if (!p) {
        if (element) destroyElement(nullptr, element);
        return;
    }
    // Kind and id are set directly instead of through fillPrimitiveState, so line style, fill and
    // draw flags play no part for objects.
    p->kindAndFlags = primkind::object;
    p->elementId = chart->currentElementId;
    p->pointCount = 2;
    p->object = element;
    ChartPoint* out = primitivePoints(p);
    out[0] = ChartPoint{x1, y1, z, 0};
    out[1] = ChartPoint{x2, y2, z, 0};
}

namespace {

// Where the bitmap element of an image primitive starts in its record.
constexpr int32_t kImageElementOffset =
    static_cast<int32_t>((kPrimitiveHeaderSize + 2 * sizeof(ChartPoint) + alignof(BitmapElement) - 1) /
                         alignof(BitmapElement) * alignof(BitmapElement));

} // namespace

// Takes over the pixel data and leaves `image` empty on both paths, so the caller does not release
// the data a second time. The bitmap element is built inside the primitive's own record instead of
// being allocated separately.
void emitImage(Chart* chart, int32_t x1, int32_t y1, int32_t z, int32_t x2, int32_t y2, PixelImage* image) {
    // The element record and the empty name that follows it.
    constexpr int32_t extra = kImageElementOffset - kPrimitiveHeaderSize -
                              2 * static_cast<int32_t>(sizeof(ChartPoint)) +
                              static_cast<int32_t>(sizeof(BitmapElement)) + 1;
    ChartPrimitive* p = isSuppressed(chart) ? nullptr : appendPrimitive(chart, 2, extra);
    if (!p) {
        freeImageData(image);
        *image = PixelImage{};
        return;
    }
    // The offset is the end of the two points rounded up to the element's alignment: with
    // alignment 8, an end at 100 would give 104. `extra` includes this padding.
    auto* element = reinterpret_cast<BitmapElement*>(reinterpret_cast<char*>(p) + kImageElementOffset);
    element->header.type = elementtype::bitmap;
    const auto side = [](int32_t a, int32_t b) {
        // The distance is taken in 64 bits and capped: from -2000000000 to 2000000000 it is
        // 4000000000, which becomes INT32_MAX.
        return static_cast<int32_t>(std::min<int64_t>(std::abs(int64_t{b} - a), INT32_MAX));
    };
    // The placement starts at the smaller coordinates whichever corners were given, while the two
    // points below keep the order of the arguments.
    element->placement = Rect{std::min(x1, x2), std::min(y1, y2), side(x1, x2), side(y1, y2)};
    element->image = *image;
    *image = PixelImage{};
    p->kindAndFlags = primkind::object;
    p->elementId = chart->currentElementId;
    p->pointCount = 2;
    // This points into the same record, so a plain copy of the record would still refer to the
    // element in the old one.
    p->object = &element->header;
    ChartPoint* out = primitivePoints(p);
    out[0] = ChartPoint{x1, y1, z, 0};
    out[1] = ChartPoint{x2, y2, z, 0};
}
