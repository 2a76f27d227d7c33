// The axes, walls and grid lines of a chart, in the order they are drawn.
#include "chart/layout/chartaxes.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

#include "chart/layout/axislayout.h"
#include "chart/layout/axisrecordguard.h"
#include "chart/layout/axischain.h"
#include "chart/layout/chartextents.h"
#include "chart/layout/categoryaxis.h"
#include "chart/layout/curvecount.h"
#include "chart/layout/depthwalls.h"
#include "chart/layout/elementregistry.h"
#include "chart/layout/emitstate.h"
#include "chart/layout/emitters.h"
#include "chart/layout/extraaxes.h"
#include "chart/layout/gridlines.h"
#include "chart/layout/layoutwork.h"
#include "chart/layout/plotframe.h"
#include "chart/layout/scaletransform.h"
#include "chart/layout/textextent.h"
#include "chart/layout/textprimitive.h"
#include "chart/model/chart.h"
#include "chart/model/chartdefaults.h"
#include "chart/model/drawingcoord.h"
#include "graph/model/recordlist.h"

namespace {

constexpr PolarGridOps kNoPolarGrid{};
const PolarGridOps* gPolarGridOps = &kNoPolarGrid;

// Chart::kindFlags
constexpr uint32_t kChartAxesDepthKind = 0x01;
constexpr uint32_t kPolarGridKind = 0x800;
constexpr uint32_t kChartAxesPolarGridOption = 0x200; // template options
// ChartAxis::flags
constexpr uint32_t kChartAxesFarSide = 0x02;
constexpr uint32_t kWall = 0x10;
constexpr uint32_t kChartAxesHorizontalAxis = 0x2000;
constexpr uint32_t kRightYAxis = 0x4000000;
// ChartAxis::flags2
constexpr uint32_t kDrawnMark = 0x04;
// ChartAxis::valueMode
constexpr int16_t kChartAxesFromData = 0x01;
constexpr int16_t kChartAxesAngleModes = 0x1fe;

constexpr int16_t kAutomaticAngle = -1000;
constexpr int32_t kWallFlags = 532;
constexpr int32_t kReferenceFlags = 517;
constexpr int16_t kChartAxesGroupBase = 20000;
constexpr int16_t kWallLevel = 255;
constexpr uint16_t kWallDrawFlags = 13;
constexpr int32_t kThinWall = 300;

double* farCornerOfChartAxes(Chart* chart, int n) {
    ChartLayoutWork* work = getLayoutWork(chart);
    return work ? work->farCorner[n - 1] : nullptr;
}

// An axis of rotated output turned for one pass: placement, origin, far
// corner and limits come back at the end of the pass.
struct TurnedAxis {
    std::optional<AxisRecordGuard> record;
};

// An X axis turned upright: origin (y, x + extent - length), limits
// swapped.
void turnUpright(Chart* chart, ChartAxis* axis, int n, double extent, TurnedAxis* turned) {
    double* corner = farCornerOfChartAxes(chart, n);
    turned->record.emplace(axis, corner, axisrecord::limits, 0u);
    const double x = axis->originX;
    axis->placement = static_cast<int16_t>(n == 1 ? 4 : 5);
    axis->originX = axis->originY;
    axis->originY = x + extent - axis->length;
    if (corner) {
        corner[0] = corner[1];
        corner[1] = x + extent - axis->length;
    }
    std::swap(axis->minimum, axis->maximum);
}

// A Y axis laid along the X direction: origin x and y exchanged, the far
// corner across the bottom X axis's length.
void layAlong(Chart* chart, ChartAxis* axis, int n, int16_t placement, TurnedAxis* turned) {
    double* corner = farCornerOfChartAxes(chart, n);
    turned->record.emplace(axis, corner, axisrecord::limits, 0u);
    axis->placement = placement;
    std::swap(axis->originX, axis->originY);
    if (corner) {
        corner[0] = axis->originX;
        corner[1] = axis->originY + chart->axes[0].length;
    }
}

// The wall of a Y axis of rotated output as a box along it.
void drawTurnedWall(Chart* chart, ChartAxis* axis, int16_t n, double thickness) {
    registerElement(chart, n, 4, 4, kWallFlags, kChartAxesGroupBase);
    setElementId(chart, n, 4);
    setAttributes(chart, &chart->plotFrame, &chart->plotFill);
    setPrimitiveLevel(chart, kWallLevel);
    setDrawFlags(chart, kWallDrawFlags);
    // Like the floor, the wall runs from the axis back into the depth.
    emitBoxAt(chart, axis->originX, axis->originY - thickness, axis->offset, axis->length, thickness,
              -chart->axes[19].length);
}

bool isDepthChart(const Chart* chart) { return (chart->kindFlags & kChartAxesDepthKind) != 0; }

// ---- profile charts: one Y axis per curve, stacked up the page ----------

constexpr uint32_t kChartAxesProfileKind = 0x400;
constexpr int32_t kChartAxesAxisLineFlags = 516;
constexpr int32_t kProfileTitleFlags = 513;
constexpr int16_t kProfileTitleGroup = 3;
constexpr const char* kChartAxesLineHeightText = "\xDCg";

bool isProfileChart(const Chart* chart) { return (chart->kindFlags & kChartAxesProfileKind) != 0; }

int32_t profileChartAxesCurveCount(const Chart* chart) { return std::clamp<int32_t>(chart->leftYInUse, 0, 16); }

// The number of the Y axis of curve n of a profile chart; 0 without one.
int16_t profileAxisNumber(const Chart* chart, int32_t n) {
    const int16_t a = chart->slots[wrapCurveNumber(n)].yAxis;
    return a >= 4 && a <= 19 ? a : int16_t{0};
}

// The bottom X axis's grid lists and marks repeated across the axis of
// every curve after the first.
void drawProfileGrids(Chart* chart) {
    ChartAxis& bottom = chart->axes[0];
    const auto t = static_cast<uint8_t>(bottom.scaleTransform);
    const double span = transformScale(t, bottom.maximum) - transformScale(t, bottom.minimum);
    const double scale = span != 0 ? bottom.length / span : 0;
    const int16_t groups[2] = {1, 8};
    for (int32_t n = 2; n <= profileChartAxesCurveCount(chart); ++n) {
        const int16_t number = profileAxisNumber(chart, n);
        if (!number) continue;
        const ChartAxis& y = chart->axes[number - 1];
        for (int k = 0; k < 2; ++k) {
            const AxisTickSet& list = bottom.tickSets[k];
            if (!(list.flags & gridflag::on)) continue;
            registerElement(chart, number, groups[k], 4, kChartAxesAxisLineFlags, kChartAxesGroupBase);
            setElementId(chart, number, groups[k]);
            drawGridLines(chart, &bottom, y.originY, y.originY + y.length, list);
        }
        for (int16_t m = 0; m < 3; ++m)
            drawReferenceLine(chart, &y, &bottom, scale, static_cast<int16_t>(5 + m), number, m);
    }
}

// The title of a curve axis as a text of its own above the axis: over the
// bottom X axis when the axes are stacked up the page; in rotated output,
// where they lie along X side by side, over its own axis, above what the
// axis drew (`drawnTop`, the top of its labels; below the axis when it drew
// nothing). False (the error bit set) when it cannot be measured.
// In rotated output a title is kept over the row of axes from `rowStart`
// to `rowEnd` (drawing units; equal: no bounds) where it is not wider: a
// first title centred over its short axis reached over the labels of the
// depth axis beside it.
bool drawProfileTitle(Chart* chart, const ChartAxis* axis, int16_t number, int32_t drawnTop, int32_t rowStart = 0,
                      int32_t rowEnd = 0) {
    if (!axis->titleText || !*axis->titleText) return true;
    int32_t w = 0, h = 0, lineW = 0, lineH = 0;
    if (!measureTextExtent(chart, axis->titleText, &axis->titleStyle, &w, &h, 1) ||
        !measureTextExtent(chart, kChartAxesLineHeightText, &axis->titleStyle, &lineW, &lineH, 1)) {
        chart->stateFlags |= chartstate::error;
        return false;
    }
    const bool alongX = (chart->stateFlags & chartstate::turned) != 0;
    const ChartAxis& across = alongX ? *axis : chart->axes[0];
    const int32_t x0 = toDrawingCoord(chart, across.originX);
    const int32_t length = toDrawingCoord(chart, across.originX + across.length) - x0;
    int32_t x = x0;
    const int16_t option = axis->titleOption;
    if (option == 0 || option == 11 || option == 13)
        x = x0 + (length - w) / 2;
    else if (option == 2 || option == 10)
        x = x0 + length - w;
    if (alongX && rowEnd > rowStart) x = std::max(std::min(x, rowEnd - w), rowStart);
    const int32_t end = alongX ? std::max(toDrawingCoord(chart, axis->originY), drawnTop)
                               : toDrawingCoord(chart, axis->originY + axis->length);
    const int32_t y = end + lineH / 2 + axis->extraValue;
    registerElement(chart, number, kProfileTitleGroup, 4, kProfileTitleFlags, kChartAxesGroupBase);
    setElementId(chart, number, kProfileTitleGroup);
    setAttributes(chart, &axis->titleStyle.frame, &axis->titleStyle.background);
    emitStyledText(chart, x, y, toDrawingCoord(chart, axis->offset), w, h, axis->titleText, &axis->titleStyle,
                   static_cast<uint16_t>(axis->titleStyle.flags), 0);
    return true;
}

// A curve axis of a profile chart: its plot frame and the axis without its
// title; the top of what it drew through *drawnTop (INT32_MIN: nothing).
void drawProfileAxisAlone(Chart* chart, ChartAxis* axis, int16_t number, int32_t* drawnTop) {
    drawPlotFrame(chart, axis, number);
    char* title = axis->titleText;
    axis->titleText = nullptr;
    const int32_t first = chart->primitives ? countRecords(chart->primitives, 0) + 1 : 1;
    ChartLayoutWork* work = getLayoutWork(chart);
    // The gap to the neighbouring axis: its labels may reach into half of
    // it, the neighbour's into the other half.
    const double gap = chart->slots[wrapCurveNumber(number - 3)].depthOffset;
    if (work) work->labelOverhang = std::max(toDrawingCoord(chart, gap / 2), 1);
    drawAxis(kAutomaticAngle, axis, number, chart, 0);
    if (work) work->labelOverhang = 0;
    axis->titleText = title;
    const int32_t last = chart->primitives ? countRecords(chart->primitives, 0) : 0;
    *drawnTop = INT32_MIN;
    if (last >= first) {
        ExtentBox all{}, graphics{};
        resetExtent3D(&all);
        resetExtent3D(&graphics);
        accumulateItemExtents(chart->primitives, first, last, 0, &all, &graphics);
        if (all.maxY >= all.minY) *drawnTop = all.maxY;
    }
}

// A curve axis of a profile chart: its plot frame, the axis without its
// title, and the title above it.
bool drawProfileAxis(Chart* chart, ChartAxis* axis, int16_t number) {
    int32_t drawnTop = INT32_MIN;
    drawProfileAxisAlone(chart, axis, number, &drawnTop);
    return drawProfileTitle(chart, axis, number, drawnTop);
}

// A polar chart whose axes are not drawn still spans the circle of its
// radius axis around the centre: its legend and titles stand beside that
// circle, as with the grid (without it they had no plot to stand by).
void spanPolarCircle(Chart* chart, const ChartAxis& angle, const ChartAxis& radius) {
    const double r = radius.length;
    ExtentBox square = chart->plotExtent;
    square.minX = toDrawingCoord(chart, angle.originX - r);
    square.maxX = toDrawingCoord(chart, angle.originX + r);
    square.minY = toDrawingCoord(chart, angle.originY - r);
    square.maxY = toDrawingCoord(chart, angle.originY + r);
    square.minZ = square.maxZ = 0;
    unionExtent3D(&chart->textExtent, &square);
    unionExtent3D(&chart->plotExtent, &square);
    unionExtent3D(&chart->depthExtent, &square);
}

} // namespace

void setPolarGridOps(const PolarGridOps* ops) { gPolarGridOps = ops ? ops : &kNoPolarGrid; }

int16_t drawPolarGrid(Chart* chart) { return gPolarGridOps->drawPolarGrid ? gPolarGridOps->drawPolarGrid(chart) : 1; }

int16_t drawPolarAxes(Chart* chart) {
    if (gPolarGridOps->drawPolarAxes) return gPolarGridOps->drawPolarAxes(chart);
    spanPolarCircle(chart, chart->axes[0], chart->axes[3]);
    return 1;
}

int32_t drawAxisWall(Chart* chart, ChartAxis* axis) {
    if (!(axis->flags & kWall)) return 0;
    registerElement(chart, 1, 4, 4, kWallFlags, kChartAxesGroupBase);
    setElementId(chart, 1, 4);
    setAttributes(chart, &chart->plotFrame, &chart->plotFill);
    setPrimitiveLevel(chart, kWallLevel);
    setDrawFlags(chart, kWallDrawFlags);
    const double t = axis->tickSize / 10000.0;
    // The floor runs from the axis back into the depth, under the plot.
    const double depth = -chart->axes[19].length;
    if (chart->stateFlags & chartstate::turned)
        return emitBoxAt(chart, axis->originX - t, axis->originY, axis->offset, t, axis->length, depth);
    return emitBoxAt(chart, axis->originX, axis->originY - t, axis->offset, axis->length, t, depth);
}

void drawReferenceLine(Chart* chart, const ChartAxis* partner, const ChartAxis* axis, double scale, int16_t group,
                       int16_t partnerNumber, int16_t mark) {
    if (mark < 0 || mark > 2) return;
    const AxisMark& m = axis->marks[mark];
    if (m.kind == 0 || !isInRange(m.position, axis->minimum, axis->maximum)) return;
    if (m.line.width > 0 || (m.text && *m.text))
        registerElement(chart, partnerNumber, group, 4, kReferenceFlags, kChartAxesGroupBase);
    setElementId(chart, partnerNumber, group);
    setAttributes(chart, &m.line, nullptr);
    const auto t = static_cast<uint8_t>(axis->scaleTransform);
    const double d = (transformScale(t, m.position) - transformScale(t, axis->minimum)) * scale;
    const double x =
        (chart->stateFlags & chartstate::turned) ? partner->originX + axis->length - d : partner->originX + d;
    emitLineAt(chart, x, partner->originY, 0, x, partner->originY + partner->length, 0);
}

int16_t drawXAxes(Chart* chart) {
    ChartAxis& bottom = chart->axes[0];
    ChartAxis& topX = chart->axes[1];
    if (chart->bottomXInUse) registerAxisLine(chart, &bottom, 1);
    if (chart->topXInUse) registerAxisLine(chart, &topX, 2);
    const bool rowNumbers = (chart->layoutFlags & layoutflag::rowNumbers) != 0;

    // Rotated output stands the X axes upright for the pass.
    TurnedAxis turned[2];
    if (chart->stateFlags & chartstate::turned) {
        const double extent =
            std::max(getAxisChainOffset(chart->axes, &bottom), getAxisChainOffset(chart->axes, &topX));
        if (chart->bottomXInUse) turnUpright(chart, &bottom, 1, extent, &turned[0]);
        if (chart->topXInUse) turnUpright(chart, &topX, 2, extent, &turned[1]);
    }

    if (isDepthChart(chart)) {
        const int32_t wall = drawAxisWall(chart, &bottom);
        setLineSegmentValue(chart, bottom.tickSize < kThinWall ? 0 : wall);
        if (rowNumbers) {
            bottom.scaleTransform = 0;
        } else {
            const bool useBottom = chart->bottomXInUse != 0;
            ChartAxis& axis = useBottom ? bottom : topX;
            const int16_t n = useBottom ? 1 : 2;
            topX.flags &= ~kChartAxesFarSide;
            axis.flags |= kChartAxesHorizontalAxis;
            ChartLayoutWork* work = getLayoutWork(chart);
            double kept[3] = {0, 0, 0};
            double* corner = work ? work->farCorner[n - 1] : nullptr;
            if (corner) {
                for (int k = 0; k < 3; ++k) kept[k] = corner[k];
                corner[0] = axis.originX;
                corner[1] = axis.originY;
                corner[2] = axis.offset - chart->axes[19].length;
            }
            drawAxis(0, &axis, n, chart, 1);
            if (corner)
                for (int k = 0; k < 3; ++k) corner[k] = kept[k];
        }
        setLineSegmentValue(chart, 0);
    } else if (!rowNumbers && (bottom.valueMode & kChartAxesFromData)) {
        if (chart->bottomXInUse) {
            bottom.flags |= kChartAxesHorizontalAxis;
            drawAxis(kAutomaticAngle, &bottom, 1, chart, 0);
        }
        if (chart->topXInUse) {
            topX.flags |= kChartAxesHorizontalAxis;
            drawAxis(kAutomaticAngle, &topX, 2, chart, 0);
        }
        // The extra axes along x, once, against the left Y axis (the
        // right one without it): a second pass would draw each again.
        if (chart->leftYInUse || chart->rightYInUse) drawExtraXAxes(chart, chart->leftYInUse ? 4 : 5);
    }

    if (rowNumbers) {
        // The axis of the rows turns its own drawing about its origin: it
        // is laid out from the bottom axis as the plot has it.
        if (!isDepthChart(chart)) turned[0].record.reset();
        setElementId(chart, 1, 0);
        bottom.flags |= kChartAxesHorizontalAxis;
        const ChartAxis* partner = chart->leftYInUse ? &chart->axes[3] : &chart->axes[4];
        const bool named = (chart->layoutFlags & (layoutflag::columnsAsValues | layoutflag::columnsAsValues2)) != 0;
        // Class k of a box plot is column k: the names are indexed by column.
        char* const* texts = named ? chart->dataStore.columnNames : nullptr;
        drawCategoryAxis(chart, &bottom, 1, partner, texts, isDepthChart(chart) ? 1 : 0,
                         named ? 0 : static_cast<int16_t>(chart->layoutFlags & layoutflag::bars));
        setLineSegmentValue(chart, 0);
    }
    if (isProfileChart(chart)) drawProfileGrids(chart);
    return 1;
}

namespace {

// The Y axes of rotated output, each lying along the X direction.
int16_t drawTurnedYAxes(Chart* chart) {
    ChartAxis& bottom = chart->axes[0];
    ChartAxis& left = chart->axes[3];
    ChartAxis& right = chart->axes[4];
    const bool depth = isDepthChart(chart);
    const bool boxes = (chart->stateFlags & chartstate::wallsAsBoxes) != 0;
    if (isProfileChart(chart)) {
        // The axes lie side by side, each title above its own axis; a title
        // wider than its axis reaches over its neighbours, and so all stand
        // above the highest of the axes' labels (a title above an axis whose
        // end labels were left out stood on its neighbour's label).
        int32_t top = INT32_MIN, rowStart = INT32_MAX, rowEnd = INT32_MIN;
        for (int32_t n = 1; n <= profileChartAxesCurveCount(chart); ++n) {
            const int16_t number = profileAxisNumber(chart, n);
            if (!number) continue;
            const ChartAxis& a = chart->axes[number - 1];
            rowStart = std::min(rowStart, toDrawingCoord(chart, std::min(a.originY, a.originY + a.length)));
            rowEnd = std::max(rowEnd, toDrawingCoord(chart, std::max(a.originY, a.originY + a.length)));
            TurnedAxis turned;
            layAlong(chart, &chart->axes[number - 1], number, 2, &turned);
            int32_t drawnTop = INT32_MIN;
            drawProfileAxisAlone(chart, &chart->axes[number - 1], number, &drawnTop);
            top = std::max(top, drawnTop);
        }
        for (int32_t n = 1; n <= profileChartAxesCurveCount(chart); ++n) {
            const int16_t number = profileAxisNumber(chart, n);
            if (!number) continue;
            TurnedAxis turned;
            layAlong(chart, &chart->axes[number - 1], number, 2, &turned);
            if (!drawProfileTitle(chart, &chart->axes[number - 1], number, top, rowStart, rowEnd)) return 0;
        }
        return 1;
    }
    if (chart->leftYInUse) {
        TurnedAxis turned;
        layAlong(chart, &left, 4, 1, &turned);
        drawPlotFrame(chart, &left, 4);
        if (depth && !(left.flags & kRightYAxis) && (left.flags & kWall)) {
            double t = left.tickSize / 10000.0;
            if (boxes && (bottom.flags & kWall) && !(bottom.flags & kRightYAxis)) t += bottom.tickSize / 10000.0;
            drawTurnedWall(chart, &left, 4, t);
            if (!drawAxis(-90, &left, 4, chart, 1) && (chart->stateFlags & chartstate::error)) return 0;
        } else {
            if (depth && boxes) registerElement(chart, 4, 4, 4, kWallFlags, kChartAxesGroupBase);
            if (!drawAxis(kAutomaticAngle, &left, 4, chart, 0) && (chart->stateFlags & chartstate::error)) return 0;
        }
    }
    if (chart->rightYInUse) {
        TurnedAxis turned;
        layAlong(chart, &right, 5, 1, &turned);
        if (depth && !chart->leftYInUse && boxes) drawTurnedWall(chart, &right, 5, right.tickSize / 10000.0);
        if (!chart->leftYInUse) drawPlotFrame(chart, &right, 5);
        if (!drawAxis(kAutomaticAngle, &right, 5, chart, 0) && (chart->stateFlags & chartstate::error)) return 0;
    }
    return 1;
}

} // namespace

int16_t drawYAxes(Chart* chart) {
    ChartAxis& bottom = chart->axes[0];
    ChartAxis& left = chart->axes[3];
    ChartAxis& right = chart->axes[4];
    if (chart->leftYInUse) registerAxisLine(chart, &left, 4);
    if (isProfileChart(chart))
        for (int32_t n = 2; n <= profileChartAxesCurveCount(chart); ++n)
            if (const int16_t number = profileAxisNumber(chart, n); number && number != 4)
                registerAxisLine(chart, &chart->axes[number - 1], number);
    if (chart->rightYInUse) registerAxisLine(chart, &right, 5);

    if (chart->stateFlags & chartstate::turned) return drawTurnedYAxes(chart);
    if (isDepthChart(chart)) {
        int16_t columns[kChartAxisCount + 1] = {};
        columns[1] = static_cast<int16_t>(chart->bottomXInUse);
        columns[2] = static_cast<int16_t>(chart->topXInUse);
        columns[4] = static_cast<int16_t>(chart->leftYInUse);
        columns[5] = static_cast<int16_t>(chart->rightYInUse);
        columns[20] = static_cast<int16_t>(chart->zInUse);
        columns[21] = static_cast<int16_t>(chart->z2InUse);
        // The walls stand at the chart's depth (the depth axis's length),
        // with no gap between them and the plot.
        return drawAxes3D(chart, columns, 1, 0.0) ? 1 : 0;
    }
    if (isProfileChart(chart)) {
        for (int32_t n = 1; n <= profileChartAxesCurveCount(chart); ++n)
            if (const int16_t number = profileAxisNumber(chart, n))
                if (!drawProfileAxis(chart, &chart->axes[number - 1], number)) return 0;
        return 1;
    }
    if (chart->leftYInUse) {
        if (bottom.valueMode & kChartAxesAngleModes) {
            if ((chart->kindFlags & kPolarGridKind) && (chart->templateCurve.options & kChartAxesPolarGridOption)) {
                if (!drawPolarGrid(chart)) return 0;
            } else if (!drawPolarAxes(chart)) {
                return 0;
            }
        } else {
            drawPlotFrame(chart, &left, 4);
            if (!drawAxis(kAutomaticAngle, &left, 4, chart, 0) && (chart->stateFlags & chartstate::error)) return 0;
        }
    }
    if (chart->rightYInUse) {
        if (!chart->leftYInUse) drawPlotFrame(chart, &right, 5);
        if (!drawAxis(kAutomaticAngle, &right, 5, chart, 0) && (chart->stateFlags & chartstate::error)) return 0;
    }
    // The extra axes along y, once, against the bottom X axis (the top one
    // without it).
    if (chart->bottomXInUse || chart->topXInUse) drawExtraYAxes(chart, chart->bottomXInUse ? 1 : 2);
    return 1;
}

void drawYWallAndGrid(Chart* chart, double from, double to, ChartAxis* axis) {
    setElementId(chart, 4, 4);
    setAttributes(chart, &chart->plotFrame, &chart->plotFill);
    setPrimitiveLevel(chart, kWallLevel);
    setDrawFlags(chart, kWallDrawFlags);
    if (chart->stateFlags & chartstate::wallsAsBoxes) {
        emitBoxAt(chart, from, axis->originY, axis->offset, to - from, axis->length, -axis->tickSize / 10000.0);
    } else if (!(axis->flags & (kRightYAxis | kWall))) {
        setElementId(chart, 0, 4);
        setAttributes(chart, &axis->axisLine, nullptr);
        emitLineAt(chart, axis->originX, axis->originY, axis->offset, axis->originX, axis->originY + axis->length,
                   axis->offset);
    }
    const int16_t ids[2] = {1, 8};
    for (int k = 0; k < 2; ++k) {
        const AxisTickSet& list = axis->tickSets[k];
        if (!(list.flags & gridflag::on) || list.values.count <= 0) continue;
        setElementId(chart, ids[k], 4);
        drawGridLines(chart, axis, from, to, list);
    }
}

int16_t drawChartAxes(Chart* chart) {
    const bool depth = isDepthChart(chart);
    const bool turned = (chart->stateFlags & chartstate::turned) != 0;
    const TextsReadFromEitherSide readable(chart, depth);
    bool xDrawn = false;
    if (depth && (!turned || (!chart->leftYInUse && chart->rightYInUse))) {
        drawXAxes(chart);
        xDrawn = true;
    }
    const int16_t y = drawYAxes(chart);
    if (y && !xDrawn && !depth) {
        drawXAxes(chart);
    } else if (y && !xDrawn && chart->leftYInUse) {
        // Rotated output: the left wall and the grid of the left Y axis
        // across the plot to its far corner.
        drawXAxes(chart);
        ChartAxis& left = chart->axes[3];
        const double* corner = farCornerOfChartAxes(chart, 4);
        drawYWallAndGrid(chart, left.originX, corner ? corner[0] : left.originX + chart->axes[0].length, &left);
    }
    for (ChartAxis& a : chart->axes) a.flags2 &= ~kDrawnMark;
    return y;
}
