// Walls of charts drawn with depth: the back wall and its faces, grid lines
// on the walls whose outermost lines give way to a visible wall outline,
// the floor grid of the depth axis, axes without wall laid out into the
// depth, and the merge of set-aside axis parts.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <vector>

#include "chart/layout/axislayout.h"
#include "chart/layout/depthwalls.h"
#include "chart/layout/emitstate.h"
#include "chart/layout/emitters.h"
#include "chart/layout/layoutwork.h"
#include "chart/layout/valuelist.h"
#include "chart/model/chart.h"
#include "graph/model/recordlist.h"
#include "graphics/styleentry.h"
#include "outputfixture.h"
#include "textfixture.h"

namespace {

class DepthWallTest : public ChartTextTest {
protected:
    ChartPtr chart = makeOutputChart();
    AxisTickSet grid{};
    void TearDown() override {
        clearValueList(&grid.values);
        for (ChartAxis& a : chart->axes)
            for (AxisTickSet& s : a.tickSets) clearValueList(&s.values);
        ChartTextTest::TearDown();
    }
    ChartAxis& axis(int16_t n, double x, double y, double length) {
        ChartAxis& a = chart->axes[n - 1];
        a.placement = n;
        a.originX = x;
        a.originY = y;
        a.length = length;
        a.chainPrevious = a.chainNext = -1;
        return a;
    }
    std::vector<std::vector<ChartPoint>> lines() {
        std::vector<std::vector<ChartPoint>> out;
        for (int32_t i = 1; i <= countPrimitives(chart.get()); ++i) {
            const ChartPrimitive* p = getPrimitive(chart.get(), i);
            if (primitiveKind(p) == primkind::line) out.push_back(pointsOf(p));
        }
        return out;
    }
};

TEST_F(DepthWallTest, TheBackWallAndItsVisibleFaces) {
    const ChartAxis& x = axis(1, 2, 3, 10);
    ChartAxis& y = axis(4, 2, 3, 6);
    y.tickSize = 2000;
    getLayoutWork(chart.get())->farCorner[3][2] = -4;
    chart->plotFrame = kTestLine;
    int32_t a = -1, b = -1;
    emitBackWall(chart.get(), &a, &b, 0.5, 4, &y, &x);
    EXPECT_EQ(a, 0) << "no walls wanted";
    EXPECT_EQ(countPrimitives(chart.get()), 0);
    chart->stateFlags = 0x02;
    emitBackWall(chart.get(), &a, &b, 0.5, 4, &y, &x);
    EXPECT_EQ(countPrimitives(chart.get()), 6);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 3);
    EXPECT_EQ(getPrimitive(chart.get(), 1)->elementId, 30104);
    int32_t minX = INT32_MAX, maxX = INT32_MIN, minZ = INT32_MAX, maxZ = INT32_MIN;
    for (int32_t i = 1; i <= 6; ++i)
        for (const ChartPoint& p : pointsOf(getPrimitive(chart.get(), i))) {
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minZ = std::min(minZ, p.z);
            maxZ = std::max(maxZ, p.z);
        }
    EXPECT_EQ(minX, 15000) << "the depth beyond both ends";
    EXPECT_EQ(maxX, 125000);
    EXPECT_EQ(maxZ, -40000);
    EXPECT_EQ(minZ, -42000) << "the wall's thickness behind the far corner";
}

// A visible wall outline (walls wanted, a wall line of type 1) replaces the
// grid lines at the axis ends; every (interval + 1)-th line is drawn.
TEST_F(DepthWallTest, WallGridsGiveWayToAVisibleOutline) {
    const ChartAxis& y = axis(4, 2, 3, 6);
    for (int i = 0; i <= 6; ++i) ASSERT_EQ(setValueListItem(chart.get(), &grid.values, i, i), 1);
    grid.line = kTestLine;
    struct Case {
        uint32_t state;
        int16_t width;
        unsigned type;
        int16_t interval;
        std::vector<int32_t> ys;
    };
    const Case cases[] = {
        {0x02, 20, 1, 0, {40000, 50000, 60000, 70000, 80000}},
        {0x02, 20, 3, 0, {30000, 40000, 50000, 60000, 70000, 80000, 90000}}, // dotted outline
        {0x00, 20, 1, 0, {30000, 40000, 50000, 60000, 70000, 80000, 90000}}, // no walls
        {0x02, 0, 1, 0, {30000, 40000, 50000, 60000, 70000, 80000, 90000}},  // no outline
        {0x02, 20, 1, 1, {40000, 60000, 80000}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(beginChartOutput(chart.get()), 1);
        chart->stateFlags = c.state;
        chart->plotFrame.width = c.width;
        chart->plotFrame.packed = linebits::withLineType(0x0800, c.type);
        grid.length = c.interval;
        drawWallGridY(chart.get(), &y, 2, 12, grid, isWallOutlineVisible(chart.get()));
        std::vector<int32_t> ys;
        for (const auto& l : lines()) ys.push_back(l[0].y);
        EXPECT_EQ(ys, c.ys) << c.state << " " << c.width << " " << c.type << " " << c.interval;
        endChartOutput(chart.get());
    }
    ASSERT_EQ(beginChartOutput(chart.get()), 1);
}

TEST_F(DepthWallTest, FloorGridOfTheDepthAxis) {
    const ChartAxis& z = axis(20, 2, 3, 5);
    getLayoutWork(chart.get())->farCorner[19][0] = 12;
    for (int i = 0; i < 3; ++i) ASSERT_EQ(setValueListItem(chart.get(), &grid.values, i, i * 2.0), 1);
    grid.line = kTestLine;
    drawDepthGrid(chart.get(), &z, grid);
    const auto l = lines();
    ASSERT_EQ(l.size(), 3u);
    for (size_t k = 0; k < l.size(); ++k) {
        EXPECT_EQ(l[k][0].z, -20000 * static_cast<int32_t>(k));
        EXPECT_EQ(std::min(l[k][0].x, l[k][1].x), 20000);
        EXPECT_EQ(std::max(l[k][0].x, l[k][1].x), 120000);
        EXPECT_EQ(l[k][0].y, 30000);
    }
}

// An axis without wall in a chart with walls gets its tick marks along the
// depth; with a wall (or without walls) they stay in the page plane.
TEST_F(DepthWallTest, AnAxisWithoutWallPointsIntoTheDepth) {
    for (const bool noWall : {false, true}) {
        ASSERT_EQ(beginChartOutput(chart.get()), 1);
        chart->stateFlags = 0x02;
        chart->kindFlags = 0x01;
        ChartAxis& x = axis(1, 2, 3, 10);
        x.minimum = 0;
        x.maximum = 10;
        x.majorStep = 5;
        x.valueMode = 1;
        x.flags = noWall ? depthwall::noWall : 0u;
        x.tickLine = x.axisLine = kTestLine;
        x.tickLength = 3000;
        x.labels = labelFormat(0);
        x.labels.style = textStyle(0, 10000);
        double* corner = getLayoutWork(chart.get())->farCorner[0];
        corner[0] = 2;
        corner[1] = 9;
        corner[2] = -5;
        ASSERT_EQ(drawAxisForDepth(chart.get(), &x, 1), 1);
        int marks = 0, alongDepth = 0;
        for (int32_t i = 1; i <= countPrimitives(chart.get()); ++i) {
            const ChartPrimitive* p = getPrimitive(chart.get(), i);
            if (primitiveKind(p) != primkind::line || p->elementId != 30601) continue;
            const auto l = pointsOf(p);
            ++marks;
            if (l[0].x == l[1].x && l[0].y == l[1].y && l[0].z != l[1].z) ++alongDepth;
        }
        EXPECT_EQ(marks, 3);
        EXPECT_EQ(alongDepth, noWall ? 3 : 0);
        endChartOutput(chart.get());
    }
    ASSERT_EQ(beginChartOutput(chart.get()), 1);
}

// Set-aside parts come into the output list only for a chart with depth;
// the grid lines of an axis with a depth wall stay out.
TEST_F(DepthWallTest, CommitAxisObjects) {
    ChartAxis& x = axis(1, 0, 0, 1);
    auto setAside = [&]() {
        RecordList* saved = chart->primitives;
        chart->primitives = newRecordList();
        setAttributeRecord(chart.get(), &kTestLine);
        for (const int16_t group : {0, 1, 8}) {
            chart->currentElementId = static_cast<int16_t>((group == 0 ? 0 : group == 1 ? 10000 : 30500) + 1);
            emitLine(chart.get(), 0, 0, 0, 5, 5, 0);
        }
        x.drawnItems = chart->primitives;
        chart->primitives = saved;
    };
    setAside();
    EXPECT_EQ(commitAxisObjects(chart.get(), 1, 4), 1);
    EXPECT_NE(x.drawnItems, nullptr) << "no depth: nothing moves";
    EXPECT_EQ(countPrimitives(chart.get()), 0);
    chart->kindFlags = 0x01;
    EXPECT_EQ(commitAxisObjects(chart.get(), 1, 4), 1);
    EXPECT_EQ(x.drawnItems, nullptr);
    EXPECT_EQ(countPrimitives(chart.get()), 3);
    setAside();
    x.flags = depthwall::wall;
    EXPECT_EQ(commitAxisObjects(chart.get(), 1, 4), 1);
    EXPECT_EQ(countPrimitives(chart.get()), 4) << "the wall grid lines stay out";
}

} // namespace

namespace {

class DepthAxisTest : public DepthWallTest {
protected:
    ChartAxis& valueAxis(int16_t n = 1) {
        ChartAxis& x = axis(n, 2, 3, 10);
        x.minimum = 0;
        x.maximum = 10;
        x.majorStep = 5;
        x.valueMode = 1;
        x.tickLine = x.axisLine = kTestLine;
        x.tickLength = 3000;
        x.labels = labelFormat(0);
        x.labels.style = textStyle(0, 10000);
        x.labels.style.flags = 0x02;
        double* corner = getLayoutWork(chart.get())->farCorner[n - 1];
        corner[0] = n == 1 ? 2 : 12;
        corner[1] = n == 1 ? 9 : 3;
        corner[2] = -5;
        return x;
    }
    std::vector<std::vector<ChartPoint>> textCorners() {
        std::vector<std::vector<ChartPoint>> out;
        for (int32_t i = 1; i <= countPrimitives(chart.get()); ++i) {
            const ChartPrimitive* p = getPrimitive(chart.get(), i);
            if (primitiveKind(p) == primkind::text) {
                const ChartPoint* c = primitivePoints(p);
                out.push_back({c[0], c[1], c[2], c[3]});
            }
        }
        return out;
    }
};

// Seen from behind, the texts of an axis get their corners mirrored and the
// axis is marked as laid out in 3-D.
TEST_F(DepthAxisTest, TextsSeenFromBehindAreMirrored) {
    ChartAxis& x = valueAxis();
    // The first layout settles the side of the labels; the second is the
    // one to compare with.
    ASSERT_EQ(drawAxis(0, &x, 1, chart.get(), 0), 1);
    endChartOutput(chart.get());
    ASSERT_EQ(beginChartOutput(chart.get()), 1);
    ASSERT_EQ(drawAxis(0, &x, 1, chart.get(), 0), 1);
    const auto plain = textCorners();
    ASSERT_EQ(plain.size(), 3u);
    endChartOutput(chart.get());
    ASSERT_EQ(beginChartOutput(chart.get()), 1);
    ASSERT_EQ(mirrorAxisTexts3D(0, &x, 1, chart.get(), 0), 1);
    const auto mirrored = textCorners();
    ASSERT_EQ(mirrored.size(), plain.size());
    for (size_t k = 0; k < plain.size(); ++k) {
        EXPECT_EQ(mirrored[k][0], plain[k][1]);
        EXPECT_EQ(mirrored[k][1], plain[k][0]);
        EXPECT_EQ(mirrored[k][2], plain[k][3]);
        EXPECT_EQ(mirrored[k][3], plain[k][2]);
    }
    EXPECT_NE(x.flags & depthwall::drawnIn3D, 0u);
}

// At the back edge the far-side flag of a vertical axis is set, at the
// front cleared; the far corner collapses onto the origin (in y too without
// a wall).
TEST_F(DepthAxisTest, AxesAtTheFrontAndTheBack) {
    chart->kindFlags = 0x01;
    ChartAxis& y = valueAxis(4);
    ASSERT_EQ(drawAxisAtBack(chart.get(), &y, 4), 1);
    EXPECT_NE(y.flags & 0x02, 0u);
    double* corner = getLayoutWork(chart.get())->farCorner[3];
    EXPECT_EQ(corner[0], 2);
    EXPECT_EQ(corner[1], 3);
    EXPECT_EQ(chart->lineSegmentValue, 0);
    y.flags |= depthwall::wall;
    corner[0] = 12;
    corner[1] = 9;
    ASSERT_EQ(drawAxisAtFront(chart.get(), &y, 4), 1);
    EXPECT_EQ(y.flags & 0x02, 0u);
    EXPECT_EQ(corner[0], 2);
    EXPECT_EQ(corner[1], 9) << "an axis with a wall keeps its far y";
}

} // namespace
