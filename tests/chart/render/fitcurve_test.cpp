// Fitted curves: the number of steps a plot asks for, where the samples
// start and end on linear, log and polar axes, the step that a huge log
// range once made 0, the evaluation forms, and the table columns at the
// data points.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "chart/model/chart.h"
#include "chart/model/chartdialogops.h"
#include "chart/render/fitcurve.h"
#include "framework/base/matrix.h"
#include "framework/base/ownedstring.h"
#include "framework/resources/reslib.h"
#include "table/tablecells.h"
#include "table/tabledocument.h"
#include "table/tableprefs.h"
#include "renderfixture.h"
#include "tests/support/allocfail.h"

namespace fitcurve_test {
namespace {

constexpr int kFitFrom = 6; // ChartCurve::shapeValues
constexpr int kFitTo = 7;

// Curve 1 of a Cartesian chart (axes 1 and 4 of `xLength` and `yLength`
// cm, X from xMin to xMax) fitted by a polynomial of `degree` over
// from..to.
RenderChartPtr makeFitChart(int16_t degree, double from, double to, double xMin = 0, double xMax = 10,
                            double xLength = 10, double yLength = 10) {
    RenderChartPtr chart = makeRenderChart();
    chart->layoutMode = 0x01;
    ChartAxis& x = chart->axes[0];
    x.minimum = xMin;
    x.maximum = xMax;
    x.length = xLength;
    x.scaleFactor = xLength / (xMax - xMin);
    chart->axes[3].length = yLength;
    chart->axes[3].scaleFactor = yLength / 10;
    ChartCurve& c = chart->slots[1];
    c.curveMode = degree;
    c.shapeValues[kFitFrom] = from;
    c.shapeValues[kFitTo] = to;
    c.options6 = 0x800; // power form
    c.line4.width = 1;
    return chart;
}

std::vector<double> samplesOf(const FitSampling& s) {
    std::vector<double> xs;
    bool last = false;
    for (int32_t i = 0; !last; ++i) xs.push_back(fitSampleAt(s, i, &last));
    return xs;
}

FitSampling planOf(const Chart* chart) {
    return planFitSampling(chart, &chart->axes[0], &chart->axes[3], &chart->slots[1]);
}

TEST(FitCurve, StepsFollowThePlotSize) {
    struct Case {
        const char* name;
        int16_t degree;
        double xLength, yLength;
        int32_t steps;
    };
    const Case cases[] = {
        {"cubic on 16 x 12", 3, 16, 12, 857},      // trunc((3/7 + 1) x 20 x 30)
        {"line on 3 x 4", 1, 3, 4, 171},           // trunc(8/7 x 5 x 30)
        {"degree 0 on 3 x 4", 0, 3, 4, 150},       // the polynomial rule, not none
        {"line on 0.01 x 0.01", 1, 0.01, 0.01, 1}, // at least one step
    };
    for (const Case& c : cases) {
        RenderChartPtr chart = makeFitChart(c.degree, 0, 10, 0, 10, c.xLength, c.yLength);
        EXPECT_EQ(planOf(chart.get()).n, c.steps) << c.name;
    }
    // A line on a polar chart of radius 5 cm: the outer circle, 2 pi 5 cm.
    RenderChartPtr polar = makePolarChart();
    polar->layoutMode = 0x02;
    polar->slots[1].curveMode = 1;
    polar->slots[1].shapeValues[kFitTo] = 360;
    EXPECT_EQ(planOf(polar.get()).n, 1077);
    // A model on a plot under 1 cm still gets a step.
    RenderChartPtr model = makeFitChart(0, 1, 2, 0, 10, 0.5, 0.5);
    CurveFit fit{};
    fit.model = 1;
    model->slots[1].fit = &fit;
    EXPECT_EQ(planOf(model.get()).n, 1);
    model->slots[1].fit = nullptr;
}

TEST(FitCurve, SamplesRunFromTheLowerToTheUpperEndOfTheRange) {
    struct Case {
        const char* name;
        double from, to;
        double first, last;
    };
    const Case cases[] = {
        {"range given downward", 5, 1, 1, 5},
        {"range beyond the axis", -5, 20, 0, 20}, // the start is raised to the axis; the clipping cuts the end
    };
    for (const Case& c : cases) {
        RenderChartPtr chart = makeFitChart(1, c.from, c.to);
        const std::vector<double> xs = samplesOf(planOf(chart.get()));
        ASSERT_GE(xs.size(), 2u) << c.name;
        EXPECT_EQ(xs.front(), c.first) << c.name;
        EXPECT_EQ(xs.back(), c.last) << c.name;
        EXPECT_LE(static_cast<int32_t>(xs.size()), planOf(chart.get()).n + 2) << c.name;
    }
}

TEST(FitCurve, OnALogAxisTheSamplesStepEvenlyInTheLogarithm) {
    RenderChartPtr chart = makeFitChart(3, 1, 1000, 1, 1000, 16, 12);
    chart->axes[0].scaleTransform = scaleLog10;
    chart->axes[0].scaleFactor = 16.0 / 3.0;
    const FitSampling s = planOf(chart.get());
    ASSERT_EQ(s.n, 857);
    EXPECT_NEAR(s.step, std::log10(1 + 9.0 / 857), 1e-15);
    const std::vector<double> xs = samplesOf(s);
    EXPECT_EQ(xs.front(), 1);
    EXPECT_EQ(xs.back(), 1000);
    for (size_t i = 1; i + 1 < xs.size(); ++i)
        EXPECT_NEAR(std::log10(xs[i]) - std::log10(xs[i - 1]), s.step, 1e-12) << i;
    // A range starting at 0 starts at the axis minimum.
    chart->slots[1].shapeValues[kFitFrom] = 0;
    EXPECT_EQ(samplesOf(planOf(chart.get())).front(), 1);
}

TEST(FitCurve, AStepOfZeroBecomesThePlainDivisionOfTheRange) {
    // A model on a plot of 1.5 cm diagonal over 90 log decades: 30 steps, and
    // log10(1 + 3 x 90 / 30) = 1, whose fraction is 0.
    RenderChartPtr chart = makeFitChart(0, 1, 1e90, 1, 1e90, 0.9, 1.2);
    chart->axes[0].scaleTransform = scaleLog10;
    CurveFit fit{};
    fit.model = 1;
    chart->slots[1].fit = &fit;
    const FitSampling s = planOf(chart.get());
    chart->slots[1].fit = nullptr;
    EXPECT_EQ(s.n, 30);
    EXPECT_NEAR(s.step, 3.0, 1e-12);
    const std::vector<double> xs = samplesOf(s);
    EXPECT_LE(xs.size(), 32u);
    EXPECT_EQ(xs.back(), 1e90);
}

TEST(FitCurve, TheLineIsDrawnOverTheRangeInThePowerForm) {
    // y = 1 + 0.5 x over 2..8 on axes 0..10 of 10 cm.
    RenderChartPtr chart = makeFitChart(1, 2, 8);
    const double coefficients[3] = {1, 0.5, 0};
    EXPECT_EQ(drawFitCurve(chart.get(), &chart->axes[0], &chart->axes[3], 1, coefficients, nullptr, nullptr, 0), 1);
    const std::vector<EmittedPrimitive> lines = drawnPrimitives(chart.get());
    ASSERT_EQ(lines.size(), 1u);
    const std::vector<ChartPoint>& p = lines[0].points;
    EXPECT_EQ(p.front().x, 20000);
    EXPECT_EQ(p.front().y, 20000);
    EXPECT_EQ(p.back().x, 80000);
    EXPECT_EQ(p.back().y, 50000);
}

// On a polar chart the line starts at the first sample: no piece runs in
// from the outer circle toward it.
TEST(FitCurve, APolarFitStartsAtItsFirstSample) {
    RenderChartPtr chart = makePolarChart();
    chart->layoutMode = 0x02;
    ChartCurve& c = chart->slots[1];
    c.curveMode = 1;
    c.shapeValues[kFitFrom] = 0;
    c.shapeValues[kFitTo] = 360;
    c.options6 = 0x800;
    c.line4.width = 1;
    // r = 2 + 0.02 angle: radius 2 (1 cm) at 0 degrees, 9.2 at 360.
    const double coefficients[2] = {2, 0.02};
    EXPECT_EQ(drawFitCurve(chart.get(), &chart->axes[0], &chart->axes[3], 1, coefficients, nullptr, nullptr, 0), 1);
    const std::vector<EmittedPrimitive> lines = drawnPrimitives(chart.get());
    ASSERT_EQ(lines.size(), 1u);
    const std::vector<ChartPoint>& p = lines[0].points;
    ASSERT_GT(p.size(), 2u);
    EXPECT_EQ(p.front().x, 60000);
    EXPECT_EQ(p.front().y, 50000);
    EXPECT_NEAR(p.back().x, 96000, 1);
    EXPECT_NEAR(p.back().y, 50000, 1);
}

TEST(FitCurve, TheOrthogonalFormUsesTheRecurrence) {
    // p0 = 1, p1 = x - 2, p2 = (x - 3) p1 - 0.5: 2 + 3 p1 + p2 at x = 4 is
    // 2 + 6 + (1 x 2 - 0.5) = 9.5.
    ChartCurve curve{};
    curve.curveMode = 2;
    curve.options6 = 0x10000;
    const double c[3] = {2, 3, 1}, alpha[3] = {0, 2, 3}, beta[3] = {0, 0, 0.5};
    EXPECT_DOUBLE_EQ(evaluateFit(&curve, nullptr, c, alpha, beta, 4), 9.5);
    curve.options6 = 0x800;
    EXPECT_DOUBLE_EQ(evaluateFit(&curve, nullptr, c, alpha, beta, 4), 2 + 12 + 16);
}

// A centre without recurrence arrays: the power series in x - centre,
// exact here at a Julian day where powers of x itself would cancel.
TEST(FitCurve, ThePowerFormAboutACentre) {
    ChartCurve curve{};
    curve.curveMode = 2;
    curve.options6 = 0x80;
    const double c[3] = {2, 3, 1}, centre[1] = {2460310.5};
    EXPECT_EQ(evaluateFit(&curve, nullptr, c, centre, nullptr, 2460310.75), 2 + 0.75 + 0.0625);
}

// The range dialog's double: confirms the values at the data points.
int16_t atDataPoints(Chart*, int32_t, const ChartAxis*, const char*, int16_t* mode, double*, double*, double*) {
    *mode = 1;
    return 1;
}
constexpr ChartDialogOps kAtDataPoints{.askCurveRange = atDataPoints};

TEST(FitCurve, TableColumnsAtTheDataPointsSkipRowsOutsideTheRange) {
    static const int16_t libraryOpen = openResLib(QAVO_BINARY_DIR "/shell/QAVO.LIB");
    ASSERT_EQ(libraryOpen, 1);
    tablePreferences = TablePreferences{};
    TableDocument* table = newTableDocument();
    ASSERT_NE(table, nullptr);
    // y = 1 + 0.5 x fitted over 2..8; X 1, 3, 9, 5 with Y 2, 3, 4, 4.
    RenderChartPtr chart = makeFitChart(1, 2, 8);
    ChartDataStore& s = chart->dataStore;
    s.rows = 4;
    s.columns = 2;
    s.cells = static_cast<double**>(allocMatrix(5, 3, sizeof(double)));
    const double rows[4][2] = {{1, 2}, {3, 3}, {9, 4}, {5, 4}};
    for (int r = 0; r < 4; ++r) {
        s.cells[r + 1][1] = rows[r][0];
        s.cells[r + 1][2] = rows[r][1];
    }
    chart->slots[1].xColumn = 1;
    chart->slots[1].yColumn = 2;
    chart->slots[1].options5 |= 0x1000000;
    chart->stateFlags |= chartstate::resultsToTable;
    chart->resultTable = table;
    chart->resultColumn = 1;
    setCellText(table, 1, 1, "kept", 0);
    setChartDialogOps(&kAtDataPoints);
    const double coefficients[3] = {1, 0.5, 0};
    EXPECT_EQ(drawFitCurve(chart.get(), &chart->axes[0], &chart->axes[3], 1, coefficients, nullptr, nullptr, 0), 1);
    setChartDialogOps(nullptr);
    auto cell = [table](int32_t line, int32_t column) { return std::string(getCellText(table, line, column)); };
    EXPECT_EQ(cell(1, 1), "kept"); // X = 1 lies outside 2..8
    EXPECT_EQ(cell(2, 1), "2.5");
    EXPECT_EQ(cell(2, 2), "-0.5");
    EXPECT_EQ(cell(3, 1), ""); // X = 9 too
    EXPECT_EQ(cell(4, 1), "3.5");
    EXPECT_EQ(cell(4, 2), "-0.5");
    EXPECT_EQ(chart->resultColumn, 3);
    chart->resultTable = nullptr;
    deleteTableDocument(table);
}

TEST(FitCurve, WithoutTheRangeDialogNoColumnsAreWritten) {
    // No dialog is a cancel: the line stays, the column counter too.
    RenderChartPtr chart = makeFitChart(1, 2, 8);
    chart->stateFlags |= chartstate::resultsToTable;
    int dummy = 0;
    chart->resultTable = &dummy;
    chart->slots[1].options5 |= 0x1000000;
    const double coefficients[3] = {1, 0.5, 0};
    setChartDialogOps(nullptr);
    EXPECT_EQ(drawFitCurve(chart.get(), &chart->axes[0], &chart->axes[3], 1, coefficients, nullptr, nullptr, 0), 1);
    EXPECT_EQ(chart->resultColumn, 0);
    chart->resultTable = nullptr;
}

TEST(FitCurve, AModelThatDoesNotCompileDrawsNothing) {
    RenderChartPtr chart = makeFitChart(0, 2, 8);
    CurveFit fit{};
    fit.model = 1;
    fit.termCount = 1;
    chart->slots[1].fit = &fit;
    chart->slots[1].options6 = 0;
    setString(&chart->slots[1].curveText, "a * (x +");
    const double coefficients[2] = {2, 0};
    EXPECT_EQ(drawFitCurve(chart.get(), &chart->axes[0], &chart->axes[3], 1, coefficients, nullptr, nullptr, 0), 0);
    EXPECT_TRUE(drawnPrimitives(chart.get()).empty());
    // A model that compiles: y = a x.
    setString(&chart->slots[1].curveText, "a*x");
    EXPECT_EQ(drawFitCurve(chart.get(), &chart->axes[0], &chart->axes[3], 1, coefficients, nullptr, nullptr, 0), 1);
    const std::vector<EmittedPrimitive> lines = drawnPrimitives(chart.get());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].points.back().y, 100000); // 2 x 8 = 16 is cut at the top, 10
    chart->slots[1].fit = nullptr;
}

// Lack of memory while a polynomial or a model is drawn fails the chart with
// its error bit; what was drawn stays and nothing leaks.
TEST(FitCurve, LackOfMemoryFailsTheChart) {
    CurveFit fit{};
    fit.model = 1;
    fit.termCount = 1;
    for (const bool model : {false, true}) {
        SCOPED_TRACE(model ? "model" : "polynomial");
        bool reachedTheEnd = false;
        for (int32_t n = 1; n <= 40 && !reachedTheEnd; ++n) {
            RenderChartPtr chart = makeFitChart(3, 1, 9);
            if (model) {
                chart->slots[1].fit = &fit;
                chart->slots[1].options6 = 0;
                setString(&chart->slots[1].curveText, "a*x");
            }
            const double coefficients[4] = {0.5, 0.2, 0.1, -0.01};
            failAllocation(n);
            const int16_t drawn =
                drawFitCurve(chart.get(), &chart->axes[0], &chart->axes[3], 1, coefficients, nullptr, nullptr, 0);
            const bool failed = allocationFailed();
            failAllocation(0);
            chart->slots[1].fit = nullptr;
            if (!failed) {
                EXPECT_EQ(drawn, 1);
                reachedTheEnd = true;
                break;
            }
            EXPECT_TRUE(chart->stateFlags & chartstate::error) << n;
        }
        EXPECT_TRUE(reachedTheEnd);
    }
}

} // namespace
} // namespace fitcurve_test
