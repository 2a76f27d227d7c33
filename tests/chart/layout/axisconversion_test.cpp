// Chart positions back to axis values: the inverse of the layout's own
// placement of curve values, on computed charts (plain, logarithmic,
// chained and exchanged axes) and on single axes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "analysis/chart/curveanalysis.h"
#include "chart/layout/axisconversion.h"
#include "chart/layout/chartprimitive.h"
#include "chart/layout/columncheck.h"
#include "chart/layout/columncounts.h"
#include "chart/layout/makediagram.h"
#include "chart/layout/valuemapping.h"
#include "chart/model/chart.h"
#include "chart/model/drawingcoord.h"
#include "chart/render/curverendering.h"
#include "graph/model/recordlist.h"
#include "layoutfixture.h"
#include "tests/support/messagebox_double.h"
#include "tools/dump/chartroutine.h"

namespace {

const std::string kFixtures = QAVO_FIXTURES "/chart/routines/";

// A routine fixture computed whole, as the recalculation computes it.
class ComputedFixture {
public:
    explicit ComputedFixture(const std::string& name) {
        std::string error;
        setup_ = readRoutineFixture((kFixtures + name + ".txt").c_str(), &error);
        installMessageRecorder();
        EXPECT_NE(setup_, nullptr) << error;
        if (!setup_) return;
        installCurveRenderers();
        analysis::installCurveAnalysis();
        ColumnTypeCounts counts{};
        computed_ = checkChartColumns(chart(), &counts, 0) && makeDiagram(nullptr, chart(), &counts) == 1;
    }
    ~ComputedFixture() {
        freeRoutineSetup(setup_);
        installMessageRecorder();
    }
    ComputedFixture(const ComputedFixture&) = delete;
    ComputedFixture& operator=(const ComputedFixture&) = delete;
    Chart* chart() const { return getSetupChart(setup_); }
    bool computed() const { return computed_; }
    // Every vertex of the polylines of element `id`.
    std::vector<ChartPoint> vertices(int16_t id) const {
        std::vector<ChartPoint> out;
        for (int32_t i = 1; i <= countRecords(chart()->primitives, 0); ++i) {
            const auto* p = static_cast<const ChartPrimitive*>(getRecord(chart()->primitives, i));
            if (p->elementId != id || primitiveKind(p) != primkind::polygon) continue;
            const ChartPoint* points = primitivePoints(p);
            out.insert(out.end(), points, points + p->pointCount);
        }
        return out;
    }

private:
    RoutineSetup* setup_ = nullptr;
    bool computed_ = false;
};

double distanceToNearest(const std::vector<ChartPoint>& points, double x, double y) {
    double best = INFINITY;
    for (const ChartPoint& p : points) best = std::fmin(best, std::hypot(p.x - x, p.y - y));
    return best;
}

// The chart position (drawing units) where the conversions place the
// values of row r of curve 1.
struct Placed {
    double x, y;
};
Placed placeRow(const Chart* chart, int32_t row, int16_t exchanged) {
    const ChartCurve& curve = chart->slots[1];
    const ChartAxis* xAxis = &chart->axes[curve.xAxis - 1];
    const ChartAxis* yAxis = &chart->axes[curve.yAxis - 1];
    const double xv = chart->dataStore.cells[row][curve.xColumn];
    const double yv = chart->dataStore.cells[row][curve.yColumn];
    const double a = axisChartCoordinate(chart, xAxis, xAxis->placement, xv, exchanged);
    const double b = axisChartCoordinate(chart, yAxis, yAxis->placement, yv, exchanged);
    return exchanged ? Placed{b * 10000, a * 10000} : Placed{a * 10000, b * 10000};
}

// Each row of curve 1 lies on a vertex the layout drew (within one drawing
// unit), and that vertex maps back to the row's values.
TEST(AxisConversion, ValuesMapOntoTheDrawnVerticesAndBack) {
    for (const char* name : {"diagram-log-y", "diagram-both-y", "diagram-chain-on-x", "diagram-turned-log"}) {
        SCOPED_TRACE(name);
        ComputedFixture f(name);
        ASSERT_TRUE(f.computed());
        const Chart* chart = f.chart();
        const int16_t exchanged = (chart->stateFlags & chartstate::turned) ? 1 : 0;
        const std::vector<ChartPoint> drawn = f.vertices(22);
        ASSERT_FALSE(drawn.empty());
        const ChartCurve& curve = chart->slots[1];
        const ChartAxis* xAxis = &chart->axes[curve.xAxis - 1];
        const ChartAxis* yAxis = &chart->axes[curve.yAxis - 1];
        int32_t compared = 0;
        for (int32_t r = 1; r <= chart->dataStore.rows; ++r) {
            // Points outside the plot are clipped away.
            const double wantX = chart->dataStore.cells[r][curve.xColumn];
            const double wantY = chart->dataStore.cells[r][curve.yColumn];
            if (!isInRange(wantX, xAxis->minimum, xAxis->maximum) || !isInRange(wantY, yAxis->minimum, yAxis->maximum))
                continue;
            ++compared;
            const Placed p = placeRow(chart, r, exchanged);
            EXPECT_LE(distanceToNearest(drawn, p.x, p.y), 1.0) << "row " << r;
            double xv = 0, yv = 0;
            ASSERT_EQ(
                findAxisValueAtChartPosition(chart, xAxis, xAxis->placement, p.x / 10000, p.y / 10000, exchanged, &xv),
                1);
            ASSERT_EQ(
                findAxisValueAtChartPosition(chart, yAxis, yAxis->placement, p.x / 10000, p.y / 10000, exchanged, &yv),
                1);
            EXPECT_NEAR(xv, wantX, 1e-9 * std::fmax(1.0, std::fabs(wantX))) << "row " << r;
            EXPECT_NEAR(yv, wantY, 1e-9 * std::fmax(1.0, std::fabs(wantY))) << "row " << r;
        }
        EXPECT_GE(compared, 2);
    }
}

// Without exchanged axes the chart coordinate of a value is the layout's
// world position of it, to 1e-9 cm, on every kind of scale; and the way
// back gives the value.
TEST(AxisConversion, PlainAxesAreTheLayoutsWorldPositions) {
    struct Case {
        int16_t number;
        int16_t transform;
        double minimum, maximum, length;
        double value;
    };
    const Case cases[] = {
        {1, 0, 0, 10, 12, 3.25}, {2, 0, 10, -5, 8, 7},    {3, 1, 1, 100, 9, 42},        {4, 3, 1, 1000, 6, 30},
        {5, 2, 0.5, 64, 7, 3},   {6, 4, 1, 50, 5, 4},     {19, 3, 1000, 0.01, 10, 0.5}, {20, 0, -3, 3, 4, -1.5},
        {21, 0, 0, 1, 2, 0.75},  {4, 5, 0.5, 2, 6, 1.25},
    };
    ChartPtr chart = makeChart(1, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        ChartAxis axis{};
        axis.placement = c.number;
        axis.scaleTransform = c.transform;
        axis.minimum = c.minimum;
        axis.maximum = c.maximum;
        axis.length = c.length;
        axis.originX = 2.5;
        axis.originY = 3.75;
        uint8_t t = 0;
        axis.scaleFactor = getConversionScale(&axis, &t);
        ASSERT_NE(axis.scaleFactor, 0.0);
        ASSERT_EQ(t, c.transform);
        // Depth axes are placed by their z, which the page does not show:
        // on the page they count along y from the y origin.
        const double world = c.number <= 19 ? axisWorldPosition(chart.get(), c.value, &axis)
                                            : axis.originY + (c.value - c.minimum) * axis.scaleFactor;
        EXPECT_NEAR(axisChartCoordinate(chart.get(), &axis, c.number, c.value, 0), world, 1e-9);
        const double x = c.number <= 3 ? world : 99.0;
        const double y = c.number <= 3 ? -99.0 : world;
        double v = 0;
        ASSERT_EQ(findAxisValueAtChartPosition(chart.get(), &axis, c.number, x, y, 0, &v), 1);
        EXPECT_NEAR(v, c.value, 1e-9 * std::fmax(1.0, std::fabs(c.value)));
        EXPECT_NEAR(valueToPosition(&axis, v, 0), world - (c.number <= 3 ? 2.5 : 3.75), 1e-9);
        // Distances from the maximum run the other way.
        EXPECT_NEAR(valueToPosition(&axis, c.value, 1) + valueToPosition(&axis, c.value, 0), c.length, 1e-9);
    }
}

// On a logarithmic axis equal distances are equal factors of the value.
TEST(AxisConversion, EqualStepsOnALogAxisAreEqualFactors) {
    ChartAxis axis{};
    axis.placement = 4;
    axis.scaleTransform = 3;
    axis.minimum = 1;
    axis.maximum = 1000;
    axis.length = 6;
    double previous = 0;
    ASSERT_EQ(positionToValue(&axis, 0.5, 0, &previous), 1);
    for (double d = 1.0; d <= 6.0; d += 0.5) {
        double v = 0;
        ASSERT_EQ(positionToValue(&axis, d, 0, &v), 1);
        EXPECT_NEAR(v / previous, std::pow(10.0, 0.25), 1e-12) << d;
        previous = v;
    }
    // Values the axis cannot place have no finite position.
    EXPECT_FALSE(std::isfinite(valueToPosition(&axis, 0.0, 0)));
    EXPECT_FALSE(std::isfinite(valueToPosition(&axis, -2.0, 0)));
}

// The exchanged start table: an axis 4 to 21 along chart x from its y
// origin, an axis 1 to 3 along chart y from its maximum.
TEST(AxisConversion, ExchangedAxesFollowTheTurn) {
    ChartPtr chart = makeChart(1, 1);
    ChartAxis& bottom = chart->axes[0];
    bottom.placement = 1;
    bottom.originX = 2;
    bottom.originY = 3;
    bottom.length = 10;
    bottom.minimum = 0;
    bottom.maximum = 5;
    ChartAxis& left = chart->axes[3];
    left.placement = 4;
    left.originX = 2;
    left.originY = 3;
    left.length = 6;
    left.minimum = 0;
    left.maximum = 12;
    AxisStart s{};
    ASSERT_EQ(getAxisStart(chart.get(), &bottom, 1, 1, &s), 1);
    EXPECT_EQ(s.vertical, 1);
    EXPECT_EQ(s.fromMax, 1);
    EXPECT_DOUBLE_EQ(s.start, 2.0); // 2 x0 + d - x - length = 4 + 10 - 2 - 10
    ASSERT_EQ(getAxisStart(chart.get(), &left, 4, 1, &s), 1);
    EXPECT_EQ(s.vertical, 0);
    EXPECT_EQ(s.fromMax, 0);
    EXPECT_DOUBLE_EQ(s.start, 3.0);
    // x 1 (of 0..5 over 10 cm) stands 2 cm below the top end 12.
    EXPECT_NEAR(axisChartCoordinate(chart.get(), &bottom, 1, 1.0, 1), 10.0, 1e-12);
    EXPECT_NEAR(axisValueAtChartPosition(chart.get(), &bottom, 1, 50.0, 10.0, 1), 1.0, 1e-12);
    EXPECT_NEAR(axisValueAtChartPosition(chart.get(), &left, 4, 6.0, 50.0, 1), 6.0, 1e-12);
    AxisExtent e{};
    ASSERT_EQ(getAxisExtent(chart.get(), &bottom, 1, 1, &e), 1);
    EXPECT_DOUBLE_EQ(e.start, 2.0);
    EXPECT_DOUBLE_EQ(e.end, 12.0);
    EXPECT_EQ(e.vertical, 1);
    ASSERT_EQ(getAxisExtent(chart.get(), &left, 4, 0, &e), 1);
    EXPECT_DOUBLE_EQ(e.start, 3.0);
    EXPECT_DOUBLE_EQ(e.end, 9.0);
}

// Numbers outside 1 to 21 and axes that cannot scale give nothing.
TEST(AxisConversion, UnusableAxesGiveNoValue) {
    ChartPtr chart = makeChart(1, 1);
    ChartAxis axis{};
    axis.minimum = 0;
    axis.maximum = 10;
    axis.length = 5;
    axis.scaleFactor = 0.5;
    for (int16_t number : {0, -1, 22, 40}) {
        double v = 7;
        EXPECT_EQ(findAxisValueAtChartPosition(chart.get(), &axis, number, 1, 1, 0, &v), 0) << number;
        EXPECT_EQ(v, 7);
        EXPECT_EQ(axisValueAtChartPosition(chart.get(), &axis, number, 1, 1, 0), 0.0) << number;
        EXPECT_EQ(axisChartCoordinate(chart.get(), &axis, number, 3, 0), 0.0) << number;
        AxisExtent e{1, 2, 1};
        EXPECT_EQ(getAxisExtent(chart.get(), &axis, number, 1, &e), 0) << number;
        EXPECT_EQ(e.end, 0.0);
    }
    // A factor of 0 is computed from the limits, on a copy.
    axis.scaleFactor = 0;
    double v = 0;
    ASSERT_EQ(positionToValue(&axis, 1, 0, &v), 1);
    EXPECT_DOUBLE_EQ(v, 2.0);
    EXPECT_EQ(axis.scaleFactor, 0.0);
    // It stays 0 for an axis of no length, and cannot be had for equal limits.
    struct Bad {
        double minimum, maximum, length;
    };
    for (const Bad& b : {Bad{0, 10, 0}, Bad{4, 4, 5}}) {
        axis.minimum = b.minimum;
        axis.maximum = b.maximum;
        axis.length = b.length;
        v = 7;
        EXPECT_EQ(positionToValue(&axis, 1, 0, &v), 0);
        EXPECT_EQ(v, 7);
        EXPECT_EQ(findAxisValueAtChartPosition(chart.get(), &axis, 1, 1, 1, 0, &v), 0);
        EXPECT_EQ(valueToPosition(&axis, 3, 0), 0.0);
    }
}

} // namespace
