// The curve passes of the chart layout drawing through the renderers'
// operations: the bar curves of a chart.
#include "chart/render/curverendering.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

#include "chart/layout/curvepasses.h"
#include "chart/layout/curverenderers.h"
#include "chart/layout/elementregistry.h"
#include "chart/layout/legendentry.h"
#include "chart/model/chart.h"
#include "framework/base/matrix.h"
#include "framework/base/missingvalue.h"
#include "renderfixture.h"

namespace {

// Column 1 X, columns 2 and 3 the Y values of curves 1 and 2.
RenderChartPtr makeLineChart() {
    RenderChartPtr chart = makeRenderChart();
    ChartDataStore& s = chart->dataStore;
    s.rows = 3;
    s.columns = 3;
    s.cells = static_cast<double**>(allocMatrix(4, 4, sizeof(double)));
    const double rows[3][3] = {{1, 2, 8}, {2, 4, 7}, {3, 6, 6}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) s.cells[r + 1][c + 1] = rows[r][c];
    chart->curveCount = 2;
    chart->version = kChartRecordVersion;
    chart->valueBoxes[0].value1 |= static_cast<int32_t>(legendflag::off);
    for (int k = 1; k <= 2; ++k) {
        ChartCurve& c = chart->slots[k];
        c.options = 0x01;
        c.xAxis = 1;
        c.yAxis = 4;
        c.xColumn = 1;
        c.yColumn = k + 1;
        c.line2.width = 1;
    }
    return chart;
}

// One curve of a 3-D line chart in depth over six rows (X, Y), the band
// 0.1 cm wide and 1 cm deep; its "Rows sorted by X" bit (options5
// 0x100000) as given.
RenderChartPtr makeRibbonChart(const double (&values)[6][2], uint32_t options, uint32_t options5) {
    RenderChartPtr chart = makeLineChart();
    ChartDataStore& s = chart->dataStore;
    freeMatrix(s.cells);
    s.rows = 6;
    s.cells = static_cast<double**>(allocMatrix(7, 4, sizeof(double)));
    for (int r = 0; r < 6; ++r) {
        s.cells[r + 1][1] = values[r][0];
        s.cells[r + 1][2] = values[r][1];
        s.cells[r + 1][3] = 1;
    }
    chart->curveCount = 1;
    chart->kindFlags |= 0x8001;
    ChartCurve& c = chart->slots[1];
    c.options = options;
    c.options5 = (c.options5 & ~uint32_t{0x100000}) | options5; // a new chart's curves sort their rows
    c.shapeValues[1] = 1.0;                                     // its depth
    c.shapeValues[2] = 0.1;                                     // the band's width
    c.fill2.kind = 1;
    return chart;
}

// The widest stretch along X of a face seen from the front.
int32_t widestFrontFace(const Chart* chart) {
    int32_t widest = 0;
    for (const EmittedPrimitive& p : drawnPrimitives(chart)) {
        int32_t left = INT32_MAX, right = INT32_MIN;
        bool upright = true;
        for (const ChartPoint& q : p.points) {
            left = std::min(left, q.x), right = std::max(right, q.x);
            upright = upright && q.z == p.points[0].z;
        }
        if (upright && !p.points.empty()) widest = std::max(widest, right - left);
    }
    return widest;
}

class CurveRenderingTest : public ::testing::Test {
protected:
    void SetUp() override { installCurveRenderers(); }
    void TearDown() override { setCurveRendererOps(nullptr); }
};

TEST_F(CurveRenderingTest, BarCurvesGoToTheBarRenderer) {
    RenderChartPtr chart = makeLineChart();
    chart->curveCount = 1;
    chart->slots[1].options = 0x04;
    chart->slots[1].shapeValues[3] = 50;
    int32_t depth = 0;
    ASSERT_EQ(drawChartCurves(chart.get(), &chart->axes[0], &depth), 1);
    // Three bars, one per row, in the curve line with the area fill.
    const std::vector<EmittedPrimitive> bars = drawnPrimitives(chart.get());
    EXPECT_GE(bars.size(), 3u);
    for (const EmittedPrimitive& p : bars) {
        EXPECT_EQ(p.attrRecord, &chart->slots[1].line2);
        EXPECT_EQ(p.attrData, &chart->slots[1].fill2);
    }
    EXPECT_FALSE(chart->stateFlags & chartstate::error);
}

// Two ribbons of a 3-D line chart (a line with block bars in depth), each
// with a gap of 0.5 cm before it and a depth of 1 cm: the layout gives the
// depth axis 3 cm for them and starts the curves at its back. Each ribbon
// fills its own share, the last curve at the back and the first at the
// front, all of them between the front (0) and the back wall (-3 cm); the
// bands drawn from the gap reached 0.5 cm behind the back wall, overlapped
// one another and left the front third empty.
TEST_F(CurveRenderingTest, RibbonsFillTheirSharesOfTheDepthBetweenTheWalls) {
    RenderChartPtr chart = makeLineChart();
    chart->kindFlags |= 0x8001; // a 3-D line chart in depth
    for (int k = 1; k <= 2; ++k) {
        ChartCurve& c = chart->slots[k];
        c.options = 0x1001; // a line with block bars: a ribbon
        c.depthOffset = 0.5;
        c.shapeValues[1] = 1.0; // its depth
        c.shapeValues[2] = 0.1; // its width
        c.fill2.kind = 1;
    }
    int32_t depth = -30000;
    ASSERT_EQ(drawChartCurves(chart.get(), &chart->axes[0], &depth), 1);
    EXPECT_FALSE(chart->stateFlags & chartstate::error);
    int32_t nearest[3] = {INT32_MIN, INT32_MIN, INT32_MIN}, farthest[3] = {INT32_MAX, INT32_MAX, INT32_MAX};
    for (const EmittedPrimitive& p : drawnPrimitives(chart.get())) {
        const int curve = p.elementId - 21;
        ASSERT_TRUE(curve == 1 || curve == 2) << p.elementId;
        for (const ChartPoint& q : p.points) {
            nearest[curve] = std::max(nearest[curve], q.z);
            farthest[curve] = std::min(farthest[curve], q.z);
        }
    }
    EXPECT_EQ(nearest[2], -15000) << "the last curve: its gap at the back, then its depth";
    EXPECT_EQ(farthest[2], -25000);
    EXPECT_EQ(nearest[1], 0) << "the first curve at the front";
    EXPECT_EQ(farthest[1], -10000);
    EXPECT_EQ(depth, 0) << "the whole depth used";
}

// The ribbon chart's kinds in depth, curve 1 at 2, 4, 6 on a Y axis from 0
// to 10 (100000 drawing units): its ribbon is a band along the line, clear
// of the floor; its wall (the filled line with block bars) is the area down
// to the axis's minimum, in the same share of the depth. The walls were
// drawn as ribbons, so that the panel's "Walls" showed bands.
TEST_F(CurveRenderingTest, ARibbonIsABandAndAWallReachesTheFloor) {
    struct Case {
        const char* kind;
        uint32_t options;
        bool toFloor;
    };
    const Case cases[] = {{"ribbon", 0x101001, false}, {"wall", 0x101201, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.kind);
        RenderChartPtr chart = makeLineChart();
        chart->curveCount = 1;
        chart->kindFlags |= 0x8001;
        ChartCurve& c = chart->slots[1];
        c.options = k.options;
        c.shapeValues[1] = 1.0; // its depth
        c.shapeValues[2] = 0.1; // the band's width
        c.fill2.kind = 1;
        int32_t depth = -10000;
        ASSERT_EQ(drawChartCurves(chart.get(), &chart->axes[0], &depth), 1);
        EXPECT_FALSE(chart->stateFlags & chartstate::error);
        int32_t lowest = INT32_MAX, nearest = INT32_MIN, farthest = INT32_MAX;
        for (const EmittedPrimitive& p : drawnPrimitives(chart.get())) {
            EXPECT_EQ(p.elementId, 22);
            for (const ChartPoint& q : p.points) {
                lowest = std::min(lowest, q.y);
                nearest = std::max(nearest, q.z);
                farthest = std::min(farthest, q.z);
            }
        }
        if (k.toFloor)
            EXPECT_EQ(lowest, 0) << "down to the axis's minimum";
        else
            EXPECT_GT(lowest, 15000) << "along the line, above the floor";
        EXPECT_EQ(nearest, 0) << "its share of the depth";
        EXPECT_EQ(farthest, -10000);
    }
}

// A ribbon and a wall over rows with an empty cell, X 1..6 and Y 2, 4,
// empty, 6, 5, 7 on axes from 0 to 10: the empty row is left out and the
// band joins its neighbours (as the wall and the 3-D line do), every face
// between the first and the last X, a ribbon clear of the floor. The empty
// value was drawn as a point of its own, at the corner of the plot box or
// at the top of the drawing space (a face shot out of the chart to its
// frame).
TEST_F(CurveRenderingTest, AnEmptyValueIsLeftOutOfARibbon) {
    struct Case {
        const char* kind;
        uint32_t options;
        int32_t lowest; // the least height of a face
    };
    const Case cases[] = {{"ribbon", 0x101001, 15000}, {"wall", 0x101201, 0}};
    const double values[6][2] = {{1, 2}, {2, 4}, {3, kMissingValue}, {4, 6}, {5, 5}, {6, 7}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.kind);
        RenderChartPtr chart = makeRibbonChart(values, k.options, 0);
        int32_t depth = -10000;
        ASSERT_EQ(drawChartCurves(chart.get(), &chart->axes[0], &depth), 1);
        EXPECT_FALSE(chart->stateFlags & chartstate::error);
        const std::vector<EmittedPrimitive> faces = drawnPrimitives(chart.get());
        ASSERT_FALSE(faces.empty());
        int32_t left = INT32_MAX, right = INT32_MIN, lowest = INT32_MAX, highest = INT32_MIN;
        double broadest = 0; // the largest face seen from the front
        for (const EmittedPrimitive& p : faces) {
            bool upright = true;
            double area = 0;
            for (size_t i = 0; i < p.points.size(); ++i) {
                const ChartPoint& q = p.points[i];
                const ChartPoint& n = p.points[(i + 1) % p.points.size()];
                left = std::min(left, q.x), right = std::max(right, q.x);
                lowest = std::min(lowest, q.y), highest = std::max(highest, q.y);
                upright = upright && q.z == p.points[0].z;
                area += static_cast<double>(q.x) * n.y - static_cast<double>(n.x) * q.y;
            }
            if (upright) broadest = std::max(broadest, std::abs(area) / 2);
        }
        // The band's half width (500) either side of its line.
        EXPECT_GE(left, 9000);
        EXPECT_LE(right, 61000);
        EXPECT_LE(highest, 71000);
        if (k.lowest)
            EXPECT_GT(lowest, k.lowest) << "along the line, above the floor";
        else
            EXPECT_EQ(lowest, 0) << "down to the axis's minimum";
        EXPECT_GT(broadest, 0) << "a band, not a flat line";
    }
}

// A ribbon over unsorted X (3, 1, 2, 5, 4, 6): with "Rows sorted by X" (the
// curve's options5 0x100000) it runs from the least X to the greatest, one
// step (1 cm) a segment, as its line does; without the switch it follows
// the rows as they stand (a segment from X 2 to X 5). The ribbon followed
// the rows whatever the switch said.
TEST_F(CurveRenderingTest, ARibbonFollowsTheRowsSortedByXWhenAsked) {
    const double values[6][2] = {{3, 2}, {1, 4}, {2, 3}, {5, 6}, {4, 5}, {6, 7}};
    struct Case {
        const char* kind;
        uint32_t options5;
        bool sorted;
    };
    const Case cases[] = {{"sorted", 0x100000, true}, {"as the rows stand", 0, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.kind);
        RenderChartPtr chart = makeRibbonChart(values, 0x101001, k.options5);
        int32_t depth = -10000;
        ASSERT_EQ(drawChartCurves(chart.get(), &chart->axes[0], &depth), 1);
        EXPECT_FALSE(chart->stateFlags & chartstate::error);
        if (k.sorted)
            EXPECT_LT(widestFrontFace(chart.get()), 12000);
        else
            EXPECT_GT(widestFrontFace(chart.get()), 25000);
        const ChartDataStore& s = chart->dataStore;
        for (int r = 0; r < 6; ++r) EXPECT_EQ(s.cells[r + 1][1], values[r][0]) << "the rows stay as they stand";
    }
}

// Stacked bars (bar curves with the stacked bit, the chart's stacked layout
// flag) over the rows as categories, the rows 2 | 1, 4 | 2, 6 | 3 on a Y
// axis from 0 to 10 (10000 drawing units a unit): each row
// has the bar of curve 1 from the axis to its value and the bar of curve 2
// from there to the sum. The curves' own pass leaves stacked curves to the
// stacked pass, which drew only stacked areas: a stacked bar chart showed
// its axes and nothing else.
TEST_F(CurveRenderingTest, StackedBarsStandOnTheSumsBelowThem) {
    RenderChartPtr chart = makeLineChart();
    for (int r = 1; r <= 3; ++r) chart->dataStore.cells[r][3] = r;
    chart->layoutFlags |= 0x01 | 0x200000; // stacked curves, the rows as categories
    for (int k = 1; k <= 2; ++k) {
        chart->slots[k].options = 0x04 | 0x08;
        chart->slots[k].shapeValues[3] = 50;
    }
    int32_t depth = 0;
    ASSERT_EQ(drawChartCurves(chart.get(), &chart->axes[0], &depth), 1);
    EXPECT_FALSE(chart->stateFlags & chartstate::error);
    // Each bar's low and high Y, by curve and ordered by X.
    std::vector<std::pair<int32_t, std::pair<int32_t, int32_t>>> bars[3];
    for (const EmittedPrimitive& p : drawnPrimitives(chart.get())) {
        int k = p.attrData == &chart->slots[1].fill2 ? 1 : p.attrData == &chart->slots[2].fill2 ? 2 : 0;
        if (k == 0 || p.points.empty()) continue;
        int32_t x0 = INT32_MAX, y0 = INT32_MAX, y1 = INT32_MIN;
        for (const ChartPoint& q : p.points) x0 = std::min(x0, q.x), y0 = std::min(y0, q.y), y1 = std::max(y1, q.y);
        bars[k].push_back({x0, {y0, y1}});
    }
    ASSERT_EQ(bars[1].size(), 3u) << "curve 1: a bar per row";
    ASSERT_EQ(bars[2].size(), 3u) << "curve 2: a bar per row";
    std::sort(bars[1].begin(), bars[1].end());
    std::sort(bars[2].begin(), bars[2].end());
    const int32_t first[3] = {2, 4, 6}, sums[3] = {3, 6, 9};
    for (int r = 0; r < 3; ++r) {
        SCOPED_TRACE(r + 1);
        EXPECT_EQ(bars[1][r].second.first, 0);
        EXPECT_EQ(bars[1][r].second.second, first[r] * 10000);
        EXPECT_EQ(bars[2][r].second.first, first[r] * 10000) << "on the bar below";
        EXPECT_EQ(bars[2][r].second.second, sums[r] * 10000) << "up to the sum";
    }
}

} // namespace
