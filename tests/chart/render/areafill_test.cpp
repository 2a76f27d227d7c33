// Filled areas: area polygons (staircases, merging, strips and
// quadrilaterals for long curves), stacked areas, the fills between paired
// curves cut at their crossings, and curve bands.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <climits>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/allocfail.h"
#include "chart/layout/curvepasses.h"
#include "chart/layout/emitstate.h"
#include "chart/layout/curverenderers.h"
#include "chart/layout/legendentry.h"
#include "chart/layout/valuelist.h"
#include "chart/model/chart.h"
#include "chart/render/areapolygon.h"
#include "chart/render/curveband.h"
#include "chart/render/curverendering.h"
#include "chart/render/pairfill.h"
#include "framework/base/matrix.h"
#include "framework/base/memory.h"
#include "framework/base/missingvalue.h"
#include "graph/model/recordlist.h"
#include "tests/support/messagebox_double.h"
#include "renderfixture.h"
#include "tests/chart/layout/textfixture.h"
#include "resources/stringids.h"

namespace areafill_test {
namespace {

bool hasPoint(const EmittedPrimitive& p, int32_t x, int32_t y) {
    return std::any_of(p.points.begin(), p.points.end(), [&](const ChartPoint& q) { return q.x == x && q.y == y; });
}

std::vector<EmittedPrimitive> ofKind(const Chart* chart, uint32_t kind) {
    std::vector<EmittedPrimitive> out;
    for (EmittedPrimitive& p : drawnPrimitives(chart))
        if (p.kind == kind) out.push_back(std::move(p));
    return out;
}

// 1-based arrays with the count in element 0.
std::vector<double> plot(std::initializer_list<double> values) {
    std::vector<double> v{static_cast<double>(values.size())};
    v.insert(v.end(), values);
    return v;
}

// The cells of a data store, rows 0..rows (row 0 holds the roles).
// Compared by their bits, so that NaN cells compare too.
struct StoreImageBytes {
    std::vector<uint64_t> cells;
    explicit StoreImageBytes(const ChartDataStore& s) {
        for (int32_t r = 0; r <= s.rows; ++r)
            for (int32_t c = 0; c <= s.columns; ++c) cells.push_back(std::bit_cast<uint64_t>(s.cells[r][c]));
    }
    bool operator==(const StoreImageBytes&) const = default;
};

// The shoelace area of a closed or open ring.
double areaOf(const std::vector<ChartPoint>& pts) {
    double a = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        const ChartPoint& p = pts[i];
        const ChartPoint& q = pts[(i + 1) % pts.size()];
        a += static_cast<double>(p.x) * q.y - static_cast<double>(q.x) * p.y;
    }
    return std::fabs(a) / 2;
}

// A chart of `rows` rows whose column 1 is X and columns 2.. the Y values
// of curves 1.. (lines on axes 1 and 4, 0..10 over 10 cm).
RenderChartPtr makeChart(const std::vector<std::vector<double>>& rows, int32_t curves) {
    RenderChartPtr chart = makeRenderChart();
    ChartDataStore& s = chart->dataStore;
    s.rows = static_cast<int32_t>(rows.size());
    s.columns = curves + 1;
    s.cells = static_cast<double**>(allocMatrix(s.rows + 1, s.columns + 1, sizeof(double)));
    for (int32_t r = 0; r < s.rows; ++r)
        for (int32_t c = 0; c <= curves; ++c) s.cells[r + 1][c + 1] = rows[r][c];
    chart->curveCount = curves;
    chart->version = kChartRecordVersion;
    chart->valueBoxes[0].value1 |= static_cast<int32_t>(legendflag::off);
    for (int32_t k = 1; k <= curves; ++k) {
        ChartCurve& c = chart->slots[k];
        c.options = 0x01;
        c.options5 = 0;
        c.options3 = 0;
        c.xAxis = 1;
        c.yAxis = 4;
        c.xColumn = 1;
        c.yColumn = k + 1;
        c.line2.width = 1;
    }
    return chart;
}

class AreaFillTest : public ::testing::Test {
protected:
    void SetUp() override {
        installCurveRenderers();
        clearShownMessages();
    }
    void TearDown() override {
        setCurveRendererOps(nullptr);
        failAllocation(0);
        clearShownMessages();
    }
};

// ---- Area polygons ---------------------------------------------------

TEST_F(AreaFillTest, AStaircaseTurnsAtTheCornersOfItsSteps) {
    RenderChartPtr chart = makeRenderChart();
    ChartCurve* c = &chart->slots[1];
    c->options = areaoption::steps;
    c->options5 = 0;
    const auto x = plot({1, 2, 3});
    const auto y = plot({1, 3, 2});
    const auto floor = plot({0.5, 0.5, 0.5});
    // The staircase is the first run (the lower boundary) here.
    ASSERT_EQ(drawAreaBetween(chart.get(), 1, &chart->axes[3], &chart->axes[0], 3, x.data(), y.data(), 3, x.data(),
                              floor.data(), 0),
              1);
    const auto polygons = ofKind(chart.get(), primkind::polygon);
    ASSERT_EQ(polygons.size(), 1u);
    EXPECT_TRUE(hasPoint(polygons[0], 20000, 10000));
    EXPECT_TRUE(hasPoint(polygons[0], 30000, 30000));
    EXPECT_FALSE(hasPoint(polygons[0], 10000, 30000)) << "a step goes across first, then up";
    EXPECT_FALSE(hasPoint(polygons[0], 20000, 20000));
}

// A square area in depth, its outline given either way round: every face
// of the solid (the front, the back and the four walls) turns its front
// side outward, as the 3-D view wants it (the view drops the faces that
// turn away from the eye). The walls turned inward, so that the tops and
// ends of a wall that the eye sees were dropped and the ones behind drawn.
TEST_F(AreaFillTest, TheFacesOfAnAreaInDepthTurnOutward) {
    const Point ccw[5] = {{0, 0}, {10000, 0}, {10000, 10000}, {0, 10000}, {0, 0}};
    const Point cw[5] = {{0, 0}, {0, 10000}, {10000, 10000}, {10000, 0}, {0, 0}};
    for (const Point* outline : {ccw, cw}) {
        SCOPED_TRACE(outline == ccw ? "counter-clockwise" : "clockwise");
        RenderChartPtr chart = makeRenderChart();
        chart->slots[1].fill2.kind = 1;
        setPrimitiveLevel(chart.get(), 255);
        setAttributes(chart.get(), &chart->slots[1].line2, &chart->slots[1].fill2);
        ASSERT_EQ(emitAreaPolygon(chart.get(), chart->axes[3].endPoints, 1, 0, 0, outline, 5, 0, 10000), 1);
        int32_t faces = 0;
        for (const EmittedPrimitive& p : drawnPrimitives(chart.get())) {
            if (p.points.size() < 3) continue;
            ++faces;
            const ChartPoint &a = p.points[0], &b = p.points[1], &c = p.points[2];
            const double u[3] = {double(b.x) - a.x, double(b.y) - a.y, double(b.z) - a.z};
            const double v[3] = {double(c.x) - b.x, double(c.y) - b.y, double(c.z) - b.z};
            const double normal[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
            double middle[3] = {0, 0, 0};
            for (const ChartPoint& q : p.points) {
                middle[0] += q.x;
                middle[1] += q.y;
                middle[2] += q.z;
            }
            const double n = static_cast<double>(p.points.size());
            const double outward[3] = {middle[0] / n - 5000, middle[1] / n - 5000, middle[2] / n + 5000};
            EXPECT_GT(normal[0] * outward[0] + normal[1] * outward[1] + normal[2] * outward[2], 0)
                << "face " << faces << " at " << middle[0] / n << "," << middle[1] / n << "," << middle[2] / n;
        }
        EXPECT_EQ(faces, 6) << "front, back and four walls";
    }
}

TEST_F(AreaFillTest, PointsOnOneLineLeaveItsTwoEnds) {
    RenderChartPtr chart = makeRenderChart();
    ChartCurve* c = &chart->slots[1];
    c->options = 0x01;
    c->options5 = 0;
    const auto x = plot({1, 2, 3, 4, 5});
    const auto y = plot({1, 2, 3, 4, 5});
    const auto floor = plot({0, 0, 0, 0, 0});
    ASSERT_EQ(drawAreaBetween(chart.get(), 1, &chart->axes[3], &chart->axes[0], 5, x.data(), floor.data(), 5, x.data(),
                              y.data(), 0),
              1);
    const auto polygons = ofKind(chart.get(), primkind::polygon);
    ASSERT_EQ(polygons.size(), 1u);
    // The two ends of the diagonal only (the first point repeats at the close).
    EXPECT_TRUE(hasPoint(polygons[0], 10000, 10000));
    EXPECT_TRUE(hasPoint(polygons[0], 50000, 50000));
    for (int v : {20000, 30000, 40000}) EXPECT_FALSE(hasPoint(polygons[0], v, v)) << v;
    EXPECT_LE(polygons[0].points.size(), 6u);
    EXPECT_EQ(areaOf(polygons[0].points), (10000.0 + 50000.0) / 2 * 40000.0);
}

// n points of a wave through the plot.
struct Wave {
    std::vector<double> x, y;
    explicit Wave(int32_t n, double base = 5) : x(n + 1), y(n + 1) {
        x[0] = y[0] = n;
        for (int32_t i = 1; i <= n; ++i) {
            x[i] = 0.5 + 9.0 * (i - 1) / (n - 1);
            y[i] = base + 1.5 * std::sin(i * 0.7);
        }
    }
};

TEST_F(AreaFillTest, AnAreaToTheAxisOfManyPointsIsDrawnAsOneStripPerSegment) {
    struct Case {
        int32_t n;
        size_t primitives;
    };
    // A 3-D block curve goes down to its axis (here without depth).
    for (const Case k : {Case{2000, 1}, Case{3067, 3066}}) {
        SCOPED_TRACE(k.n);
        RenderChartPtr chart = makeRenderChart();
        chart->slots[1].options = areaoption::ribbon;
        chart->slots[1].options5 = 0;
        chart->slots[1].shapeValues[1] = 0;
        const Wave w(k.n);
        EXPECT_EQ(drawAreaToAxis(chart.get(), 1, k.n, &chart->axes[3], &chart->axes[0], w.x.data(), w.y.data(), 0), 1);
        const auto drawn = drawnPrimitives(chart.get());
        EXPECT_EQ(drawn.size(), k.primitives);
        if (k.primitives == 1) EXPECT_GE(drawn[0].points.size(), 1000u);
    }
}

// Without a fallback an area whose polygon has more points than one
// polygon may hold would be left out; it is drawn as strips.
TEST_F(AreaFillTest, AnAreaWhosePolygonIsTooLargeIsDrawnAsStrips) {
    RenderChartPtr chart = makeRenderChart();
    chart->slots[1].options = areaoption::ribbon;
    chart->slots[1].options5 = 0;
    chart->slots[1].shapeValues[1] = 0;
    const Wave w(3000);
    ASSERT_EQ(drawAreaToAxis(chart.get(), 1, 3000, &chart->axes[3], &chart->axes[0], w.x.data(), w.y.data(), 0), 1);
    EXPECT_EQ(drawnPrimitives(chart.get()).size(), 2999u);
}

TEST_F(AreaFillTest, LongSequencesBecomeQuadrilateralsOutlinedAlongTheSequences) {
    RenderChartPtr chart = makeRenderChart();
    ChartCurve* c = &chart->slots[1];
    c->options = 0x01;
    c->options5 = areaoption::outlines;
    const int32_t n = 3067;
    const Wave upper(n, 6), lower(n, 4);
    std::vector<double> x(upper.x);
    // Two places where both sequences stand still on one point: the
    // quadrilateral between them has no extent and is left out.
    std::vector<double> ly(lower.y), uy(upper.y);
    for (int32_t i : {100, 2000}) {
        x[i + 1] = x[i];
        ly[i] = ly[i + 1] = uy[i + 1] = uy[i];
    }
    ASSERT_EQ(drawAreaBetween(chart.get(), 1, &chart->axes[3], &chart->axes[0], n, x.data(), ly.data(), n, x.data(),
                              uy.data(), 0),
              1);
    const auto quads = ofKind(chart.get(), primkind::polygon);
    EXPECT_EQ(quads.size(), static_cast<size_t>(n - 1 - 2));
    // Two edges along the sequences per quadrilateral, and the two ends.
    const auto lines = ofKind(chart.get(), primkind::line);
    EXPECT_GE(lines.size(), 2 * quads.size());
    EXPECT_LE(lines.size(), 2 * quads.size() + 2 + 4);
    for (const EmittedPrimitive& q : quads) EXPECT_EQ(q.points.size(), 5u);
}

TEST_F(AreaFillTest, AnAreaOfOnePointShowsTheTooFewPointsMessage) {
    RenderChartPtr chart = makeRenderChart();
    const auto x = plot({1});
    EXPECT_EQ(drawCurveArea(chart.get(), &chart->axes[0], &chart->axes[3], 1, x.data(), x.data(), x.data(), 1, 0), 0);
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::analysis::tooFewPoints});
    EXPECT_TRUE(drawnPrimitives(chart.get()).empty());
}

// Vertical grid lines over an area: at the ticks of the X axis (cm from its
// origin), mirrored across the axis when the chart is laid out
// horizontally, and cut to the inside of the area.
TEST_F(AreaFillTest, VerticalGridLinesOverAnAreaAreMirroredWhenTurnedAndStayInside) {
    // The area under (1, 1), (3, 8), (9, 2): at x 2, 3, 7 and 8 it reaches
    // 4.5, 8, 10 / 3 and 8 / 3.
    auto top = [](double x) { return x <= 3 ? 1 + 3.5 * (x - 1) : 8 - (x - 3); };
    for (const bool turned : {false, true}) {
        SCOPED_TRACE(turned ? "turned" : "upright");
        RenderChartPtr chart = makeRenderChart();
        if (turned) chart->stateFlags |= chartstate::turned;
        ChartAxis& xAxis = chart->axes[0];
        xAxis.tickSets[0].flags |= 0x01;
        xAxis.tickSets[0].line.width = 1;
        setValueListItem(chart.get(), &xAxis.tickSets[0].values, 0, 2.0);
        setValueListItem(chart.get(), &xAxis.tickSets[0].values, 1, 3.0);
        chart->slots[1].options5 = areaoption::verticalGrid;
        const auto x = plot({1, 3, 9});
        const auto y = plot({1, 8, 2});
        ASSERT_EQ(drawAreaToAxis(chart.get(), 1, 3, &chart->axes[3], &xAxis, x.data(), y.data(), 0), 1);
        std::vector<int32_t> at;
        for (const EmittedPrimitive& p : ofKind(chart.get(), primkind::line)) {
            ASSERT_EQ(p.points.size(), 2u);
            EXPECT_EQ(p.points[0].x, p.points[1].x) << "vertical";
            const int32_t lineX = p.points[0].x;
            at.push_back(lineX);
            const double limit = top(lineX / 10000.0) * 10000;
            for (const ChartPoint& q : p.points) {
                EXPECT_GE(q.y, -1) << "inside the area at x " << lineX;
                EXPECT_LE(q.y, limit + 1) << "inside the area at x " << lineX;
            }
            EXPECT_NEAR(std::abs(p.points[1].y - p.points[0].y), limit, 2) << "across the whole area";
        }
        const std::vector<int32_t> expected =
            turned ? std::vector<int32_t>{80000, 70000} : std::vector<int32_t>{20000, 30000};
        EXPECT_EQ(at, expected);
    }
}

// ---- Stacked areas ---------------------------------------------------

RenderChartPtr makeStacked(std::initializer_list<uint32_t> options) {
    RenderChartPtr chart =
        makeChart({{1, 1, 2, 3}, {2, 2, 2, 2}, {3, 4, 1, 1}, {4, 1, 1, 1}}, static_cast<int32_t>(options.size()));
    int32_t k = 0;
    for (uint32_t o : options) chart->slots[++k].options = o;
    chart->layoutFlags |= 0x01;
    return chart;
}

TEST_F(AreaFillTest, StackedAreasFillBetweenTheRunningSums) {
    RenderChartPtr chart = makeStacked({0x209, 0x209});
    const StoreImageBytes before(chart->dataStore);
    int32_t depth = 0;
    ASSERT_EQ(drawChartCurves(chart.get(), &chart->axes[0], &depth), 1);
    const auto polygons = ofKind(chart.get(), primkind::polygon);
    ASSERT_EQ(polygons.size(), 2u);
    // Curve 1 from 0 up to its values, curve 2 from there up to the sums.
    EXPECT_EQ(polygons[0].attrData, &chart->slots[1].fill2);
    EXPECT_TRUE(hasPoint(polygons[0], 30000, 40000));
    EXPECT_TRUE(hasPoint(polygons[0], 10000, 0));
    EXPECT_TRUE(hasPoint(polygons[0], 40000, 0));
    EXPECT_EQ(polygons[1].attrData, &chart->slots[2].fill2);
    EXPECT_TRUE(hasPoint(polygons[1], 30000, 40000));
    EXPECT_TRUE(hasPoint(polygons[1], 30000, 50000));
    EXPECT_TRUE(chart->slots[1].options5 & 0x08) << "drawn once";
    EXPECT_TRUE(before == StoreImageBytes(chart->dataStore));
    EXPECT_FALSE(chart->stateFlags & chartstate::error);
}

TEST_F(AreaFillTest, AStackedCurveWithoutFillDrawsItsUpperBoundaryOnly) {
    RenderChartPtr chart = makeStacked({0x209, 0x009});
    int32_t depth = 0;
    ASSERT_EQ(drawChartCurves(chart.get(), &chart->axes[0], &depth), 1);
    const auto polygons = ofKind(chart.get(), primkind::polygon);
    // Curve 1's filled area, then curve 2's boundary: an open line of its
    // four points, without fill.
    ASSERT_EQ(polygons.size(), 2u);
    EXPECT_EQ(polygons[0].attrData, &chart->slots[1].fill2);
    EXPECT_TRUE(polygons[0].drawFlags & 0x08);
    const EmittedPrimitive& line = polygons[1];
    ASSERT_EQ(line.points.size(), 4u);
    EXPECT_EQ(line.points[2].y, 50000) << "the sum of both curves";
    EXPECT_EQ(line.attrRecord, &chart->slots[2].line2);
    EXPECT_FALSE(line.drawFlags & 0x08) << "not filled";
    EXPECT_NE(line.points.front().x, line.points.back().x) << "not closed";
}

TEST_F(AreaFillTest, AHiddenStackedCurveKeepsItsColumnButAddsNothing) {
    RenderChartPtr chart = makeStacked({0x10000209, 0x209});
    int32_t depth = 0;
    ASSERT_EQ(drawChartCurves(chart.get(), &chart->axes[0], &depth), 1);
    const auto polygons = ofKind(chart.get(), primkind::polygon);
    ASSERT_EQ(polygons.size(), 1u);
    EXPECT_EQ(polygons[0].attrData, &chart->slots[2].fill2);
    // Curve 2's own values (column 3) from zero.
    EXPECT_TRUE(hasPoint(polygons[0], 10000, 20000));
    EXPECT_TRUE(hasPoint(polygons[0], 30000, 10000));
    EXPECT_TRUE(hasPoint(polygons[0], 40000, 0));
}

TEST_F(AreaFillTest, StackedAreasWithoutMemoryFailWithTheErrorBitAndLeakNothing) {
    for (int32_t k = 1; k <= 12; ++k) {
        SCOPED_TRACE(k);
        RenderChartPtr chart = makeStacked({0x209, 0x009});
        int32_t depth = 0;
        failAllocation(k);
        const int16_t result = drawChartCurves(chart.get(), &chart->axes[0], &depth);
        const bool failed = allocationFailed();
        failAllocation(0);
        if (failed) {
            EXPECT_EQ(result, 0);
            EXPECT_TRUE(chart->stateFlags & chartstate::error);
        }
    }
}

// ---- Areas over an unsorted X ------------------------------------------

// Whether the closed segments ab and cd meet.
bool segmentsMeet(const ChartPoint& a, const ChartPoint& b, const ChartPoint& c, const ChartPoint& d) {
    auto side = [](const ChartPoint& p, const ChartPoint& q, const ChartPoint& r) {
        const double v = static_cast<double>(q.x - p.x) * (r.y - p.y) - static_cast<double>(q.y - p.y) * (r.x - p.x);
        return (v > 0) - (v < 0);
    };
    auto within = [](const ChartPoint& p, const ChartPoint& q, const ChartPoint& r) {
        return std::min(p.x, q.x) <= r.x && r.x <= std::max(p.x, q.x) && std::min(p.y, q.y) <= r.y &&
               r.y <= std::max(p.y, q.y);
    };
    const int d1 = side(c, d, a), d2 = side(c, d, b), d3 = side(a, b, c), d4 = side(a, b, d);
    if (d1 * d2 < 0 && d3 * d4 < 0) return true;
    return (d1 == 0 && within(c, d, a)) || (d2 == 0 && within(c, d, b)) || (d3 == 0 && within(a, b, c)) ||
           (d4 == 0 && within(a, b, d));
}

// The outline of a face without the point that closes it.
std::vector<ChartPoint> ringOf(const EmittedPrimitive& p) {
    std::vector<ChartPoint> ring = p.points;
    if (ring.size() > 1 && ring.front().x == ring.back().x && ring.front().y == ring.back().y) ring.pop_back();
    return ring;
}

// The pairs of edges of a face that meet though they are not neighbours.
std::vector<std::string> crossingEdges(const std::vector<ChartPoint>& ring) {
    std::vector<std::string> out;
    const size_t n = ring.size();
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 2; j < n; ++j) {
            if (i == 0 && j == n - 1) continue; // neighbours across the start
            if (segmentsMeet(ring[i], ring[(i + 1) % n], ring[j], ring[(j + 1) % n]))
                out.push_back("edge " + std::to_string(i) + " meets edge " + std::to_string(j));
        }
    return out;
}

// How often the outline turns between running right and running left: an
// area over X (a lower boundary one way, an upper one back) turns twice.
int32_t turnsAlongX(const std::vector<ChartPoint>& ring) {
    std::vector<int> runs;
    for (size_t i = 0; i < ring.size(); ++i) {
        const int32_t dx = ring[(i + 1) % ring.size()].x - ring[i].x;
        if (dx != 0) runs.push_back(dx > 0 ? 1 : -1);
    }
    int32_t turns = 0;
    for (size_t i = 0; i < runs.size(); ++i) turns += runs[i] != runs[(i + 1) % runs.size()];
    return turns;
}

// The walls and stacked walls of the ribbon chart and the flat stacked
// areas over an X column out of order (3, 1, 4, 1.5, 5, 2), with a row
// whose X is empty and, for the walls, rows whose Y is empty (one beyond
// the greatest X with a value, where the floor ran out to it). Each face of
// each area (the front and back of a wall in depth) is a simple outline
// running once along X from the least value (1) to the greatest (5) and
// back, and every corner is a point of the data or of the boundary below
// it: no corner at an X or Y of 0 for an empty cell. The faces were drawn
// in row order, crossing themselves in a zigzag. The store keeps its rows
// in the user's order.
TEST_F(AreaFillTest, AreasOverAnUnsortedXRunAlongXAndLeaveTheRowsInTheUsersOrder) {
    const double gap = kMissingValue;
    struct Case {
        const char* name;
        uint32_t options; // of every curve
        bool stacked;     // the chart stacks its curves
        bool depth;       // a 3-D chart in depth
        int32_t curves;
    };
    const Case cases[] = {
        {"walls", 0x1201, false, true, 1},
        {"two walls", 0x1201, false, true, 2},
        {"stacked walls", 0x1209, true, true, 2},
        {"stacked areas", 0x0209, true, false, 2},
    };
    // X, curve 1, curve 2; ordered by X curve 1 runs 2, 5, 3, 6, 4, 7.
    std::vector<std::vector<double>> rows = {{3, 6, 1}, {1, 2, 1},   {4, 4, 2},    {1.5, 5, 0.5},
                                             {5, 7, 1}, {2, 3, 2.5}, {gap, 9, 0.5}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::vector<std::vector<double>> table = rows;
        if (!k.stacked) { // a stacked chart refuses empty values
            table.push_back({2.5, gap, 1});
            table.push_back({6, gap, gap}); // beyond the greatest X drawn
        }
        RenderChartPtr chart = makeChart(table, k.curves);
        if (k.stacked) chart->layoutFlags |= 0x01;
        if (k.depth) chart->kindFlags |= 0x8001;
        for (int32_t c = 1; c <= k.curves; ++c) {
            chart->slots[c].options = k.options;
            chart->slots[c].shapeValues[1] = 1.0; // the depth of a wall
            chart->slots[c].fill2.kind = 1;
        }
        double** rowsBefore = chart->dataStore.cells;
        const std::vector<double*> order(rowsBefore, rowsBefore + chart->dataStore.rows + 1);
        const StoreImageBytes before(chart->dataStore);
        int32_t depth = 0;
        ASSERT_EQ(drawChartCurves(chart.get(), &chart->axes[0], &depth), 1);
        EXPECT_FALSE(chart->stateFlags & chartstate::error);
        EXPECT_TRUE(before == StoreImageBytes(chart->dataStore)) << "the store's rows in the user's order";
        EXPECT_TRUE(std::equal(order.begin(), order.end(), chart->dataStore.cells)) << "the rows kept in place";

        for (int32_t c = 1; c <= k.curves; ++c) {
            SCOPED_TRACE("curve " + std::to_string(c));
            // The corners a face may have: each row's point on the curve
            // and on the boundary below it (the axis, or the sum of the
            // curves below), in drawing units.
            std::vector<std::pair<int32_t, int32_t>> corners;
            for (const std::vector<double>& r : table) {
                if (r[0] == gap || r[static_cast<size_t>(c)] == gap) continue;
                double below = 0;
                if (k.stacked)
                    for (int32_t b = 1; b < c; ++b) below += r[static_cast<size_t>(b)];
                const double top = k.stacked ? below + r[static_cast<size_t>(c)] : r[static_cast<size_t>(c)];
                const auto x = static_cast<int32_t>(std::lround(r[0] * 10000));
                corners.push_back({x, static_cast<int32_t>(std::lround(below * 10000))});
                corners.push_back({x, static_cast<int32_t>(std::lround(top * 10000))});
            }
            int32_t faces = 0;
            for (const EmittedPrimitive& p : ofKind(chart.get(), primkind::polygon)) {
                if (p.elementId != 21 + c || p.points.size() < 4) continue;
                // A face of the area (the front or the back), not a wall
                // along the depth.
                if (std::any_of(p.points.begin(), p.points.end(),
                                [&](const ChartPoint& q) { return q.z != p.points[0].z; }))
                    continue;
                ++faces;
                const std::vector<ChartPoint> ring = ringOf(p);
                for (const std::string& crossing : crossingEdges(ring)) ADD_FAILURE() << crossing;
                EXPECT_EQ(turnsAlongX(ring), 2) << "once along X and back";
                int32_t least = INT32_MAX, most = INT32_MIN;
                for (const ChartPoint& q : ring) {
                    least = std::min(least, q.x), most = std::max(most, q.x);
                    EXPECT_NE(std::find(corners.begin(), corners.end(), std::make_pair(q.x, q.y)), corners.end())
                        << "a corner off the data at " << q.x << ", " << q.y;
                }
                EXPECT_EQ(least, 10000) << "from the least X";
                EXPECT_EQ(most, 50000) << "to the greatest";
            }
            EXPECT_EQ(faces, k.depth ? 2 : 1) << "the faces of the area";
        }
    }
}

// Walls over an unsorted X with memory running out at each allocation in
// turn: the drawing fails with the error bit, or draws, and the store keeps
// its rows and their order either way (the order kept aside for the sort
// was put back half made when the row names could not be kept).
TEST_F(AreaFillTest, WallsOverAnUnsortedXWithoutMemoryLeaveTheStoreWhole) {
    bool failedSome = false;
    for (int32_t k = 1; k <= 12; ++k) {
        SCOPED_TRACE(k);
        RenderChartPtr chart = makeChart({{3, 6}, {1, 2}, {4, 4}, {2, 3}}, 1);
        chart->kindFlags |= 0x8001;
        chart->slots[1].options = 0x1201;
        chart->slots[1].shapeValues[1] = 1.0;
        ChartDataStore& s = chart->dataStore;
        s.rowNames = static_cast<char**>(allocMem(static_cast<int32_t>(sizeof(char*)) * (s.rows + 1)));
        ASSERT_NE(s.rowNames, nullptr);
        const StoreImageBytes before(s);
        const std::vector<double*> order(s.cells, s.cells + s.rows + 1);
        int32_t depth = 0;
        failAllocation(k);
        // A failing curve ends the curves' loop, not the chart: the error
        // bit tells.
        drawChartCurves(chart.get(), &chart->axes[0], &depth);
        const bool failed = allocationFailed();
        failAllocation(0);
        if (failed) {
            failedSome = true;
            EXPECT_TRUE(chart->stateFlags & chartstate::error);
        }
        ASSERT_TRUE(std::equal(order.begin(), order.end(), s.cells)) << "the rows kept in place";
        EXPECT_TRUE(before == StoreImageBytes(s));
    }
    EXPECT_TRUE(failedSome);
}

// Labels are measured on the test's fixed font metrics.
class AreaLabelTest : public ChartTextTest {
protected:
    void SetUp() override {
        ChartTextTest::SetUp();
        installCurveRenderers();
    }
    void TearDown() override {
        setCurveRendererOps(nullptr);
        ChartTextTest::TearDown();
    }
};

// The y of each label of a chart, in the order drawn.
std::vector<int32_t> labelHeights(const Chart* chart) {
    std::vector<int32_t> out;
    for (const EmittedPrimitive& p : ofKind(chart, primkind::text))
        if (!p.points.empty()) out.push_back(p.points[0].y);
    return out;
}

// The labels of the upper stacked curve stand at its upper boundary (the
// running sums), at its lower one (the sums below it) or half way: each
// label keeps one distance to its place, whatever the label's own offset.
TEST_F(AreaLabelTest, StackedLabelsStandAtTheUpperOrLowerBoundaryOrHalfWay) {
    // Curve 1: 1, 2, 4, 1; curve 2: 2, 2, 1, 1 on top of it.
    struct Case {
        const char* name;
        uint32_t options3;
        std::vector<double> place; // per row, in values
    };
    const Case cases[] = {
        {"upper boundary", 0x81, {3, 4, 5, 2}},
        {"lower boundary", 0x81 | 0x00200000, {1, 2, 4, 1}},
        {"half way", 0x81 | 0x40, {2, 3, 4.5, 1.5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RenderChartPtr chart = makeStacked({0x209, 0x209});
        chart->slots[2].options3 = c.options3;
        int32_t depth = 0;
        ASSERT_EQ(drawChartCurves(chart.get(), &chart->axes[0], &depth), 1);
        const std::vector<int32_t> ys = labelHeights(chart.get());
        ASSERT_EQ(ys.size(), c.place.size());
        for (size_t r = 0; r < ys.size(); ++r)
            EXPECT_NEAR(ys[r] - c.place[r] * 10000, ys[0] - c.place[0] * 10000, 2) << "row " << r + 1;
    }
}

// The legend entry of a filled stacked curve shows its key: a filled box in
// the area's own fill beside the name, as the export and the screen draw
// it; a curve drawn as its upper boundary only keeps a line as its key.
TEST_F(AreaLabelTest, TheLegendOfStackedAreasShowsEachAreasFillAsItsKey) {
    // As the kind rules give them: lines drawn by the line command.
    RenderChartPtr chart = makeStacked({0x100209, 0x100209, 0x100009});
    for (int32_t k = 1; k <= 3; ++k) chart->slots[k].line2.packed = 0x0800; // drawn
    chart->valueBoxes[0].value1 &= ~static_cast<int32_t>(legendflag::off);
    int32_t depth = 0;
    ASSERT_EQ(drawChartCurves(chart.get(), &chart->axes[0], &depth), 1);
    for (int32_t k = 1; k <= 3; ++k) {
        SCOPED_TRACE(k);
        const LegendEntry* entry = getLegendEntry(chart.get(), k);
        ASSERT_NE(entry, nullptr);
        ASSERT_NE(entry->primitives, nullptr) << "an entry";
        bool filledKey = false, lineKey = false, text = false;
        const int32_t n = countRecords(entry->primitives, 0);
        for (int32_t i = 1; i <= n; ++i) {
            const auto* p = static_cast<const ChartPrimitive*>(getRecord(entry->primitives, i));
            const uint32_t kind = primitiveKind(p);
            if (kind == primkind::text) text = true;
            if ((kind == primkind::quad || kind == primkind::polygon) && p->attrData == &chart->slots[k].fill2 &&
                (primitiveDrawFlags(p) & drawflag::filled))
                filledKey = true;
            if (kind == primkind::line) lineKey = true;
        }
        EXPECT_TRUE(text) << "the curve's name";
        if (k < 3)
            EXPECT_TRUE(filledKey) << "a box in the area's fill";
        else
            EXPECT_TRUE(lineKey && !filledKey) << "the boundary's line";
    }
}

// ---- Pair fills ------------------------------------------------------

// Curve 1 (A) and curve 2 (B) as a pair over x = 1..n.
RenderChartPtr makePair(const std::vector<double>& a, const std::vector<double>& b) {
    std::vector<std::vector<double>> rows;
    for (size_t i = 0; i < a.size(); ++i) rows.push_back({static_cast<double>(i + 1), a[i], b[i]});
    RenderChartPtr chart = makeChart(rows, 2);
    chart->slots[2].options = 0x21; // a line with range bars: the pair chart
    chart->slots[2].line2.width = 1;
    return chart;
}

std::vector<const FillStyleEntry*> regionFills(const Chart* chart) {
    std::vector<const FillStyleEntry*> out;
    for (const EmittedPrimitive& p : ofKind(chart, primkind::polygon)) out.push_back(p.attrData);
    return out;
}

TEST_F(AreaFillTest, PairFillsAreCutAtEveryCrossingAndColouredByTheLowerCurve) {
    struct Case {
        const char* name;
        std::vector<double> a, b;
        std::vector<int> fills; // 1 A's, 2 B's
    };
    const Case cases[] = {
        {"never crossing, A lower", {1, 2, 3, 2}, {4, 5, 6, 5}, {1}},
        {"never crossing, B lower", {5, 6, 7, 6}, {1, 2, 1, 2}, {2}},
        {"equal at first, B lower after", {3, 4, 5, 6}, {3, 2, 1, 2}, {2}},
        {"crossing twice", {1, 5, 5, 1}, {3, 3, 3, 3}, {1, 2, 1}},
        // The crossing on the last segment of A.
        {"crossing on the last segment", {0.5, 0.5, 2}, {1, 1, 1}, {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RenderChartPtr chart = makePair(c.a, c.b);
        int32_t depth = 0;
        ASSERT_EQ(drawChartCurves(chart.get(), &chart->axes[0], &depth), 1);
        std::vector<const FillStyleEntry*> expected;
        for (int f : c.fills) expected.push_back(&chart->slots[f].fill2);
        EXPECT_EQ(regionFills(chart.get()), expected);
        EXPECT_TRUE(chart->slots[1].options5 & 0x08);
        EXPECT_TRUE(chart->slots[2].options5 & 0x08);
        EXPECT_FALSE(chart->stateFlags & chartstate::error);
    }
}

TEST_F(AreaFillTest, IdenticalCurvesGiveOneRegionWithoutArea) {
    RenderChartPtr chart = makePair({1, 3, 2}, {1, 3, 2});
    int32_t depth = 0;
    ASSERT_EQ(drawChartCurves(chart.get(), &chart->axes[0], &depth), 1);
    const auto polygons = ofKind(chart.get(), primkind::polygon);
    ASSERT_LE(polygons.size(), 1u);
    if (!polygons.empty()) EXPECT_EQ(areaOf(polygons[0].points), 0.0);
}

TEST_F(AreaFillTest, AHiddenOrDrawnCurveLeavesItsPairUnfilled) {
    for (int which : {0, 1}) {
        RenderChartPtr chart = makePair({1, 2, 3}, {4, 5, 6});
        if (which == 0)
            chart->slots[1].options |= 0x10000000;
        else
            chart->slots[2].options5 |= 0x08;
        EXPECT_EQ(fillCurvePairs(chart.get(), 0), 1);
        EXPECT_TRUE(ofKind(chart.get(), primkind::polygon).empty()) << which;
    }
}

// The areas of the regions add up to the area between the curves.
TEST_F(AreaFillTest, TheRegionsOfCrossingCurvesCoverTheAreaBetweenThem) {
    const std::vector<double> a{1, 5, 2, 6, 1, 7, 3};
    const std::vector<double> b{3, 3, 4, 2, 4, 2, 4};
    RenderChartPtr chart = makePair(a, b);
    ASSERT_EQ(fillCurvePairs(chart.get(), 0), 1);
    double total = 0;
    for (const EmittedPrimitive& p : ofKind(chart.get(), primkind::polygon)) total += areaOf(p.points);
    // |a - b| integrated piecewise linearly, in drawing units squared.
    double expected = 0;
    for (size_t i = 0; i + 1 < a.size(); ++i) {
        const double d0 = a[i] - b[i], d1 = a[i + 1] - b[i + 1];
        if (d0 * d1 >= 0) {
            expected += std::fabs(d0 + d1) / 2;
        } else {
            const double t = d0 / (d0 - d1);
            expected += (std::fabs(d0) * t + std::fabs(d1) * (1 - t)) / 2;
        }
    }
    EXPECT_NEAR(total, expected * 1e8, expected * 1e8 * 1e-3);
    EXPECT_EQ(ofKind(chart.get(), primkind::polygon).size(), 7u);
}

// Random crossing pairs against shapely (pair_areas_shapely.py): the
// outline noded at its crossings and polygonized. The regions' areas add
// up to its area within the rounding of the crossing points to whole
// drawing units.
TEST_F(AreaFillTest, TheRegionsOfRandomPairsAddUpToTheAreaOfTheOutlineByShapely) {
    std::ifstream in(std::string(QAVO_FIXTURES) + "/chart/render/pair_areas_shapely.txt");
    ASSERT_TRUE(in) << "pair_areas_shapely.txt";
    int32_t n = 0, cases = 0;
    while (in >> n) {
        std::vector<double> a(n), b(n);
        for (double& v : a) in >> v;
        for (double& v : b) in >> v;
        double expected = 0;
        in >> expected;
        SCOPED_TRACE(cases);
        RenderChartPtr chart = makePair(a, b);
        ASSERT_EQ(fillCurvePairs(chart.get(), 0), 1);
        double total = 0;
        for (const EmittedPrimitive& p : ofKind(chart.get(), primkind::polygon)) total += areaOf(p.points);
        EXPECT_NEAR(total, expected, expected * 1e-4);
        ++cases;
    }
    EXPECT_EQ(cases, 12);
}

// Missing and NaN cells never reach the fills: the points that remain are
// filled, and a curve without any gives an empty area, never a failure.
TEST_F(AreaFillTest, MissingAndNanCellsLeaveTheirPointsOut) {
    const double nan = std::nan("");
    const double gap = kMissingValue;
    struct Case {
        const char* name;
        std::vector<double> a, b;
        size_t regions;
    };
    const Case cases[] = {
        {"NaN and missing cells in both", {1, nan, 2, gap, 1}, {3, 3, nan, 3, 3}, 1},
        {"infinities", {1, -gap, 2, 2}, {3, 3, 3, 3}, 1},
        {"A all missing", {gap, gap, gap}, {3, 3, 3}, 0},
        {"both all NaN", {nan, nan}, {nan, nan}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RenderChartPtr chart = makePair(c.a, c.b);
        const StoreImageBytes before(chart->dataStore);
        int32_t depth = 0;
        ASSERT_EQ(drawChartCurves(chart.get(), &chart->axes[0], &depth), 1);
        const auto polygons = ofKind(chart.get(), primkind::polygon);
        EXPECT_EQ(polygons.size(), c.regions);
        // Only the points of the valid rows: whole x from 1 to 5, y 1, 2 or 3.
        for (const EmittedPrimitive& p : polygons)
            for (const ChartPoint& q : p.points) {
                EXPECT_TRUE(q.x % 10000 == 0 && q.x >= 10000 && q.x <= 50000) << q.x;
                EXPECT_TRUE(q.y == 10000 || q.y == 20000 || q.y == 30000) << q.y;
            }
        EXPECT_FALSE(chart->stateFlags & chartstate::error);
        EXPECT_TRUE(before == StoreImageBytes(chart->dataStore)) << "NaN cells compare by their bits";
    }
    // Stacked areas: a NaN cell adds nothing to its row's sum; an all-missing
    // curve draws no area.
    RenderChartPtr stacked = makeChart({{1, 1, gap}, {2, nan, gap}, {3, 2, gap}}, 2);
    stacked->slots[1].options = stacked->slots[2].options = 0x209;
    stacked->layoutFlags |= 0x01;
    int32_t depth = 0;
    ASSERT_EQ(drawChartCurves(stacked.get(), &stacked->axes[0], &depth), 1);
    EXPECT_FALSE(stacked->stateFlags & chartstate::error);
    for (const EmittedPrimitive& p : ofKind(stacked.get(), primkind::polygon))
        for (const ChartPoint& q : p.points) EXPECT_LE(std::abs(q.y), 100000) << "no point from a NaN";
}

TEST_F(AreaFillTest, PairFillsLeaveTheRowsOfTheStoreInTheUsersOrder) {
    RenderChartPtr chart = makeChart({{3, 1, 4}, {1, 2, 5}, {2, 1, 6}}, 2);
    chart->slots[2].options = 0x21;
    const StoreImageBytes before(chart->dataStore);
    int32_t depth = 0;
    ASSERT_EQ(drawChartCurves(chart.get(), &chart->axes[0], &depth), 1);
    EXPECT_TRUE(before == StoreImageBytes(chart->dataStore));
    const auto polygons = ofKind(chart.get(), primkind::polygon);
    ASSERT_EQ(polygons.size(), 1u);
    // The region runs along A in the order of X.
    EXPECT_EQ(polygons[0].points[0].x, 10000);
    EXPECT_EQ(polygons[0].points[1].x, 20000);
    EXPECT_EQ(polygons[0].points[2].x, 30000);
}

TEST_F(AreaFillTest, LabelSidesSwapOnlyForTheLabelling) {
    uint32_t o = 0x01 | 0x08;
    swapLabelSides(&o);
    EXPECT_EQ(o, 0x01u | 0x10u);
    swapLabelSides(&o);
    EXPECT_EQ(o, 0x01u | 0x08u);
    uint32_t off = 0x08;
    swapLabelSides(&off);
    EXPECT_EQ(off, 0x08u) << "labels off";
    RenderChartPtr chart = makePair({1, 2, 1}, {3, 4, 3});
    chart->slots[1].options3 = 0x01 | 0x08;
    chart->slots[2].options3 = 0x01 | 0x10;
    ASSERT_EQ(fillCurvePairs(chart.get(), 0), 1);
    EXPECT_EQ(chart->slots[1].options3, 0x01u | 0x08u) << "swapped back";
    EXPECT_EQ(chart->slots[2].options3, 0x01u | 0x10u);
}

TEST_F(AreaFillTest, ManyCrossingsStayFast) {
    // 100,000 crossings: a zigzag against a straight line.
    const int32_t n = 100001;
    std::vector<double> a(n), b(n, 5);
    for (int32_t i = 0; i < n; ++i) a[i] = i % 2 ? 4 : 6;
    std::vector<std::vector<double>> rows;
    rows.reserve(n);
    for (int32_t i = 0; i < n; ++i) rows.push_back({0.5 + 9.0 * i / (n - 1), a[i], b[i]});
    RenderChartPtr chart = makeChart(rows, 2);
    // 100 cm wide, so that every point has an x of its own.
    chart->axes[0].length = 100;
    chart->axes[0].scaleFactor = 10;
    chart->axes[3].endPoints[1] = chart->axes[0].endPoints[1] = 1000000;
    ASSERT_EQ(fillCurvePairs(chart.get(), 0), 1);
    EXPECT_EQ(ofKind(chart.get(), primkind::polygon).size(), static_cast<size_t>(n));
    EXPECT_FALSE(chart->stateFlags & chartstate::error);
}

// Curves whose drawing x falls (a reversed X axis) or stands still (many
// rows of one X) once made the crossing search compare every segment with
// every other: 20,000 rows took seconds per pair, 200,000 hours.
TEST_F(AreaFillTest, TheCrossingSearchStaysFastWhereXFallsOrStandsStill) {
    struct Case {
        const char* name;
        bool reversed;  // the X axis runs from 10 down to 0
        bool oneColumn; // every row at X = 5
    };
    const Case cases[] = {
        {"reversed X axis", true, false},
        {"one column of equal X", false, true},
        {"one column on a reversed axis", true, true},
    };
    const int32_t n = 40000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::vector<double>> rows;
        rows.reserve(n);
        for (int32_t i = 0; i < n; ++i)
            rows.push_back({c.oneColumn ? 5.0 : 0.5 + 9.0 * i / (n - 1), 6 + (i % 7) * 0.1, 4 - (i % 5) * 0.1});
        RenderChartPtr chart = makeChart(rows, 2);
        chart->slots[2].options = 0x21;
        if (c.reversed) {
            chart->axes[0].minimum = 10;
            chart->axes[0].maximum = 0;
            chart->axes[0].scaleFactor = -1;
        }
        const auto start = std::chrono::steady_clock::now();
        ASSERT_EQ(fillCurvePairs(chart.get(), 0), 1);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // About 0.1 s in the sanitizer build; the search over all pairs of
        // segments took minutes.
        EXPECT_LT(seconds, 5.0);
        EXPECT_FALSE(chart->stateFlags & chartstate::error);
        // A lies above B everywhere: one region in B's fill.
        const auto fills = regionFills(chart.get());
        if (!c.oneColumn) EXPECT_EQ(fills, std::vector<const FillStyleEntry*>{&chart->slots[2].fill2});
    }
    // Crossings are still found on a reversed axis: the zigzag against a
    // straight line, mirrored.
    RenderChartPtr mirrored = makePair({1, 5, 5, 1, 1, 5}, {3, 3, 3, 3, 3, 3});
    mirrored->axes[0].minimum = 10;
    mirrored->axes[0].maximum = 0;
    mirrored->axes[0].scaleFactor = -1;
    ASSERT_EQ(fillCurvePairs(mirrored.get(), 0), 1);
    const std::vector<const FillStyleEntry*> fills{&mirrored->slots[1].fill2, &mirrored->slots[2].fill2,
                                                   &mirrored->slots[1].fill2, &mirrored->slots[2].fill2};
    EXPECT_EQ(regionFills(mirrored.get()), fills);
}

TEST_F(AreaFillTest, PairFillsWithoutMemoryFailWithTheErrorBit) {
    for (int32_t k = 1; k <= 20; ++k) {
        SCOPED_TRACE(k);
        RenderChartPtr chart = makePair({1, 5, 5, 1}, {3, 3, 3, 3});
        failAllocation(k);
        const int16_t result = fillCurvePairs(chart.get(), 0);
        const bool failed = allocationFailed();
        failAllocation(0);
        if (failed) {
            EXPECT_EQ(result, 0);
            EXPECT_TRUE(chart->stateFlags & chartstate::error);
        }
    }
}

// ---- Bands -------------------------------------------------------------

TEST_F(AreaFillTest, OffsetPointsOfBandVertices) {
    struct Case {
        const char* name;
        int32_t x1, y1, x2, y2, x3, y3, width, x, y;
    };
    const Case cases[] = {
        {"horizontal", 0, 0, 1000, 0, 2000, 0, 1000, 1000, 1000},
        {"right-angle corner", 0, 0, 1000, 0, 1000, 1000, 100, 1000, 100},
    };
    for (const Case& c : cases) {
        int32_t x = c.x1, y = c.y1;
        EXPECT_EQ(offsetVertex(c.x1, c.y1, c.x2, c.y2, c.x3, c.y3, c.width, &x, &y), 1);
        EXPECT_EQ(x, c.x) << c.name;
        EXPECT_EQ(y, c.y) << c.name;
    }
    // Three collinear points: every vertex gets its offset 1000 above.
    int32_t x = 0, y = 0;
    offsetVertex(0, 0, 0, 0, 1000, 0, 1000, &x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 1000);
    offsetVertex(0, 0, 1000, 0, 2000, 0, 1000, &x, &y);
    EXPECT_EQ(y, 1000);
    offsetVertex(1000, 0, 2000, 0, 2000, 0, 1000, &x, &y);
    EXPECT_EQ(x, 2000);
    EXPECT_EQ(y, 1000);
}

TEST_F(AreaFillTest, ABandRunningLeftwardKeepsItsSide) {
    int32_t lx = 3000, ly = 0, rx = 1000, ry = 0;
    offsetVertex(3000, 0, 2000, 500, 1000, 0, 100, &lx, &ly);
    offsetVertex(1000, 0, 2000, 500, 3000, 0, 100, &rx, &ry);
    EXPECT_EQ(lx, rx);
    EXPECT_EQ(ly, ry);
    EXPECT_GT(ly, 500) << "above the peak";
}

TEST_F(AreaFillTest, ABandOfOnePointShowsTheMessage) {
    RenderChartPtr chart = makeRenderChart();
    const auto x = plot({1});
    EXPECT_EQ(drawCurveBand(chart.get(), &chart->axes[0], &chart->axes[3], 1, x.data(), x.data(), 1, 0), 0);
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::analysis::tooFewPoints});
}

TEST_F(AreaFillTest, ABandTooWideIsDrawnFlatAndKeepsItsWidth) {
    RenderChartPtr chart = makeRenderChart();
    chart->slots[1].shapeValues[2] = 1e9; // cm
    chart->slots[1].shapeValues[1] = 1;
    const auto x = plot({1, 2, 3});
    const auto y = plot({2, 3, 2});
    EXPECT_EQ(drawCurveBand(chart.get(), &chart->axes[0], &chart->axes[3], 1, x.data(), y.data(), 3, 0), 1);
    EXPECT_EQ(chart->slots[1].shapeValues[2], 1e9);
    for (const EmittedPrimitive& p : drawnPrimitives(chart.get()))
        for (const ChartPoint& q : p.points) {
            EXPECT_LE(std::abs(q.x), 100000);
            EXPECT_LE(std::abs(q.y), 100000);
        }
    EXPECT_FALSE(drawnPrimitives(chart.get()).empty());
}

TEST_F(AreaFillTest, ABandIsDrawnSegmentBySegmentWithEndFaces) {
    RenderChartPtr chart = makeRenderChart();
    chart->slots[1].shapeValues[2] = 0.1;
    chart->slots[1].shapeValues[1] = 1;
    chart->slots[1].options5 = 0;
    const auto x = plot({1, 2, 3, 4});
    const auto y = plot({2, 3, 2, 3});
    ASSERT_EQ(drawCurveBand(chart.get(), &chart->axes[0], &chart->axes[3], 1, x.data(), y.data(), 4, 0), 1);
    // Three slabs of four faces, and the start and end faces.
    EXPECT_EQ(drawnPrimitives(chart.get()).size(), 3u * 4u + 2u);
    // A segment ending beyond the right edge is left out: two slabs.
    RenderChartPtr cut = makeRenderChart();
    cut->slots[1].shapeValues[2] = 0.1;
    cut->slots[1].shapeValues[1] = 1;
    cut->slots[1].options5 = 0;
    const auto far = plot({1, 2, 3, 40});
    ASSERT_EQ(drawCurveBand(cut.get(), &cut->axes[0], &cut->axes[3], 1, far.data(), y.data(), 4, 0), 1);
    EXPECT_EQ(drawnPrimitives(cut.get()).size(), 2u * 4u + 2u);
}

// The segments of a band in the order their faces were drawn (end faces,
// which stand at one vertex, left out), from the faces' middles in x: the
// band runs through x = 10000 * i.
std::vector<int32_t> segmentOrder(const Chart* chart) {
    std::vector<int32_t> order;
    for (const EmittedPrimitive& p : drawnPrimitives(chart)) {
        if (p.points.empty()) continue;
        int32_t lo = p.points[0].x, hi = lo;
        for (const ChartPoint& q : p.points) lo = std::min(lo, q.x), hi = std::max(hi, q.x);
        if (hi - lo < 5000) continue;
        const int32_t segment = (lo + hi) / 2 / 10000;
        if (order.empty() || order.back() != segment) order.push_back(segment);
    }
    return order;
}

// A band through x = 1..9 (10000 .. 90000 in the 0..100000 box), 0.1 cm
// wide and 1 cm deep.
RenderChartPtr makeBandChart() {
    RenderChartPtr chart = makeRenderChart();
    chart->slots[1].shapeValues[2] = 0.1;
    chart->slots[1].shapeValues[1] = 1;
    chart->slots[1].options5 = 0;
    return chart;
}

// The painter's order of the slabs against band_order_numpy.py, for a
// table of views and projections: the forward walk up to where the order
// turns, then the backward walk from the right end back to there; every
// segment once.
TEST_F(AreaFillTest, BandSegmentsAreDrawnOnceInThePaintersOrderOfNumpysProjection) {
    std::ifstream in(std::string(QAVO_FIXTURES) + "/chart/render/band_order_numpy.txt");
    ASSERT_TRUE(in) << "band_order_numpy.txt";
    const auto x = plot({1, 2, 3, 4, 5, 6, 7, 8, 9});
    const auto y = plot({2, 3, 2.5, 4, 3, 5, 4, 6, 5});
    std::string line;
    int32_t views = 0, turning = 0;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        double a = 0, b = 0, g = 0;
        int projection = 0, ex = 0, ey = 0, e = 0;
        fields >> a >> b >> g >> projection >> ex >> ey >> e;
        std::vector<int32_t> expected;
        for (int32_t segment = 0; fields >> segment;) expected.push_back(segment);
        SCOPED_TRACE(line);
        RenderChartPtr chart = makeBandChart();
        chart->view.angles[0] = a;
        chart->view.angles[1] = b;
        chart->view.angles[2] = g;
        chart->view.viewFlag = static_cast<int16_t>(projection);
        chart->view.extents[0] = ex;
        chart->view.extents[1] = ey;
        chart->view.extents[2] = e;
        ASSERT_EQ(drawCurveBand(chart.get(), &chart->axes[0], &chart->axes[3], 1, x.data(), y.data(), 9, 0), 1);
        EXPECT_EQ(segmentOrder(chart.get()), expected);
        ++views;
        if (expected.front() != 1 && expected.front() != 8) ++turning;
        if (expected.front() == 1 && expected.back() != 8) ++turning;
    }
    EXPECT_GT(views, 50);
    EXPECT_GE(turning, 3) << "views that turn inside the band";
}

// A descending X axis walks the points from the last: the band is the one
// of the same points on an ascending axis, where they lie in the same
// places. Equal limits walk them as given.
TEST_F(AreaFillTest, ADescendingXAxisWalksTheBandInReverse) {
    const auto y = plot({2, 4, 3, 5});
    auto bandOf = [&](double minimum, double maximum, double scale, std::vector<double> x) {
        RenderChartPtr chart = makeBandChart();
        chart->axes[0].minimum = minimum;
        chart->axes[0].maximum = maximum;
        chart->axes[0].scaleFactor = scale;
        EXPECT_EQ(drawCurveBand(chart.get(), &chart->axes[0], &chart->axes[3], 1, x.data(), y.data(), 4, 0), 1);
        std::vector<std::vector<ChartPoint>> faces;
        for (const EmittedPrimitive& p : drawnPrimitives(chart.get())) faces.push_back(p.points);
        return faces;
    };
    auto same = [](const std::vector<std::vector<ChartPoint>>& p, const std::vector<std::vector<ChartPoint>>& q) {
        if (p.size() != q.size()) return false;
        for (size_t i = 0; i < p.size(); ++i) {
            if (p[i].size() != q[i].size()) return false;
            for (size_t k = 0; k < p[i].size(); ++k)
                if (p[i][k].x != q[i][k].x || p[i][k].y != q[i][k].y || p[i][k].z != q[i][k].z) return false;
        }
        return true;
    };
    // 10 .. 0: x = 1, 2, 3, 4 lie at 9, 8, 7, 6 cm, where 6, 7, 8, 9 lie on 0 .. 10
    // with y in the reverse order.
    const auto descending = bandOf(10, 0, -1, plot({1, 2, 3, 4}));
    const auto yReversed = plot({5, 3, 4, 2});
    RenderChartPtr ascendingChart = makeBandChart();
    const auto ax = plot({6, 7, 8, 9});
    ASSERT_EQ(drawCurveBand(ascendingChart.get(), &ascendingChart->axes[0], &ascendingChart->axes[3], 1, ax.data(),
                            yReversed.data(), 4, 0),
              1);
    std::vector<std::vector<ChartPoint>> ascending;
    for (const EmittedPrimitive& p : drawnPrimitives(ascendingChart.get())) ascending.push_back(p.points);
    EXPECT_FALSE(descending.empty());
    EXPECT_TRUE(same(descending, ascending)) << "walked from the last point";
    // Equal limits: the points as given, as on an ascending axis with the
    // same mapping.
    EXPECT_TRUE(same(bandOf(5, 5, 1, plot({6, 7, 8, 9})), bandOf(5, 6, 1, plot({6, 7, 8, 9}))));
}

} // namespace
} // namespace areafill_test
