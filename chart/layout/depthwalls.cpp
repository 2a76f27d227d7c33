// Walls and wall grids of charts drawn with depth.
#include "chart/layout/depthwalls.h"

#include <cmath>
#include <utility>
#include <initializer_list>

#include "chart/layout/axisitems.h"
#include "chart/layout/axislayout.h"
#include "chart/layout/categoryaxis.h"
#include "chart/layout/chartprimitive.h"
#include "chart/layout/elementregistry.h"
#include "chart/layout/emitstate.h"
#include "chart/layout/emitters.h"
#include "chart/layout/layoutwork.h"
#include "chart/layout/valuelist.h"
#include "chart/model/chart.h"
#include "graph/model/recordlist.h"
#include "graphics/styleentry.h"

namespace {

constexpr uint32_t kFarSide = 0x02;
constexpr uint32_t kWallsWanted = 0x02; // Chart::stateFlags
constexpr uint32_t kWithDepth = 0x01;   // Chart::kindFlags

int16_t numberOf(const Chart* chart, const ChartAxis* axis) { return static_cast<int16_t>(axis - chart->axes + 1); }

double farZ(const Chart* chart, const ChartAxis* axis) {
    const ChartLayoutWork* work = getLayoutWork(chart);
    const int16_t n = numberOf(chart, axis);
    if (!work || n < 1 || n > kChartAxisCount) return axis->offset;
    return work->farCorner[n - 1][2];
}

// Calls line(p) for every (interval + 1)-th stored position, leaving out
// those at the ends with omitEdges.
template <typename Line>
void forGridPositions(const ChartAxis* axis, const AxisTickSet& grid, bool omitEdges, Line line) {
    const double eps = axis->length / 1000;
    int32_t counter = 1;
    for (int32_t i = 0; i < grid.values.count; ++i) {
        const double p = getValueListItem(&grid.values, i);
        if (omitEdges && (std::fabs(p) <= eps || std::fabs(p - axis->length) <= eps)) continue;
        if (--counter > 0) continue;
        counter += grid.length + 1;
        line(p);
    }
}

} // namespace

int16_t isWallOutlineVisible(const Chart* chart) {
    return (chart->stateFlags & kWallsWanted) && chart->plotFrame.width > 0 &&
                   linebits::lineType(chart->plotFrame.packed) == 1
               ? 1
               : 0;
}

void emitBackWall(Chart* chart, int32_t* faceA, int32_t* faceB, double depth, int16_t number, const ChartAxis* yAxis,
                  const ChartAxis* xAxis) {
    *faceA = *faceB = 0;
    if (!(chart->stateFlags & kWallsWanted)) return;
    if (!(yAxis->flags & depthwall::wall)) registerElement(chart, number, 4, 4, 0x14, 20000);
    setElementId(chart, number, 4);
    setAttributes(chart, &chart->plotFrame, &chart->plotFill);
    setPrimitiveLevel(chart, 255);
    setDrawFlags(chart, 0x0d);
    const int32_t box = emitBoxAt(chart, xAxis->originX - depth, xAxis->originY, farZ(chart, yAxis),
                                  xAxis->length + 2 * depth, yAxis->length, -yAxis->tickSize / 10000.0);
    if (box <= 3) return;
    *faceA = box - 3;
    *faceB = box - 1;
}

void drawWallGridY(Chart* chart, const ChartAxis* yAxis, double x1, double x2, const AxisTickSet& grid,
                   int16_t omitEdges) {
    setAttributeRecord(chart, &grid.line);
    const double z = farZ(chart, yAxis);
    forGridPositions(yAxis, grid, omitEdges != 0,
                     [&](double p) { emitLineAt(chart, x1, yAxis->originY + p, z, x2, yAxis->originY + p, z); });
}

void drawWallGridX(Chart* chart, const ChartAxis* xAxis, double y1, double y2, const AxisTickSet& grid,
                   int16_t omitEdges) {
    setAttributeRecord(chart, &grid.line);
    const double z = farZ(chart, xAxis);
    forGridPositions(xAxis, grid, omitEdges != 0,
                     [&](double p) { emitLineAt(chart, xAxis->originX + p, y1, z, xAxis->originX + p, y2, z); });
}

void drawDepthGrid(Chart* chart, const ChartAxis* axis, const AxisTickSet& grid) {
    setAttributeRecord(chart, &grid.line);
    const ChartLayoutWork* work = getLayoutWork(chart);
    const int16_t n = numberOf(chart, axis);
    const double farX = work && n >= 1 && n <= kChartAxisCount ? work->farCorner[n - 1][0] : axis->originX;
    forGridPositions(axis, grid, false,
                     [&](double q) { emitLineAt(chart, farX, axis->originY, -q, axis->originX, axis->originY, -q); });
}

int16_t drawAxisForDepth(Chart* chart, ChartAxis* axis, int16_t number) {
    int16_t orientation = 0;
    if ((chart->stateFlags & kWallsWanted) && (axis->flags & depthwall::noWall))
        orientation = (axis->flags & kFarSide) ? 90 : -90;
    return drawAxis(orientation, axis, number, chart, 1);
}

int16_t commitAxisObjects(Chart* chart, int16_t a, int16_t b) {
    if (!(chart->kindFlags & kWithDepth)) return 1;
    for (const int16_t n : {a, b}) {
        if (n < 1 || n > kChartAxisCount) continue;
        ChartAxis& axis = chart->axes[n - 1];
        if (!axis.drawnItems) continue;
        const bool wall = (axis.flags & depthwall::wall) != 0;
        mergeAxisItems(chart, axis.drawnItems, wall ? static_cast<int16_t>(10000 + n) : int16_t{0},
                       wall ? static_cast<int16_t>(30500 + n) : int16_t{0});
        axis.drawnItems = nullptr;
    }
    return 1;
}

namespace {

int16_t drawAxisAtEdge(Chart* chart, ChartAxis* axis, int16_t number, bool back) {
    if (back)
        axis->flags |= kFarSide;
    else
        axis->flags &= ~kFarSide;
    ChartLayoutWork* work = getLayoutWork(chart);
    if (work && number >= 1 && number <= kChartAxisCount) {
        double* corner = work->farCorner[number - 1];
        corner[0] = axis->originX;
        if (!(axis->flags & depthwall::wall)) corner[1] = axis->originY;
    }
    const int16_t r = drawAxisForDepth(chart, axis, number);
    setLineSegmentValue(chart, 0);
    return r;
}

} // namespace

int16_t drawAxisAtFront(Chart* chart, ChartAxis* axis, int16_t number) {
    return drawAxisAtEdge(chart, axis, number, false);
}

int16_t drawAxisAtBack(Chart* chart, ChartAxis* axis, int16_t number) {
    return drawAxisAtEdge(chart, axis, number, true);
}

int16_t mirrorAxisTexts3D(int16_t orientation, ChartAxis* axis, int16_t number, Chart* chart, int16_t categoryAxis) {
    (void)orientation; // the axis is laid out as an ordinary one and mirrored
    const bool measuring = (chart->stateFlags & chartstate::measuring) != 0;
    const int32_t first = measuring ? 0 : countRecords(chart->primitives, 0) + 1;
    axis->flags |= depthwall::drawnIn3D;
    const int16_t r = categoryAxis ? drawCategoryAxis(chart, axis, number, nullptr, nullptr, 0, 0)
                                   : drawAxis(0, axis, number, chart, 0);
    if (measuring) return r;
    const int32_t last = countRecords(chart->primitives, 0);
    for (int32_t i = first; i <= last; ++i) {
        auto* p = static_cast<ChartPrimitive*>(getRecord(chart->primitives, i));
        if (!p || primitiveKind(p) != primkind::text) continue;
        ChartPoint* corners = primitivePoints(p);
        std::swap(corners[0], corners[1]);
        std::swap(corners[2], corners[3]);
    }
    return r;
}
