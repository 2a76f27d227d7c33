// Bar shapes: flat bars and blocks with the grid lines across them, break
// marks, the merge of stacked segments bottom first, and the turn of the
// painter's order of 3-D bars.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "chart/layout/barshapes.h"
#include "chart/layout/emitstate.h"
#include "chart/layout/emitters.h"
#include "chart/layout/valuelist.h"
#include "chart/layout/viewprojection.h"
#include "chart/model/chart.h"
#include "chart/model/drawingcoord.h"
#include "graph/model/recordlist.h"
#include "outputfixture.h"

namespace {

class BarShapeTest : public ::testing::Test {
protected:
    ChartPtr chart = makeOutputChart();
    ChartCurve* curve = nullptr;
    ChartAxis* xAxis = nullptr;
    ChartAxis* yAxis = nullptr;

    void SetUp() override {
        curve = &chart->slots[1];
        xAxis = &chart->axes[0];
        yAxis = &chart->axes[3];
        xAxis->originX = 0;
        yAxis->originY = 0;
        xAxis->tickSets[0].line = kTestLine;
        yAxis->tickSets[0].line = kTestLine;
        setAttributes(chart.get(), &kTestLine, &kTestFill);
    }
    void TearDown() override {
        clearValueList(&xAxis->tickSets[0].values);
        clearValueList(&yAxis->tickSets[0].values);
    }
    // Grid positions in cm (drawing units / 10000).
    void grid(ChartAxis* axis, std::vector<double> positions) {
        for (size_t i = 0; i < positions.size(); ++i)
            ASSERT_EQ(setValueListItem(chart.get(), &axis->tickSets[0].values, static_cast<int32_t>(i), positions[i]),
                      1);
    }
    std::vector<const ChartPrimitive*> all() {
        std::vector<const ChartPrimitive*> out;
        for (int32_t i = 1; i <= countPrimitives(chart.get()); ++i) out.push_back(getPrimitive(chart.get(), i));
        return out;
    }
    std::vector<std::vector<ChartPoint>> lines() {
        std::vector<std::vector<ChartPoint>> out;
        for (const ChartPrimitive* p : all())
            if (primitiveKind(p) == primkind::line) out.push_back(pointsOf(p));
        return out;
    }
};

TEST_F(BarShapeTest, NothingForAnEmptyOrNarrowBar) {
    struct Case {
        int16_t shape;
        int32_t bottomWidth, topWidth, height;
    };
    const Case cases[] = {{0, 2000, 2000, 0}, {1, 2000, 0, 0}, {0, 1, 1, 5000}, {0, 2000, 2000, 1}};
    for (const Case& c : cases) {
        curve->sectionShape = c.shape;
        EXPECT_EQ(
            emitBarShape(chart.get(), curve, xAxis, yAxis, 10000, 0, 0, c.bottomWidth, c.topWidth, c.height, 0, 0), 0);
    }
    EXPECT_EQ(countPrimitives(chart.get()), 0);
    EXPECT_EQ(emitBarBlock(chart.get(), curve, xAxis, yAxis, 0, 0, 0, 1000, 1000, 0), 0);
    EXPECT_EQ(countPrimitives(chart.get()), 0);
}

// Bars at the edge of the drawing range, with extents that would carry
// them past it, keep every point inside (and no sum overflows).
TEST_F(BarShapeTest, BarsAtTheEdgeOfTheDrawingRangeStayInside) {
    grid(yAxis, {214748.3, -214748.3});
    grid(xAxis, {214748.3});
    curve->options5 = barshape::horizontalGridOverBars | barshape::verticalGridOverBars;
    const int32_t hi = kMaxDrawingCoord - 10, lo = kMinDrawingCoord + 10;
    for (const int16_t shape : {0, 1}) {
        curve->sectionShape = shape;
        emitBarShape(chart.get(), curve, xAxis, yAxis, hi, hi, 0, INT32_MAX, INT32_MAX, INT32_MAX, 0, 0);
        emitBarShape(chart.get(), curve, xAxis, yAxis, lo, lo, 0, INT32_MAX, 0, INT32_MIN, 0, 0);
    }
    curve->options = barshape::intervalBars;
    curve->options5 |= barshape::barBreakMarks;
    emitBarShape(chart.get(), curve, xAxis, yAxis, hi, lo, 0, INT32_MAX, INT32_MAX, INT32_MAX, 1, 1);
    emitBarBlock(chart.get(), curve, xAxis, yAxis, hi, hi, lo, INT32_MAX, INT32_MAX, INT32_MIN);
    ASSERT_GT(countPrimitives(chart.get()), 0);
    for (const ChartPrimitive* p : all())
        for (const ChartPoint& q : pointsOf(p)) {
            EXPECT_GE(q.x, kMinDrawingCoord);
            EXPECT_LE(q.x, kMaxDrawingCoord);
            EXPECT_GE(q.y, kMinDrawingCoord);
            EXPECT_LE(q.y, kMaxDrawingCoord);
            EXPECT_GE(q.z, kMinDrawingCoord);
            EXPECT_LE(q.z, kMaxDrawingCoord);
        }
}

// A rectangle gets the Y grid across its full width, the positions on its
// start and end included, each line owned by the bar; outside ones are not
// drawn. Without the grid bit, or for a Y axis without grid line, none.
TEST_F(BarShapeTest, GridLinesAcrossARectangleIncludeItsEnds) {
    grid(yAxis, {-1, 0, 1, 2.5, 3, 4});
    curve->options5 = barshape::horizontalGridOverBars;
    const int32_t bar = emitBarShape(chart.get(), curve, xAxis, yAxis, 20000, 0, 7, 4000, 4000, 30000, 0, 0);
    ASSERT_EQ(bar, 1);
    const auto l = lines();
    ASSERT_EQ(l.size(), 4u);
    const int32_t ys[] = {0, 10000, 25000, 30000};
    for (size_t k = 0; k < l.size(); ++k) {
        EXPECT_EQ(l[k][0].y, ys[k]);
        EXPECT_EQ(std::min(l[k][0].x, l[k][1].x), 18000);
        EXPECT_EQ(std::max(l[k][0].x, l[k][1].x), 22000);
        EXPECT_EQ(l[k][0].z, 7);
        EXPECT_EQ(getPrimitive(chart.get(), static_cast<int32_t>(k) + 2)->ownerIndex, bar);
    }
    EXPECT_EQ(chart->currentAttributes, &kTestLine) << "the attributes come back";
    EXPECT_EQ(chart->lineSegmentValue, 0);

    // A bar growing downward holds the same lines.
    const int32_t before = countPrimitives(chart.get());
    emitBarShape(chart.get(), curve, xAxis, yAxis, 20000, 30000, 0, 4000, 4000, -30000, 0, 0);
    EXPECT_EQ(countPrimitives(chart.get()) - before, 5);

    yAxis->tickSets[0].line = kNoLine;
    const int32_t plain = countPrimitives(chart.get());
    emitBarShape(chart.get(), curve, xAxis, yAxis, 20000, 0, 0, 4000, 4000, 30000, 0, 0);
    EXPECT_EQ(countPrimitives(chart.get()) - plain, 1);
}

// Vertical grid lines only for interval bars, between the bar's sides.
TEST_F(BarShapeTest, VerticalGridOnlyOverIntervalBars) {
    grid(xAxis, {1, 2, 2.2, 3});
    curve->options5 = barshape::verticalGridOverBars;
    emitBarShape(chart.get(), curve, xAxis, yAxis, 20000, 0, 0, 4000, 4000, 30000, 0, 0);
    EXPECT_EQ(lines().size(), 0u);
    curve->options = barshape::intervalBars;
    curve->sectionShape = barshape::trapezoid; // interval bars are rectangles
    emitBarShape(chart.get(), curve, xAxis, yAxis, 20000, 0, 0, 4000, 1000, 30000, 0, 0);
    const auto l = lines();
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[0][0].x, 20000);
    EXPECT_EQ(l[1][0].x, 22000);
    EXPECT_EQ(primitiveKind(all()[1]), primkind::quad);
}

// Top width 0: a filled triangle; the grid lines end on its slanted edges.
TEST_F(BarShapeTest, APyramidIsATriangleWithGridToItsEdges) {
    grid(yAxis, {0.5, 1.5});
    curve->sectionShape = barshape::trapezoid;
    curve->options5 = barshape::horizontalGridOverBars;
    ASSERT_GT(emitBarShape(chart.get(), curve, xAxis, yAxis, 20000, 0, 0, 8000, 0, 20000, 0, 0), 0);
    const auto p = all();
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(primitiveKind(p[0]), primkind::polygon);
    EXPECT_NE(primitiveDrawFlags(p[0]) & drawflag::filled, 0);
    const auto corners = pointsOf(p[0]);
    EXPECT_EQ(corners[2].x, corners[3].x) << "the top is a point";
    const auto l = lines();
    // At a quarter of the height the triangle is 6000 wide, at three
    // quarters 2000.
    EXPECT_EQ(std::abs(l[0][0].x - l[0][1].x), 6000);
    EXPECT_EQ(std::min(l[0][0].x, l[0][1].x), 17000);
    EXPECT_EQ(std::abs(l[1][0].x - l[1][1].x), 2000);
}

// Cut at both ends with break marks: an outline with zigzags, no fill
// polygon; without the marks the cut bar is a plain rectangle.
TEST_F(BarShapeTest, ABarCutAtBothEndsIsAnOutlineWithZigzags) {
    curve->options5 = barshape::barBreakMarks;
    ASSERT_GT(emitBarShape(chart.get(), curve, xAxis, yAxis, 20000, 0, 0, 4000, 4000, 30000, 1, 1), 0);
    const auto p = all();
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(primitiveKind(p[0]), primkind::polyline);
    EXPECT_GT(p[0]->pointCount, 4) << "zigzags at the cut ends";
    curve->options5 = 0;
    emitBarShape(chart.get(), curve, xAxis, yAxis, 20000, 0, 0, 4000, 4000, 30000, 1, 1);
    EXPECT_EQ(primitiveKind(all()[1]), primkind::quad);
}

// A block has five faces (no bottom); its grid lines lie on the faces that
// own them.
TEST_F(BarShapeTest, ABlockHasFiveFacesAndGridOnItsSides) {
    grid(xAxis, {1.5});
    grid(yAxis, {1});
    curve->options5 = barshape::verticalGridOverBars | barshape::horizontalGridOverBars;
    // A negative height starts the block lower.
    const int32_t last = emitBarBlock(chart.get(), curve, xAxis, yAxis, 10000, 30000, 0, 10000, 5000, -30000);
    ASSERT_EQ(last, 5);
    const auto p = all();
    ASSERT_EQ(p.size(), 5u + 2 + 4);
    for (int k = 0; k < 5; ++k) EXPECT_EQ(primitiveKind(p[k]), primkind::quad);
    for (const ChartPoint& c : pointsOf(p[4])) EXPECT_EQ(c.y, 30000) << "the top face";
    for (int k = 0; k < 4; ++k)
        for (const ChartPoint& c : pointsOf(p[k])) EXPECT_TRUE(c.y == 0 || c.y == 30000);
    const int32_t owners[] = {3, 4, 1, 3, 2, 4}; // front, back; left, front, right, back
    for (int k = 0; k < 6; ++k) EXPECT_EQ(p[5 + k]->ownerIndex, owners[k]) << k;
    EXPECT_EQ(pointsOf(p[5])[0].x, 15000);
    EXPECT_EQ(pointsOf(p[7])[0].y, 10000);
}

// Segments go in bottom first, equal bottoms in curve order; a line names
// its bar after the move, and owner 0 stays 0.
TEST_F(BarShapeTest, MergeBarListsBottomFirst) {
    emitLine(chart.get(), 0, 0, 0, 1, 1, 0); // one record already there
    BarListSlot slots[5] = {};
    const int32_t bottoms[] = {0, 300, 100, 300, 50};
    for (int k = 1; k <= 4; ++k) {
        RecordList* own = newRecordList();
        RecordList* saved = chart->primitives;
        chart->primitives = own;
        emitRectQuad(chart.get(), k * 1000, bottoms[k], 0, 500, 500);
        setLineSegmentValue(chart.get(), 1);
        emitLine(chart.get(), k * 1000, 0, 0, k * 1000, 9, 0);
        setLineSegmentValue(chart.get(), 0);
        emitLine(chart.get(), k * 1000, 0, 0, k * 1000, 7, 0);
        chart->primitives = saved;
        slots[k] = BarListSlot{own, bottoms[k] + 500, bottoms[k]};
    }
    EXPECT_EQ(mergeBarListsByDepth(chart.get(), slots, 4), 1);
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(slots[k].list, nullptr);
    const auto p = all();
    ASSERT_EQ(p.size(), 13u);
    const int order[] = {4, 2, 1, 3};
    for (int i = 0; i < 4; ++i) {
        const int at = 1 + 3 * i;
        EXPECT_EQ(primitiveKind(p[at]), primkind::quad);
        EXPECT_EQ(pointsOf(p[at + 1])[0].x, order[i] * 1000) << i;
        EXPECT_EQ(p[at + 1]->ownerIndex, at + 1) << "the line names its own bar";
        EXPECT_EQ(p[at + 2]->ownerIndex, 0);
    }
}

// The turn of the painter's order against a table computed by numpy
// (drawing_order_numpy.py) for views turned and not, each projection, and
// the chart laid out horizontally or not: forward the test answers whether
// the bar's front lies beyond its back (horizontal layout: the negation),
// reversed the opposite.
TEST_F(BarShapeTest, DrawingOrderAgreesWithNumpyProjections) {
    std::ifstream in(std::string(QAVO_FIXTURES) + "/chart/layout/drawing_order_numpy.txt");
    ASSERT_TRUE(in) << "drawing_order_numpy.txt";
    const int32_t box[6] = {100000, 300000, 0, 0, 0, 0};
    double a = 0, b = 0, g = 0;
    int projection = 0, ex = 0, ey = 0, e = 0, turned = 0, x = 0, w = 0, d = 0, beyond = 0;
    int rows = 0, turnedRows = 0, beyondRows = 0;
    while (in >> a >> b >> g >> projection >> ex >> ey >> e >> turned >> x >> w >> d >> beyond) {
        chart->view.angles[0] = a;
        chart->view.angles[1] = b;
        chart->view.angles[2] = g;
        chart->view.viewFlag = static_cast<int16_t>(projection);
        chart->view.extents[0] = ex;
        chart->view.extents[1] = ey;
        chart->view.extents[2] = e;
        chart->stateFlags = turned ? chartstate::turned : 0;
        ViewProjection view{};
        setupViewProjection(chart.get(), &view);
        const int16_t expected = static_cast<int16_t>(turned ? !beyond : beyond);
        EXPECT_EQ(hasDrawingOrderTurned(chart.get(), &view, box, x, w, d, 0), expected)
            << a << " " << b << " " << g << " projection " << projection << " turned " << turned << " x " << x;
        EXPECT_EQ(hasDrawingOrderTurned(chart.get(), &view, box, x, w, d, 1), !expected);
        ++rows;
        turnedRows += turned;
        beyondRows += beyond;
    }
    EXPECT_GT(rows, 400);
    EXPECT_GT(turnedRows, 100);
    EXPECT_GT(beyondRows, 100);
    EXPECT_LT(beyondRows, rows - 100) << "both answers are in the table";
}

} // namespace
