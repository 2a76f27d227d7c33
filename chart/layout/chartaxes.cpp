// The axes, walls and grid lines of a chart, in the order they are drawn.
#include "chart/layout/chartaxes.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "chart/layout/axislayout.h"
#include "chart/layout/axisrecordguard.h"
#include "chart/layout/axischain.h"
#include "chart/layout/categoryaxis.h"
#include "chart/layout/curvecount.h"
#include "chart/layout/depthwalls.h"
#include "chart/layout/elementregistry.h"
#include "chart/layout/emitstate.h"
#include "chart/layout/emitters.h"
#include "chart/layout/gridlines.h"
#include "chart/layout/layoutwork.h"
#include "chart/layout/plotframe.h"
#include "chart/layout/scaletransform.h"
#include "chart/model/chart.h"
#include "chart/model/drawingcoord.h"

namespace {

constexpr PolarGridOps kNoPolarGrid{};
const PolarGridOps* gPolarGridOps = &kNoPolarGrid;

// Chart::kindFlags
constexpr uint32_t kDepthKind = 0x01;
constexpr uint32_t kPolarGridKind = 0x800;
constexpr uint32_t kPolarGridOption = 0x200; // template options
// ChartAxis::flags
constexpr uint32_t kFarSide = 0x02;
constexpr uint32_t kWall = 0x10;
constexpr uint32_t kHorizontalAxis = 0x2000;
constexpr uint32_t kRightYAxis = 0x4000000;
// ChartAxis::flags2
constexpr uint32_t kDrawnMark = 0x04;
// ChartAxis::valueMode
constexpr int16_t kFromData = 0x01;
constexpr int16_t kAngleModes = 0x1fe;

constexpr int16_t kAutomaticAngle = -1000;
constexpr int32_t kWallFlags = 532;
constexpr int32_t kReferenceFlags = 517;
constexpr int16_t kGroupBase = 20000;
constexpr int16_t kWallLevel = 255;
constexpr uint16_t kWallDrawFlags = 13;
constexpr int32_t kThinWall = 300;

double* farCornerOf(Chart* chart, int n) {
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
    double* corner = farCornerOf(chart, n);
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
    double* corner = farCornerOf(chart, n);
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
    registerElement(chart, n, 4, 4, kWallFlags, kGroupBase);
    setElementId(chart, n, 4);
    setAttributes(chart, &chart->plotFrame, &chart->plotFill);
    setPrimitiveLevel(chart, kWallLevel);
    setDrawFlags(chart, kWallDrawFlags);
    emitBoxAt(chart, axis->originX, axis->originY - thickness, axis->offset, axis->length, thickness,
              chart->axes[19].length);
}

bool isDepthChart(const Chart* chart) { return (chart->kindFlags & kDepthKind) != 0; }

int16_t drawPolarGrid(Chart* chart) { return gPolarGridOps->drawPolarGrid ? gPolarGridOps->drawPolarGrid(chart) : 1; }

} // namespace

void setPolarGridOps(const PolarGridOps* ops) { gPolarGridOps = ops ? ops : &kNoPolarGrid; }

int32_t drawAxisWall(Chart* chart, ChartAxis* axis) {
    if (!(axis->flags & kWall)) return 0;
    registerElement(chart, 1, 4, 4, kWallFlags, kGroupBase);
    setElementId(chart, 1, 4);
    setAttributes(chart, &chart->plotFrame, &chart->plotFill);
    setPrimitiveLevel(chart, kWallLevel);
    setDrawFlags(chart, kWallDrawFlags);
    const double t = axis->tickSize / 10000.0;
    const double depth = chart->axes[19].length;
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
        registerElement(chart, partnerNumber, group, 4, kReferenceFlags, kGroupBase);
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
            topX.flags &= ~kFarSide;
            axis.flags |= kHorizontalAxis;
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
    } else if (!rowNumbers && (bottom.valueMode & kFromData)) {
        if (chart->bottomXInUse) {
            bottom.flags |= kHorizontalAxis;
            drawAxis(kAutomaticAngle, &bottom, 1, chart, 0);
        }
        if (chart->topXInUse) {
            topX.flags |= kHorizontalAxis;
            drawAxis(kAutomaticAngle, &topX, 2, chart, 0);
        }
    }

    if (rowNumbers) {
        setElementId(chart, 1, 0);
        bottom.flags |= kHorizontalAxis;
        const ChartAxis* partner = chart->leftYInUse ? &chart->axes[3] : &chart->axes[4];
        const bool named = (chart->layoutFlags & (layoutflag::columnsAsValues | layoutflag::columnsAsValues2)) != 0;
        char* const* texts = named && chart->dataStore.columnNames ? chart->dataStore.columnNames + 1 : nullptr;
        drawCategoryAxis(chart, &bottom, 1, partner, texts, isDepthChart(chart) ? 1 : 0,
                         named ? 0 : static_cast<int16_t>(chart->layoutFlags & layoutflag::bars));
        setLineSegmentValue(chart, 0);
    }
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
            if (depth && boxes) registerElement(chart, 4, 4, 4, kWallFlags, kGroupBase);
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
        return drawAxes3D(chart, columns, 1, chart->axes[19].length) ? 1 : 0;
    }
    if (chart->leftYInUse) {
        if (bottom.valueMode & kAngleModes) {
            if ((chart->kindFlags & kPolarGridKind) && (chart->templateCurve.options & kPolarGridOption) &&
                !drawPolarGrid(chart))
                return 0;
        } else {
            drawPlotFrame(chart, &left, 4);
            if (!drawAxis(kAutomaticAngle, &left, 4, chart, 0) && (chart->stateFlags & chartstate::error)) return 0;
        }
    }
    if (chart->rightYInUse) {
        if (!chart->leftYInUse) drawPlotFrame(chart, &right, 5);
        if (!drawAxis(kAutomaticAngle, &right, 5, chart, 0) && (chart->stateFlags & chartstate::error)) return 0;
    }
    return 1;
}

int16_t drawChartAxes(Chart* chart) {
    const bool depth = isDepthChart(chart);
    const bool turned = (chart->stateFlags & chartstate::turned) != 0;
    bool xDrawn = false;
    if (depth && (!turned || (!chart->leftYInUse && chart->rightYInUse))) {
        drawXAxes(chart);
        xDrawn = true;
    }
    const int16_t y = drawYAxes(chart);
    if (y && !xDrawn && (!depth || chart->leftYInUse)) drawXAxes(chart);
    for (ChartAxis& a : chart->axes) a.flags2 &= ~kDrawnMark;
    return y;
}
