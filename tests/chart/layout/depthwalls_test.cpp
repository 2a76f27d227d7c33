// Walls of charts drawn with depth: the back wall and its faces, grid lines
// on the walls whose outermost lines give way to a visible wall outline,
// the floor grid of the depth axis, axes without wall laid out into the
// depth, and the merge of set-aside axis parts.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <numbers>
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
#include "tests/support/allocfail.h"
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
    // A new output session starts with zeroed far corners (the layout's
    // work record is made afresh), so the axis then lies on the far side;
    // the two layouts compared below both run in such a session.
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

namespace {

class DepthPairTest : public DepthAxisTest {
protected:
    // A chart with depth and walls: X axis 1 over 10 cm and Y axis 4 over
    // 6 cm from (2, 3), the plot 5 cm deep; both with major grids, the Y
    // axis with a depth wall.
    void setUpPair() {
        chart->kindFlags = 0x01;
        chart->stateFlags = 0x02;
        chart->plotFrame = kTestLine;
        ChartAxis& x = valueAxis(1);
        ChartAxis& y = valueAxis(4);
        y.length = 6;
        y.maximum = 6;
        y.majorStep = 2;
        y.flags = depthwall::wall;
        y.tickSize = 2000;
        for (ChartAxis* a : {&x, &y}) {
            a->tickSets[0].flags = 0x01;
            a->tickSets[0].line = kTestLine;
        }
        getLayoutWork(chart.get())->farCorner[3][1] = 9;
    }
    int32_t firstIndex(int32_t id, uint32_t kind, int32_t from = 1) {
        for (int32_t i = from; i <= countPrimitives(chart.get()); ++i) {
            const ChartPrimitive* p = getPrimitive(chart.get(), i);
            if (p->elementId == id && primitiveKind(p) == kind) return i;
        }
        return 0;
    }
};

// For views from either side, from above and from below, laid out turned
// and not: the back wall comes first and the grid lines on it follow it,
// owned by its face; an axis whose wall faces away (lies behind the plot)
// comes before one whose wall stands in front.
TEST_F(DepthPairTest, PainterOrderFollowsTheView) {
    struct Case {
        double a, b;
        bool turned;
        bool yInFront, xInFront;
    };
    // Turning about y by b > 0 moves the far end to the left, about x by
    // a > 0 upward. Laid out turned, the layout's x runs down the page and
    // its y to the right.
    const Case cases[] = {
        {0.4, -0.5, false, false, false}, {0.4, 0.5, false, true, false}, {-0.4, -0.5, false, false, true},
        {-0.4, 0.5, false, true, true},   {0.4, -0.5, true, true, false}, {-0.4, -0.5, true, false, false},
        {-0.4, 0.5, true, false, true},   {0.4, 0.5, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " " << c.b << (c.turned ? " turned" : ""));
        ASSERT_EQ(beginChartOutput(chart.get()), 1);
        setUpPair();
        if (c.turned) chart->stateFlags |= chartstate::turned;
        chart->view.angles[0] = c.a;
        chart->view.angles[1] = c.b;
        chart->view.angles[2] = 0;
        ChartAxis& x = chart->axes[0];
        ChartAxis& y = chart->axes[3];
        ASSERT_EQ(drawDepthAxisPair(chart.get(), &y, 1, 4, &x, 1, 1, 0.5), 1);
        EXPECT_EQ(y.drawnItems2, nullptr) << "merged at the end of the pair";
        // The back wall box first, then its grid lines.
        for (int32_t i = 1; i <= 6; ++i) EXPECT_EQ(getPrimitive(chart.get(), i)->elementId, 30104) << i;
        const int32_t yGrid = firstIndex(10004, primkind::line);
        const int32_t xGrid = firstIndex(10001, primkind::line);
        ASSERT_GT(yGrid, 6);
        ASSERT_GT(xGrid, 6);
        EXPECT_EQ(getPrimitive(chart.get(), yGrid)->ownerIndex, 1) << "owned by the wall's face";
        EXPECT_EQ(pointsOf(getPrimitive(chart.get(), yGrid))[0].z, -50000) << "on the back wall";
        const int32_t yLine = firstIndex(4, primkind::line, 7);
        const int32_t xLine = firstIndex(1, primkind::line, 7);
        const int32_t sideWall = firstIndex(30104, primkind::quad, 7);
        ASSERT_GT(yLine, 0);
        ASSERT_GT(xLine, 0);
        ASSERT_GT(sideWall, 0) << "the wall of the Y axis";
        EXPECT_GT(yLine, yGrid);
        EXPECT_GT(xLine, xGrid);
        if (c.yInFront != c.xInFront) {
            const int32_t behind = c.yInFront ? xLine : yLine;
            const int32_t front = c.yInFront ? std::min(yLine, sideWall) : xLine;
            EXPECT_LT(behind, front) << (c.yInFront ? "Y" : "X") << " in front";
        }
        // The lines on the side wall name it as their owner after the merge.
        for (int32_t i = sideWall + 1; i <= countPrimitives(chart.get()); ++i) {
            const ChartPrimitive* p = getPrimitive(chart.get(), i);
            if (primitiveKind(p) == primkind::line && p->ownerIndex > 0) {
                const ChartPrimitive* owner = getPrimitive(chart.get(), p->ownerIndex);
                ASSERT_NE(owner, nullptr);
                EXPECT_GE(p->ownerIndex, sideWall) << i << ": the side wall, not the back wall";
                EXPECT_EQ(primitiveKind(owner), primkind::quad) << i;
                EXPECT_EQ(owner->elementId, 30104) << i;
            }
        }
        endChartOutput(chart.get());
    }
    ASSERT_EQ(beginChartOutput(chart.get()), 1);
}

// The mirrored copy of the vertical axis stands beyond the far end of the
// horizontal axis by the depth, shows what its bits allow, has no wall and
// no title, and the axis record comes back as it was.
TEST_F(DepthPairTest, MirroredCopyAtTheBackEdge) {
    setUpPair();
    ChartAxis& x = chart->axes[0];
    ChartAxis& y = chart->axes[3];
    y.flags |= 0x04 | 0x20000; // mirrored, with major tick marks but no labels
    const uint32_t flags = y.flags;
    ASSERT_EQ(drawDepthAxisPair(chart.get(), &y, 1, 4, &x, 1, 1, 0.5), 1);
    EXPECT_EQ(y.flags & ~0x02u, flags & ~0x02u);
    EXPECT_EQ(y.originX, 2);
    EXPECT_EQ(y.tickSets[0].flags, 0x01);
    int walls = 0, copyMarks = 0, copyLabels = 0;
    for (int32_t i = 7; i <= countPrimitives(chart.get()); ++i) {
        const ChartPrimitive* p = getPrimitive(chart.get(), i);
        const auto pts = pointsOf(p);
        if (p->elementId == 30104) ++walls;
        if (p->elementId == 30604 && pts[0].x >= 120000 + 5000) {
            if (primitiveKind(p) == primkind::line) ++copyMarks;
            if (primitiveKind(p) == primkind::text) ++copyLabels;
        }
    }
    EXPECT_EQ(walls, 6) << "one side wall, none for the copy";
    EXPECT_EQ(copyMarks, 4) << "at 0, 2, 4 and 6";
    EXPECT_EQ(copyLabels, 0);
    // Without the bit the copy has no tick marks either.
    ASSERT_EQ(beginChartOutput(chart.get()), 1);
    setUpPair();
    chart->axes[3].flags |= 0x04 | 0x10000;
    ASSERT_EQ(drawDepthAxisPair(chart.get(), &chart->axes[3], 1, 4, &chart->axes[0], 1, 1, 0.5), 1);
    copyMarks = copyLabels = 0;
    for (int32_t i = 7; i <= countPrimitives(chart.get()); ++i) {
        const ChartPrimitive* p = getPrimitive(chart.get(), i);
        if (p->elementId == 30604 && pointsOf(p)[0].x >= 125000) {
            copyMarks += primitiveKind(p) == primkind::line;
            copyLabels += primitiveKind(p) == primkind::text;
        }
    }
    EXPECT_EQ(copyMarks, 0);
    EXPECT_EQ(copyLabels, 4);
}

// A list that cannot be made stops the pair with the error bit set, the
// output list left in place.
TEST_F(DepthPairTest, KeepAsideAndRestore) {
    ASSERT_EQ(beginChartOutput(chart.get()), 1);
    RecordList* output = chart->primitives;
    RecordList* saved = nullptr;
    ASSERT_EQ(keepAside(chart.get(), &saved), 1);
    EXPECT_EQ(saved, output);
    EXPECT_EQ(countPrimitives(chart.get()), 0);
    setAttributeRecord(chart.get(), &kTestLine);
    emitLine(chart.get(), 0, 0, 0, 1, 1, 0);
    RecordList* kept = nullptr;
    restoreOutput(&kept, chart.get(), saved);
    EXPECT_EQ(chart->primitives, output);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(countRecords(kept, 0), 1);
    freeRecordList(kept);

    failAllocation(1);
    EXPECT_EQ(keepAside(chart.get(), &saved), 0);
    failAllocation(0);
    EXPECT_EQ(chart->primitives, output);
    EXPECT_NE(chart->stateFlags & chartstate::error, 0u);

    setUpPair();
    const int32_t before = countPrimitives(chart.get());
    failAllocation(1);
    EXPECT_EQ(drawDepthAxisPair(chart.get(), &chart->axes[3], 1, 4, &chart->axes[0], 1, 1, 0.5), 0);
    failAllocation(0);
    EXPECT_EQ(chart->primitives, output);
    EXPECT_EQ(countPrimitives(chart.get()), before);
    EXPECT_NE(chart->stateFlags & chartstate::error, 0u);
}

} // namespace

namespace {

class Axes3DTest : public DepthPairTest {
protected:
    // A 3-D chart: axis 1 over 10 cm with a wall, depth axis 20 over 5 cm,
    // vertical axis 4 over 6 cm, all from (2, 3, 0), with major grids.
    void setUp3D() {
        setUpPair();
        chart->axes[0].flags = depthwall::wall;
        chart->axes[0].tickSize = 3000;
        ChartAxis& z = valueAxis(20);
        z.length = 5;
        z.maximum = 5;
        z.tickSets[0].flags = 0x01;
        z.tickSets[0].line = kTestLine;
        chart->view.angles[0] = 0.4;
        chart->view.angles[1] = -0.5;
    }
    // The direction from the first to the second corner of each text of
    // the depth axis.
    std::vector<ChartPoint> depthTextDirections() {
        std::vector<ChartPoint> out;
        for (int32_t i = 1; i <= countPrimitives(chart.get()); ++i) {
            const ChartPrimitive* p = getPrimitive(chart.get(), i);
            if (primitiveKind(p) != primkind::text || p->elementId != 30620) continue;
            const ChartPoint* c = primitivePoints(p);
            out.push_back({c[1].x - c[0].x, c[1].y - c[0].y, c[1].z - c[0].z, 0});
        }
        return out;
    }
};

// The floor first, the depth axis laid along the floor with its grid lines
// across it, the vertical axis drawn under number 4 as the pair's vertical
// axis; seen from behind the depth axis's texts read the other way; every
// record comes back as it was.
TEST_F(Axes3DTest, TheThreeAxesOfA3DChart) {
    std::vector<ChartPoint> front;
    for (const double b : {-0.5, std::numbers::pi - 0.5}) {
        SCOPED_TRACE(b);
        ASSERT_EQ(beginChartOutput(chart.get()), 1);
        setUp3D();
        chart->view.angles[1] = b;
        const int16_t columns[22] = {0, 1, 0, 0, 1};
        ASSERT_EQ(drawAxes3D(chart.get(), columns, 1, 0.5), 1);
        for (int32_t i = 1; i <= 6; ++i) EXPECT_EQ(getPrimitive(chart.get(), i)->elementId, 30101) << "the floor";
        int depthGrid = 0;
        for (int32_t i = 1; i <= countPrimitives(chart.get()); ++i) {
            const ChartPrimitive* p = getPrimitive(chart.get(), i);
            if (p->elementId != 10020 || primitiveKind(p) != primkind::line) continue;
            const auto l = pointsOf(p);
            EXPECT_EQ(l[0].z, l[1].z) << "across the floor";
            ++depthGrid;
        }
        EXPECT_EQ(depthGrid, 2) << "at 0 and 5 cm";
        EXPECT_GT(firstIndex(4, primkind::line), 6) << "the vertical axis line";
        const ChartAxis& z = chart->axes[19];
        EXPECT_EQ(z.originX, 2);
        EXPECT_EQ(z.flags & depthwall::drawnIn3D, 0u);
        EXPECT_EQ(z.tickSets[0].flags, 0x01);
        EXPECT_EQ(chart->axes[3].placement, 4);
        EXPECT_EQ(chart->axes[3].originY, 3);
        const auto directions = depthTextDirections();
        ASSERT_EQ(directions.size(), 2u);
        if (front.empty()) {
            front = directions;
        } else {
            for (size_t k = 0; k < directions.size(); ++k) {
                const int64_t dot = int64_t{front[k].x} * directions[k].x + int64_t{front[k].y} * directions[k].y +
                                    int64_t{front[k].z} * directions[k].z;
                EXPECT_LT(dot, 0) << "mirrored text " << k;
            }
        }
        endChartOutput(chart.get());
    }
    ASSERT_EQ(beginChartOutput(chart.get()), 1);
}

} // namespace
