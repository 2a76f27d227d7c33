// The point buffer of the figure orders and the polyline elements made
// from it.
#include "io/graphics/metpoints.h"

#include <algorithm>
#include <vector>

#include "framework/base/alert.h"
#include "framework/base/memory.h"
#include "graph/model/elementfactory.h"
#include "graph/model/elements/elementparams.h"
#include "io/graphics/metstate.h"
#include "resources/stringids.h"

namespace {

constexpr int32_t kGrowStep = 512;
// The largest buffer (2^26 points, 576 MB): a file that gathers more points
// in one area or path is treated as memory running out.
constexpr int32_t kMaxPoints = 1 << 26;

int32_t roundUpToStep(int64_t n) { return static_cast<int32_t>((n + kGrowStep - 1) / kGrowStep * kGrowStep); }

bool growTo(MetImportState* s, int32_t capacity) {
    auto* points = static_cast<Point*>(reallocMem(s->points, capacity * static_cast<int32_t>(sizeof(Point)),
                                                  s->pointCapacity * static_cast<int32_t>(sizeof(Point))));
    if (!points) return false;
    s->points = points;
    auto* types = static_cast<uint8_t*>(reallocMem(s->pointTypes, capacity, s->pointCapacity));
    if (!types) return false;
    s->pointTypes = types;
    s->pointCapacity = capacity;
    return true;
}

// The points from `from` on that are control points of a Bezier segment
// started before them; an element may not end on one.
std::vector<bool> controlPoints(const uint8_t* types, int32_t count) {
    std::vector<bool> control(static_cast<size_t>(count), false);
    for (int32_t i = 0; i < count; ++i)
        if (types[i] & kPointBezier) {
            if (i + 1 < count) control[static_cast<size_t>(i) + 1] = true;
            if (i + 2 < count) control[static_cast<size_t>(i) + 2] = true;
        }
    return control;
}

bool makeOneShape(MetImportState* s, const Point* points, const uint8_t* types, int32_t count,
                  const ElementLineAttr& line, const ElementFillAttr& fill) {
    std::vector<int32_t> coords(2 * static_cast<size_t>(count));
    std::vector<uint8_t> flags(types, types + count);
    bool typed = false;
    for (int32_t i = 0; i < count; ++i) {
        coords[2 * static_cast<size_t>(i)] = points[i].x;
        coords[2 * static_cast<size_t>(i) + 1] = points[i].y;
        if (i == 0) flags[0] &= static_cast<uint8_t>(~kPointNewFigure);
        if (flags[static_cast<size_t>(i)]) typed = true;
    }
    // A Bezier segment whose control points lie beyond the element ends there.
    flags.back() &= static_cast<uint8_t>(~kPointBezier);
    ElementParams e{};
    const auto values = static_cast<int16_t>(2 * count);
    if (typed)
        e.polyline = PolylineParams{coords.data(), flags.data(), values, &line, &fill, ""};
    else
        e.freehand = FreehandParams{coords.data(), values, &line, &fill, ""};
    if (createGraphObject(s->document, typed ? elementtype::polyline : elementtype::openPolyline, &e, -1, 0))
        return true;
    s->status = metstatus::memory;
    return false;
}

} // namespace

bool startMetPoints(MetImportState* s) {
    s->pointCount = 0;
    s->figureStart = 0;
    return growTo(s, kGrowStep);
}

void reserveMetPoints(MetImportState* s, int32_t more) {
    const int64_t need = int64_t{s->pointCount} + std::max(more, 0);
    if (need <= s->pointCapacity) return;
    // Half as much again at least, so that a long figure is not copied once
    // for every 512 points.
    int64_t wanted = std::max<int64_t>(roundUpToStep(need), roundUpToStep(s->pointCapacity + s->pointCapacity / 2));
    if (wanted > kMaxPoints) wanted = roundUpToStep(need);
    if (wanted <= kMaxPoints && growTo(s, static_cast<int32_t>(wanted))) return;
    if (!s->pointsLost) alertMessage(ids::graph::outOfMemory);
    s->pointsLost = 1;
}

bool appendMetPoint(MetImportState* s, Point p, uint8_t type) {
    if (s->pointCount >= s->pointCapacity) return false;
    if (type & kPointNewFigure || s->pointCount == 0) s->figureStart = s->pointCount;
    s->points[s->pointCount] = p;
    s->pointTypes[s->pointCount] = type;
    ++s->pointCount;
    return true;
}

void resetMetPoints(MetImportState* s) {
    std::fill(s->pointTypes, s->pointTypes + s->pointCount, uint8_t{0});
    s->points[0] = s->current;
    s->pointTypes[0] = 0;
    s->pointCount = 1;
    s->figureStart = 0;
}

void startMetFigure(MetImportState* s, Point p) {
    if (s->pointCount == 1) s->pointCount = 0;
    s->previous = s->current;
    s->current = p;
    appendMetPoint(s, p, s->pointCount > 0 ? kPointNewFigure : 0);
}

bool gatheringMetFigures(const MetImportState* s) { return s->areaOpen || s->pathOpen; }

void flushMetFigure(MetImportState* s) {
    if (gatheringMetFigures(s) || s->pointCount < 2) return;
    s->line.width = 1;
    ElementFillAttr fill = s->fill;
    fill.kind = 0;
    if (makeMetShape(s, s->points, s->pointTypes, s->pointCount, s->line, fill)) resetMetPoints(s);
}

bool makeMetShape(MetImportState* s, const Point* points, const uint8_t* types, int32_t count,
                  const ElementLineAttr& line, const ElementFillAttr& fill) {
    if (count <= 0) return true;
    if (count <= kMetMaxElementPoints) return makeOneShape(s, points, types, count, line, fill);
    const std::vector<bool> control = controlPoints(types, count);
    // The last point of an element that starts at `start`: at most the
    // element's size on, never a control point.
    auto lastOf = [&](int32_t start) {
        int32_t end = std::min(start + kMetMaxElementPoints - 1, count - 1);
        while (end > start + 1 && control[static_cast<size_t>(end)]) --end;
        return end;
    };
    if (fill.kind != 0) return makeOneShape(s, points, types, lastOf(0) + 1, line, fill);
    for (int32_t start = 0; start < count - 1;) {
        const int32_t end = lastOf(start);
        if (!makeOneShape(s, points + start, types + start, end - start + 1, line, fill)) return false;
        start = end;
    }
    return true;
}

ElementLineAttr withMetLineKind(ElementLineAttr line, unsigned kind) {
    line.packed = static_cast<uint16_t>((line.packed & ~linebits::lineModeMask) | (kind & 3) << 11);
    return line;
}
