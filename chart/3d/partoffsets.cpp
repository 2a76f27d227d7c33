// Part offsets of a chart's primitives and the scene box measured on them.
#include "chart/3d/partoffsets.h"

#include <cstdlib>

#include "chart/layout/axischain.h"
#include "chart/layout/chartprimitive.h"
#include "chart/layout/scene3dbox.h"
#include "chart/layout/scene3dkinds.h"
#include "chart/layout/scene3dview.h"
#include "chart/model/chart.h"
#include "chart/model/drawingcoord.h"
#include "graph/model/recordlist.h"

namespace {

constexpr uint32_t kFreeWidthKinds = 0x80;   // kindFlags: every non-text counts for the width
constexpr uint32_t kMeasureAllKinds = 0x20;  // kindFlags: everything counts for both
constexpr uint32_t kNoFirstAxisLine = 0x400; // kindFlags: with exchanged axes axis line 1 is not measured
constexpr int16_t kVertical = 1;             // getAxisOrientation

bool inPartOffsetsRange(int32_t v, int32_t low, int32_t high) { return v >= low && v <= high; }

// The axis pair of id base + n: its index among the ten pairs of an axis.
struct AxisPart {
    // An id belongs to this part when id - base lies in 1..21; that difference is the axis number.
    int32_t base;
    int16_t pair;
    // True when the axis's own shift is added to the stored pair; findPartOffset then returns the
    // axis number instead of 0.
    bool shifted;
};
constexpr AxisPart kAxisParts[] = {
    {0, 0, true},      {10000, 1, false}, {30000, 2, true},  {30100, 3, false}, {30200, 4, false},
    {30300, 5, false}, {30400, 6, false}, {30500, 7, false}, {30600, 8, true},  {30700, 9, true},
};

PartOffset tableEntry(const Chart* chart, int32_t index) {
    // A part without a table entry is simply not moved by the table; the caller gets zeros, not an
    // error.
    if (index < 0 || index >= chart->placeCount || !chart->placeOffsets) return {};
    return PartOffset{chart->placeOffsets[index][0], chart->placeOffsets[index][1], 0};
}

// Decides whether the primitive is measured at all: when this is false, measureMoved returns
// before it looks at the width.
bool countsForHeight(const Chart* chart, const ChartPrimitive* p, int32_t id) {
    if (chart->kindFlags & kMeasureAllKinds) return true;
    const bool exchanged = (chart->stateFlags & chartstate::turned) != 0;
    // This exclusion has to come before the range test below, which would accept id 1.
    if (id == 1 && primitiveKind(p) == primkind::line && exchanged && (chart->kindFlags & kNoFirstAxisLine))
        return false;
    if (id < 10022 || id == 19997 || id == 19998 || inPartOffsetsRange(id, 30101, 30722)) return true;
    return exchanged && inPartOffsetsRange(id, 30004, 30019);
}

bool countsForWidth(const Chart* chart, const ChartPrimitive* p, int32_t id) {
    if (chart->kindFlags & kMeasureAllKinds) return true;
    // Text can raise or lower the box but does not widen it, unless everything is measured.
    if (primitiveKind(p) == primkind::text) return false;
    if ((chart->stateFlags & chartstate::turned) || (chart->kindFlags & kFreeWidthKinds)) return true;
    return !inPartOffsetsRange(id, 4, 19);
}

// Widens the scene box by what the primitive's kind measures: x only when
// it counts for the width, y always; z is not touched here.
void measureMoved(Chart* chart, const ChartPrimitive* p, int32_t id) {
    if (!countsForHeight(chart, p, id)) return;
    // The primitive is measured into a box of its own first, so one that yields no y range leaves
    // the scene box untouched.
    ExtentBox own;
    clearExtentBox(&own);
    measurePrimitive3D(&own, p);
    if (isEmptyRange(own.minY, own.maxY)) return;
    ExtentBox& box = sceneBox(chart);
    if (countsForWidth(chart, p, id)) {
        if (own.minX < box.minX) box.minX = own.minX;
        if (own.maxX > box.maxX) box.maxX = own.maxX;
    }
    if (own.minY < box.minY) box.minY = own.minY;
    if (own.maxY > box.maxY) box.maxY = own.maxY;
}

} // namespace

PartOffset findPartOffset(const Chart* chart, int32_t id, PartOffsetSwitches switches) {
    if (inPartOffsetsRange(id, 1, 21))
        return PartOffset{chart->axes[id - 1].offsets[0][0], chart->axes[id - 1].offsets[0][1],
                          static_cast<int16_t>(id)};
    if (inPartOffsetsRange(id, 10001, 10021) || inPartOffsetsRange(id, 30001, 30721)) {
        // For id 30605 only base 30600 leaves a remainder within 1..21, namely 5, so pair 8 of
        // axis 5 is taken. The bases lie at least 100 apart, so at most one entry can match; an id
        // between the groups, such as 30050, matches none.
        for (const AxisPart& part : kAxisParts) {
            const int32_t n = id - part.base;
            if (part.base == 0 || !inPartOffsetsRange(n, 1, 21)) continue;
            const ChartAxis& axis = chart->axes[n - 1];
            return PartOffset{axis.offsets[part.pair][0], axis.offsets[part.pair][1],
                              static_cast<int16_t>(part.shifted ? n : 0)};
        }
        return {};
    }
    // These two ids take entries 0 and 1. They must be caught before the range 10022..19999 below,
    // which contains them and would look far up the table.
    if (id == 19997 || id == 19998) return tableEntry(chart, id - 19997);
    if (inPartOffsetsRange(id, 22, 9999)) {
        // Ids a thousand apart share an entry: id 2030 gives 2008, then 1008, then 8, the same
        // entry as id 30.
        int32_t index = id - 22;
        while (index >= 1000) index -= 1000;
        return tableEntry(chart, index);
    }
    // Here the index is not folded by thousands, so an id whose index reaches placeCount gets a
    // zero offset.
    if (inPartOffsetsRange(id, 10022, 19999) && switches.wholeScene && !(switches.legendUpright && id <= 10023))
        return tableEntry(chart, id - 10022);
    return {};
}

PartOffset resolvePartOffset(const Chart* chart, int32_t id, PartOffsetSwitches switches) {
    PartOffset o = findPartOffset(chart, id, switches);
    // The axis number doubles as the sign that a shift applies; 0 skips this step and leaves only
    // the centre to add.
    if (o.axis) {
        const ChartAxis& axis = chart->axes[o.axis - 1];
        if (const int32_t shift = axis.offsetValue) {
            bool vertical = getAxisOrientation(&axis, o.axis) == kVertical;
            // Exchanged axes swap the direction: a shift of 50 on a vertical axis goes into dy,
            // but into dx when the chart is turned.
            if (chart->stateFlags & chartstate::turned) vertical = !vertical;
            (vertical ? o.dy : o.dx) += shift;
        }
    }
    const int32_t* centre = sceneCentre(const_cast<Chart*>(chart));
    o.dx += centre[0];
    o.dy += centre[1];
    return o;
}

// The offsets are added to the points in place, so a second call on the same list would move every
// part again.
void applyPartOffsets(Chart* chart, PartOffsetSwitches switches) {
    RecordList* list = chart->primitives;
    const int32_t n = list ? countRecords(list, 0) : 0;
    for (int32_t i = 1; i <= n; ++i) {
        auto* p = static_cast<ChartPrimitive*>(getRecord(list, i));
        if (!p || primitiveKind(p) == primkind::none) continue;
        // A negative element id names the same part as its absolute value, so both take the same
        // offset.
        const int32_t id = std::abs(int32_t{p->elementId});
        const PartOffset o = resolvePartOffset(chart, id, switches);
        ChartPoint* points = primitivePoints(p);
        for (int32_t k = 0; k < p->pointCount; ++k) {
            // The offset is 64 bits wide, so the range test sees the true sum before it is
            // narrowed back to 32 bits.
            const int64_t x = points[k].x + o.dx;
            const int64_t y = points[k].y + o.dy;
            if (x > kMaxDrawingCoord || x < kMinDrawingCoord || y > kMaxDrawingCoord || y < kMinDrawingCoord) {
                // Points handled before this one stay moved, and the current primitive is not
                // measured. With no return value, the overflow bit is the only sign that the list
                // was left half done.
                chart->stateFlags |= chartstate::overflow;
                return;
            }
            points[k].x = static_cast<int32_t>(x);
            points[k].y = static_cast<int32_t>(y);
        }
        // Measuring waits until all points of the primitive are moved, so the box never mixes old
        // and new positions.
        measureMoved(chart, p, id);
    }
}
