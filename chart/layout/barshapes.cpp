// Bar shapes, their grid lines and the 3-D drawing order of bars.
#include "chart/layout/barshapes.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "chart/layout/chartprimitive.h"
#include "chart/layout/emitstate.h"
#include "chart/layout/emitters.h"
#include "chart/layout/valuelist.h"
#include "chart/layout/viewprojection.h"
#include "chart/model/chart.h"
#include "chart/model/drawingcoord.h"
#include "graph/model/recordlist.h"
#include "graphics/geometry.h"

namespace {

// A grid position of an axis in drawing units along one direction,
// truncated toward zero.
int32_t gridCoord(double position, double origin) {
    const double v = (position + origin) * 10000.0;
    // The negated test also catches NaN, which fails both comparisons and ends at the lower limit.
    // Casting a double outside the int32_t range would be undefined.
    if (!(v > -2147483600.0 && v < 2147483600.0)) return v > 0 ? 2147483600 : -2147483600;
    return static_cast<int32_t>(v);
}

// The ends may come in either order, so bars that run downward and negative widths work too: 5
// lies between 10 and 0.
bool between(int64_t v, int64_t a, int64_t b) { return a <= b ? a <= v && v <= b : b <= v && v <= a; }

// Keeps a span that starts at `from` inside the drawing range, so that no
// sum of a position and an extent leaves it, and the extent itself within
// +-INT32_MAX (so that it can be negated).
int32_t extentInRange(int32_t from, int64_t extent) {
    // The end point is clamped in 64 bits and the start subtracted again, so a span that fits
    // comes back unchanged and one that sticks out is cut at the limit. The start itself must
    // already lie in the range; callers clamp it first.
    const int64_t to = std::clamp<int64_t>(int64_t{from} + extent, kMinDrawingCoord, kMaxDrawingCoord);
    return static_cast<int32_t>(std::clamp<int64_t>(to - from, -INT32_MAX, INT32_MAX));
}

// A width centred on x whose halves keep inside the drawing range.
int32_t widthInRange(int32_t x, int32_t width) {
    // The room is the distance from x to the nearer limit. With 100 units of room, a width of 500
    // becomes 200. The lower bound of 0 keeps the clamp limits below in order when x lies outside
    // the range.
    const int64_t room =
        std::max<int64_t>(0, std::min<int64_t>(int64_t{kMaxDrawingCoord} - x, int64_t{x} - kMinDrawingCoord));
    const int64_t limit = std::min<int64_t>(2 * room, INT32_MAX);
    return static_cast<int32_t>(std::clamp<int64_t>(width, -limit, limit));
}

// Callers may pass a null axis, which counts as one without a grid, as does a line width of 0 or
// less.
bool hasGrid(const ChartAxis* axis) { return axis && axis->tickSets[0].line.width > 0; }

// Keeps the chart's attributes and owner index over a grid pass.
class GridPass {
public:
    // Saves the attribute pointers, so the pass must be created before the first setAttributes of
    // the grid code.
    explicit GridPass(Chart* chart)
        : chart_(chart), line_(chart->currentAttributes), fill_(chart->currentAttributeData) {}
    // Runs on leaving the scope. The owner index is set to 0, not to its earlier value, so that
    // lines emitted later do not name this bar as their owner.
    ~GridPass() {
        chart_->currentAttributes = line_;
        chart_->currentAttributeData = fill_;
        setLineSegmentValue(chart_, 0);
    }
    // A copy would put the old attributes back a second time, so copying is ruled out.
    GridPass(const GridPass&) = delete;
    GridPass& operator=(const GridPass&) = delete;

private:
    Chart* chart_;
    const void* line_;
    const void* fill_;
};

// The horizontal grid line at yv across a trapezoid: between its slanted
// edges. False when an edge is parallel to it.
bool lineAcrossTrapezoid(int32_t x, int32_t yBase, int32_t height, int32_t bottomWidth, int32_t topWidth, int32_t yv,
                         int32_t* left, int32_t* right) {
    // The two points just fix a horizontal line at yv; their x values have nothing to do with the
    // bar. For x 0, widths 200 at the bottom and 100 at the top, base 0 and height 100, yv 50
    // gives left -75 and right 75.
    const Point a{0, yv}, b{1, yv};
    int32_t y = 0;
    const Point leftBottom{x - bottomWidth / 2, yBase}, leftTop{x - topWidth / 2, yBase + height};
    const Point rightBottom{x + bottomWidth / 2, yBase}, rightTop{x + topWidth / 2, yBase + height};
    return intersectLines(left, &y, a, b, leftBottom, leftTop) &&
           intersectLines(right, &y, a, b, rightBottom, rightTop);
}

int32_t emitFlatBar(Chart* chart, int16_t shape, bool breaks, int32_t x, int32_t yBase, int32_t z, int32_t bottomWidth,
                    int32_t topWidth, int32_t height, int16_t lowerBreak, int16_t upperBreak) {
    if (shape != barshape::trapezoid) {
        // The bottom width is passed for both ends, so a bar that is no trapezoid keeps upright
        // sides and ignores topWidth.
        if (breaks)
            return emitTrapezoidOutline(chart, x, bottomWidth, bottomWidth, yBase, yBase + height, z, lowerBreak,
                                        upperBreak);
        return emitRectQuad(chart, x - bottomWidth / 2, yBase, z, bottomWidth, height);
    }
    setDrawFlags(chart, 8);
    if (breaks)
        return emitTrapezoidOutline(chart, x, bottomWidth, topWidth, yBase, yBase + height, z, lowerBreak, upperBreak);
    pushPolygonPoint(chart, x - bottomWidth / 2, yBase, z, 1);
    pushPolygonPoint(chart, x + bottomWidth / 2, yBase, z, 1);
    pushPolygonPoint(chart, x + topWidth / 2, yBase + height, z, 1);
    pushPolygonPoint(chart, x - topWidth / 2, yBase + height, z, 1);
    // The first corner is pushed again to close the outline. The call after it carries no corner,
    // and its result is the index that the grid lines need as their owner.
    pushPolygonPoint(chart, x - bottomWidth / 2, yBase, z, 1);
    return pushPolygonPoint(chart, 0, 0, 0, 2);
}

} // namespace

int32_t emitBarShape(Chart* chart, const ChartCurve* curve, const ChartAxis* xAxis, const ChartAxis* yAxis, int32_t x,
                     int32_t yBase, int32_t z, int32_t bottomWidth, int32_t topWidth, int32_t height,
                     int16_t lowerBreak, int16_t upperBreak) {
    const bool interval = (curve->options & barshape::intervalBars) != 0;
    const int16_t shape = interval ? int16_t{0} : curve->sectionShape;
    if (height == 0) return 0;
    // The position is clamped before the extents, because extentInRange and widthInRange measure
    // the room left from x and yBase. In the other order a shortened extent could still leave the
    // range.
    x = std::clamp(x, kMinDrawingCoord, kMaxDrawingCoord);
    yBase = std::clamp(yBase, kMinDrawingCoord, kMaxDrawingCoord);
    height = extentInRange(yBase, height);
    bottomWidth = widthInRange(x, bottomWidth);
    topWidth = widthInRange(x, topWidth);
    const bool breaks = (curve->options5 & barshape::barBreakMarks) && (lowerBreak || upperBreak);
    const int32_t index =
        emitFlatBar(chart, shape, breaks, x, yBase, z, bottomWidth, topWidth, height, lowerBreak, upperBreak);
    // Without a primitive there is no owner for grid lines, so the grid pass is skipped too.
    if (index <= 0) return 0;
    if (!(curve->options5 & (barshape::verticalGridOverBars | barshape::horizontalGridOverBars))) return index;
    GridPass pass(chart);
    const int64_t yEnd = int64_t{yBase} + height;
    if ((curve->options5 & barshape::horizontalGridOverBars) && hasGrid(yAxis)) {
        setAttributes(chart, &yAxis->tickSets[0].line, &chart->plotFill);
        setLineSegmentValue(chart, index);
        const ValueList& grid = yAxis->tickSets[0].values;
        for (int32_t i = 0; i < grid.count; ++i) {
            const int32_t yv = gridCoord(getValueListItem(&grid, i), yAxis->originY);
            if (!between(yv, yBase, yEnd)) continue;
            // The full bottom width holds for upright sides; for a trapezoid both ends are
            // replaced by the points on its slanted edges at this height.
            int32_t left = x - bottomWidth / 2, right = x + bottomWidth / 2;
            if (shape == barshape::trapezoid &&
                !lineAcrossTrapezoid(x, yBase, height, bottomWidth, topWidth, yv, &left, &right))
                continue;
            emitLine(chart, left, yv, z, right, yv, z);
        }
    }
    // Interval bars are drawn with shape 0, so their sides are upright and a vertical grid line
    // can run the full height without being cut at a slanted edge.
    if ((curve->options5 & barshape::verticalGridOverBars) && interval && hasGrid(xAxis)) {
        setAttributes(chart, &xAxis->tickSets[0].line, &chart->secondFill);
        setLineSegmentValue(chart, index);
        const ValueList& grid = xAxis->tickSets[0].values;
        for (int32_t i = 0; i < grid.count; ++i) {
            const int32_t xv = gridCoord(getValueListItem(&grid, i), xAxis->originX);
            if (!between(xv, x - bottomWidth / 2, x + bottomWidth / 2)) continue;
            emitLine(chart, xv, yBase, z, xv, static_cast<int32_t>(yEnd), z);
        }
    }
    return index;
}

int32_t emitBarBlock(Chart* chart, const ChartCurve* curve, const ChartAxis* xAxis, const ChartAxis* yAxis,
                     int32_t left, int32_t yBase, int32_t zFront, int32_t width, int32_t depth, int32_t height) {
    if (height == 0) return 0;
    yBase = std::clamp(yBase, kMinDrawingCoord, kMaxDrawingCoord);
    left = std::clamp(left, kMinDrawingCoord, kMaxDrawingCoord);
    zFront = std::clamp(zFront, kMinDrawingCoord, kMaxDrawingCoord);
    height = extentInRange(yBase, height);
    width = extentInRange(left, width);
    // The block reaches from zFront toward smaller z, so the extent is checked as a negative one
    // and then negated back. The limit of INT32_MAX in extentInRange keeps this negation from
    // overflowing.
    depth = -extentInRange(zFront, -int64_t{depth});
    // Makes the height positive by moving the base to the lower end: base 1000 and height -300
    // become base 700 and height 300. The top face and the corner order below rely on this.
    if (height < 0) {
        height = -height;
        yBase -= height;
    }
    const int32_t right = left + width, top = yBase + height, zBack = zFront - depth;
    // With positive width and depth, the corners of each face run counterclockwise seen from
    // outside. The order of the first four rows must match the enum further down, which indexes
    // them.
    const int32_t faces[5][12] = {
        {left, yBase, zBack, left, yBase, zFront, left, top, zFront, left, top, zBack},     // left
        {right, yBase, zFront, right, yBase, zBack, right, top, zBack, right, top, zFront}, // right
        {left, yBase, zFront, right, yBase, zFront, right, top, zFront, left, top, zFront}, // front
        {right, yBase, zBack, left, yBase, zBack, left, top, zBack, right, top, zBack},     // back
        {left, top, zFront, right, top, zFront, right, top, zBack, left, top, zBack},       // top
    };
    int32_t index[5] = {};
    int32_t last = 0;
    for (int k = 0; k < 5; ++k) {
        index[k] = emitQuad(chart, faces[k]);
        if (index[k] > 0) last = index[k];
    }
    if (!(curve->options5 & (barshape::verticalGridOverBars | barshape::horizontalGridOverBars))) return last;
    // These are row numbers of the face table. The top face has no entry because no grid line is
    // drawn on it.
    enum { kLeft, kRight, kFront, kBack };
    GridPass pass(chart);
    const auto lineOn = [&](int face, int32_t x1, int32_t y1, int32_t z1, int32_t x2, int32_t y2, int32_t z2) {
        // A face that gave no primitive gets no lines, as they would have no owner.
        if (index[face] <= 0) return;
        setLineSegmentValue(chart, index[face]);
        emitLine(chart, x1, y1, z1, x2, y2, z2);
    };
    if ((curve->options5 & barshape::verticalGridOverBars) && hasGrid(xAxis)) {
        setAttributes(chart, &xAxis->tickSets[0].line, &chart->secondFill);
        const ValueList& grid = xAxis->tickSets[0].values;
        for (int32_t i = 0; i < grid.count; ++i) {
            const int32_t xv = gridCoord(getValueListItem(&grid, i), xAxis->originX);
            if (!between(xv, left, right)) continue;
            // A fixed x shows as an upright line on the front and back, while the left and right
            // faces have a constant x of their own.
            lineOn(kFront, xv, yBase, zFront, xv, top, zFront);
            lineOn(kBack, xv, yBase, zBack, xv, top, zBack);
        }
    }
    if ((curve->options5 & barshape::horizontalGridOverBars) && hasGrid(yAxis)) {
        setAttributes(chart, &yAxis->tickSets[0].line, &chart->plotFill);
        const ValueList& grid = yAxis->tickSets[0].values;
        for (int32_t i = 0; i < grid.count; ++i) {
            const int32_t yv = gridCoord(getValueListItem(&grid, i), yAxis->originY);
            if (!between(yv, yBase, top)) continue;
            // A Y axis value cuts all four sides, so its line goes round the block in four pieces,
            // one per face.
            lineOn(kLeft, left, yv, zBack, left, yv, zFront);
            lineOn(kFront, left, yv, zFront, right, yv, zFront);
            lineOn(kRight, right, yv, zFront, right, yv, zBack);
            lineOn(kBack, left, yv, zBack, right, yv, zBack);
        }
    }
    return last;
}

int16_t hasDrawingOrderTurned(const Chart* chart, const ViewProjection* view, const int32_t axisBox[6], int32_t x,
                              int32_t width, int32_t depth, int16_t reverse) {
    const int64_t a = int64_t{x} - axisBox[0];
    const int64_t half = (int64_t{axisBox[1]} - axisBox[0]) / 2;
    const bool turned = (chart->stateFlags & chartstate::turned) != 0;
    // Measures a bar edge from the middle of the axis box. For a box from 0 to 1000, x 600 and
    // width 100, this is 600 + 100 - 500 = 200, or 500 - 600 = -100 on a turned chart.
    const auto p = static_cast<int32_t>(
        std::clamp<int64_t>(turned ? half - a : a + width - half, kMinDrawingCoord, kMaxDrawingCoord));
    // The same edge is taken at the front (z 0) and at the back (z -depth). The points differ in z
    // alone, so a shift between them on the screen comes from the view.
    int32_t x1 = turned ? 0 : p, y1 = turned ? p : 0, z1 = 0;
    int32_t x2 = x1, y2 = y1;
    int32_t z2 = static_cast<int32_t>(std::clamp<int64_t>(-int64_t{depth}, kMinDrawingCoord, kMaxDrawingCoord));
    rotateAndProjectPoint(view, &x1, &y1, &z1);
    rotateAndProjectPoint(view, &x2, &y2, &z2);
    if (turned) {
        // The turned case compares screen y and reads the result the other way round. Equal
        // positions count as not beyond: without reverse they give 1 here and 0 in the case below.
        const bool beyond = y1 > y2;
        return (reverse ? beyond : !beyond) ? 1 : 0;
    }
    const bool beyond = x1 > x2;
    return (reverse ? !beyond : beyond) ? 1 : 0;
}

int16_t appendPrimitiveList(Chart* chart, const RecordList* list) {
    RecordList* target = chart->primitives;
    if (!list || !target) return 1;
    // Must be counted before anything is appended, since it is the amount by which owner indices
    // move. With 40 records already there, a line owned by record 3 of the list comes to name
    // record 43.
    const int32_t before = countRecords(target, 0);
    const int32_t n = countRecords(const_cast<RecordList*>(list), 0);
    for (int32_t i = 1; i <= n; ++i) {
        const void* from = getRecord(list, i);
        const int32_t size = getRecordSize(list, i);
        if (!from || size <= 0) continue;
        void* to = appendRecord(target, size);
        if (!to) {
            // This bit also tells mergeBarListsByDepth to stop copying.
            chart->stateFlags |= chartstate::error;
            return 0;
        }
        std::memcpy(to, from, static_cast<size_t>(size));
        auto* p = static_cast<ChartPrimitive*>(to);
        if (primitiveKind(p) == primkind::line && p->ownerIndex > 0) p->ownerIndex += before;
    }
    return 1;
}

int16_t mergeBarListsByDepth(Chart* chart, BarListSlot* slots, int32_t curveCount) {
    for (;;) {
        int32_t chosen = 0;
        for (int32_t k = 1; k <= curveCount; ++k) {
            // Slot 0 is unused, so 0 can mean that none is chosen yet. The strict comparison keeps
            // the earlier curve on a tie: bottoms 20, 0 and 20 in slots 1 to 3 are merged in the
            // order 2, 1, 3.
            if (slots[k].list && (chosen == 0 || slots[k].barBottom < slots[chosen].barBottom)) chosen = k;
        }
        if (chosen == 0) return 1;
        // Once memory ran out the rest is only freed.
        if (!(chart->stateFlags & chartstate::error)) appendPrimitiveList(chart, slots[chosen].list);
        freeRecordList(slots[chosen].list);
        // Marks the slot as done. Without this the search would choose the freed list again and
        // the loop would not end.
        slots[chosen].list = nullptr;
    }
}
