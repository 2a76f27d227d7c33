// The interpolated curves of a curve: their values against scipy and the
// landed smoothing spline, how densely they are drawn, their table.
#include "analysis/chart/curveinterpolation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/chart/curvebits.h"
#include "analysis/smoothingspline.h"
#include "chart/layout/chartnames.h"
#include "chart/model/chart.h"
#include "resources/stringids.h"
#include "tests/analysis/chart/curvefitfixture.h"
#include "tests/support/messagebox_double.h"

using namespace analysis;
using namespace fitfixture;

namespace curveinterpolation_test {
namespace {

namespace cb = curvebit;

// Input points and expected results. The vectors at, cubic and akima run in parallel: cubic[i] and
// akima[i] are the values expected at position at[i].
struct ScipyReference {
    std::vector<double> x, y;
    double from = 0, step = 0;
    std::vector<double> at, cubic, akima;
};

// Parses the reference file on the first call and hands out the same object afterwards. The file
// holds a word, a count n and n pairs of x and y, then another word, the start, the step, a count
// m and m triples of position, cubic and Akima value. The words are read only to step over them.
const ScipyReference& scipyReference() {
    static const ScipyReference ref = [] {
        ScipyReference r;
        std::ifstream in(std::string(QAVO_TESTDATA) + "/analysis/curve_interpolation.txt");
        // EXPECT is needed here because ASSERT returns without a value, which a lambda returning
        // ScipyReference does not allow.
        EXPECT_TRUE(in);
        std::string word;
        int n = 0, m = 0;
        in >> word >> n;
        for (int i = 0; i < n; ++i) {
            double a = 0, b = 0;
            in >> a >> b;
            r.x.push_back(a);
            r.y.push_back(b);
        }
        in >> word >> r.from >> r.step >> m;
        for (int i = 0; i < m; ++i) {
            double a = 0, b = 0, c = 0;
            in >> a >> b >> c;
            r.at.push_back(a);
            r.cubic.push_back(b);
            r.akima.push_back(c);
        }
        return r;
    }();
    return ref;
}

// The points of the reference on a chart whose axes show them, the fit
// range over them.
struct SplineChart : FitChart {
    // Copies with the count in element 0, the form in which interpolate() passes the points on;
    // the chart's own store is filled separately from the same input.
    std::vector<double> x, y;
    SplineChart(const std::vector<double>& xs, const std::vector<double>& ys, uint32_t kind)
        : FitChart({xs, ys}), x(oneBased(xs)), y(oneBased(ys)) {
        curve().options |= kind;
        curve().shapeValues[6] = xs.front();
        curve().shapeValues[7] = xs.back();
        yAxis()->minimum = -5;
        yAxis()->maximum = 10;
        // Centimetres per Y unit: 10 cm for the 15 units from -5 to 10. A value of 1 lies (1 + 5)
        // * 10 / 15 = 4 cm up, or 40000 drawing units.
        yAxis()->scaleFactor = 10.0 / 15.0;
    }
    int32_t n() const { return static_cast<int32_t>(x.size()) - 1; }
    int16_t interpolate(const double* weights = nullptr) {
        return interpolateCurve(chart.get(), xAxis(), yAxis(), 1, x.data(), y.data(), weights, n(), 0);
    }
    // Joins the vertices of all polylines and polygons in drawing order. Nothing is merged, so a
    // vertex shared by two neighbouring pieces is counted twice.
    std::vector<ChartPoint> linePoints() const {
        std::vector<ChartPoint> out;
        for (const EmittedPrimitive& p : drawnPrimitives(chart.get()))
            if (p.kind == primkind::polyline || p.kind == primkind::polygon)
                out.insert(out.end(), p.points.begin(), p.points.end());
        return out;
    }
};

TEST(CurveInterpolation, CubicSplineAndAkimaTablesAreScipys) {
    const ScipyReference& ref = scipyReference();
    for (uint32_t kind : {cb::cubicSpline, cb::akimaSpline}) {
        SplineChart s(ref.x, ref.y, kind);
        s.withTable();
        // Mode 0 asks for fixed steps. Start, end and step come from the reference file, so table
        // row i + 1 should fall on at[i].
        RangeAnswer answer{0, ref.from, ref.at.back(), ref.step};
        answerRangeWith(&answer);
        ASSERT_NE(s.interpolate(), 0) << kind;
        EXPECT_EQ(answer.calls, 1);
        EXPECT_EQ(answer.offered, 0);
        EXPECT_EQ(s.cell(0, 1), "X");
        EXPECT_EQ(s.cell(0, 2),
                  getResString(kind == cb::cubicSpline ? ids::analysis::cubicSplineTitle : ids::analysis::akimaTitle));
        // The table began at column 1 and took two columns, X and the curve's value, so the next
        // free one is 3.
        EXPECT_EQ(s.chart->resultColumn, 3);
        const std::vector<double>& want = kind == cb::cubicSpline ? ref.cubic : ref.akima;
        for (size_t i = 0; i < ref.at.size(); ++i) {
            const auto row = static_cast<int32_t>(i + 1);
            EXPECT_NEAR(s.number(row, 1), ref.at[i], 1e-12) << row;
            EXPECT_NEAR(s.number(row, 2), want[i], 1e-10) << kind << " at " << ref.at[i];
        }
        // The row after the last expected one must be empty: stepping up to the end of the range
        // must not add an extra row.
        EXPECT_EQ(s.cell(static_cast<int32_t>(ref.at.size()) + 1, 1), "");
        // The drawn line passes through every data point (10000 units to
        // the centimetre, the Y axis 15 units over 10 cm from -5).
        const std::vector<ChartPoint> points = s.linePoints();
        for (size_t j = 0; j < ref.x.size(); ++j) {
            // One unit of slack in each direction absorbs rounding to whole drawing units.
            const bool found = std::any_of(points.begin(), points.end(), [&](const ChartPoint& p) {
                return std::abs(p.x - std::lround(ref.x[j] * 10000)) <= 1 &&
                       std::abs(p.y - std::lround((ref.y[j] + 5) * 10000 * 10 / 15)) <= 1;
            });
            EXPECT_TRUE(found) << kind << " point " << j;
        }
        EXPECT_EQ(s.curve().legendSymbolWord & 0x1, 0x1u);
    }
}

// The smoothing spline writes at the chart's rows when asked to, the values
// of the smoothing spline itself; it is offered the rows.
TEST(CurveInterpolation, TheSmoothingSplineWritesItsValuesAtTheDataRows) {
    const ScipyReference& ref = scipyReference();
    SplineChart s(ref.x, ref.y, cb::smoothingSpline);
    s.withTable();
    setSmoothingParameter(&s.curve(), 40);
    // Narrows the fit range so that data rows with x below 1 or above 9.5 fall outside it.
    s.curve().shapeValues[6] = 1;
    s.curve().shapeValues[7] = 9.5;
    // Mode 1 takes the positions from the data rows, so start and end are left at 0.
    RangeAnswer answer{1, 0, 0, 1};
    answerRangeWith(&answer);
    ASSERT_NE(s.interpolate(), 0);
    EXPECT_EQ(answer.offered, 1);
    const int32_t n = s.n();
    std::vector<double> a(n + 5), b(n + 5), c(n + 5), d(n + 5);
    // Runs the spline directly with the same parameter, 40, as was set on the curve; with
    // different parameters the two results would not be comparable.
    ASSERT_EQ(smoothingSpline(n, s.x.data(), s.y.data(), nullptr, a.data(), b.data(), c.data(), d.data(), 40), 1);
    for (int32_t row = 1; row <= n; ++row) {
        const double xv = s.x[static_cast<size_t>(row)];
        if (xv < 1 || xv > 9.5) {
            // Rows outside the range stay blank and the later ones do not move up, so table row
            // and data row keep the same number.
            EXPECT_EQ(s.cell(row, 1), "") << row;
            continue;
        }
        EXPECT_DOUBLE_EQ(s.number(row, 1), xv);
        // The spline's values are stored one place further on: the value at data point 1 is in
        // a[2], and the one at point n in a[n + 1], which the n + 5 elements leave room for.
        EXPECT_NEAR(s.number(row, 2), a[static_cast<size_t>(row) + 1], 1e-10) << row;
    }
    EXPECT_EQ(s.chart->resultColumn, 3);
}

TEST(CurveInterpolation, ShortIntervalsStillTakeOneStep) {
    // Neighbouring points are 0.0001 apart, just one drawing unit at 10000 units to the
    // centimetre, so a step count derived from the drawn width could easily come out as zero.
    const std::vector<double> xs{5, 5.0001, 5.0002, 5.0003, 5.0004, 5.0005};
    for (uint32_t kind : {cb::cubicSpline, cb::akimaSpline}) {
        SplineChart s(xs, {1, 1.00001, 1.00002, 1.00001, 1, 1}, kind);
        ASSERT_NE(s.interpolate(), 0);
        // Both ends of each of the 5 intervals.
        EXPECT_EQ(s.linePoints().size(), 10u) << kind;
    }
}

// On a logarithmic Y axis the values at or below zero are drawn at the
// axis's lower limit.
TEST(CurveInterpolation, ALogAxisDrawsValuesBelowZeroAtItsLowerLimit) {
    // All data values are positive, but the cubic swings below zero between the neighbouring 0.2
    // points. That overshoot provides the values that a logarithm cannot take.
    SplineChart s({0, 1, 2, 3, 4, 5}, {50, 0.2, 0.2, 50, 0.2, 0.2}, cb::cubicSpline);
    ChartAxis* y = s.yAxis();
    y->scaleTransform = 3;
    y->minimum = 0.1;
    y->maximum = 100;
    // From 0.1 to 100 is three decades over 10 cm. The data value 0.2 is drawn about 1 cm up, so
    // points at height 0 come from the overshoot and not from the data.
    y->scaleFactor = 10.0 / 3.0;
    ASSERT_NE(s.interpolate(), 0);
    const std::vector<ChartPoint> points = s.linePoints();
    ASSERT_FALSE(points.empty());
    const auto lowest = std::min_element(points.begin(), points.end(),
                                         [](const ChartPoint& a, const ChartPoint& b) { return a.y < b.y; });
    EXPECT_EQ(lowest->y, 0);
    // More than two points on the limit show that a stretch of the curve was held there, not just
    // a single vertex.
    EXPECT_GT(std::count_if(points.begin(), points.end(), [](const ChartPoint& p) { return p.y == 0; }), 2);
}

TEST(CurveInterpolation, SavitzkyGolayDrawsTheCurveWithoutATable) {
    const ScipyReference& ref = scipyReference();
    // The Akima bit still selects a curve to draw. Adding the Savitzky-Golay bit suppresses both
    // the range question and the table, even though withTable() has switched table output on.
    SplineChart s(ref.x, ref.y, cb::akimaSpline | cb::savitzkyGolay);
    s.withTable();
    RangeAnswer answer{0, 0, 10, 1};
    answerRangeWith(&answer);
    EXPECT_NE(s.interpolate(), 0);
    EXPECT_EQ(answer.calls, 0);
    EXPECT_EQ(s.chart->resultColumn, 1);
    EXPECT_EQ(s.cell(0, 2), "");
}

TEST(CurveInterpolation, ACancelledRangeWritesNoTable) {
    const ScipyReference& ref = scipyReference();
    SplineChart s(ref.x, ref.y, cb::cubicSpline);
    s.withTable();
    // The final 0 is confirm: the dialog is asked once and answers as cancelled.
    RangeAnswer answer{0, 0, 10, 1, 0};
    answerRangeWith(&answer);
    // Cancelling gives up only the table; the call still reports success, and the result column
    // stays at 1 for the next writer.
    EXPECT_NE(s.interpolate(), 0);
    EXPECT_EQ(answer.calls, 1);
    EXPECT_EQ(s.chart->resultColumn, 1);
    EXPECT_EQ(s.cell(0, 1), "");
}

TEST(CurveInterpolation, FewerThanFourPointsAreRefused) {
    SplineChart s({1, 2, 3}, {1, 4, 2}, cb::cubicSpline);
    // Unlike a cancelled dialog, too few points make the call return 0, with one message shown and
    // no line drawn.
    EXPECT_EQ(s.interpolate(), 0);
    ASSERT_EQ(shownMessages().size(), 1u);
    EXPECT_EQ(shownMessages()[0].id, ids::analysis::tooFewPoints);
    EXPECT_EQ(shownMessages()[0].args, (std::vector<std::string>{"2", "4"}));
    EXPECT_TRUE(s.linePoints().empty());
}

// Repeated x make the smoothing spline divide by zero: the floating-point
// failure is reported, and nothing that is not a number is drawn.
TEST(CurveInterpolation, AFloatingPointFailureIsReported) {
    // The value 2 occurs twice in x, which gives an interval of zero width.
    SplineChart s({1, 2, 2, 3, 4}, {1, 2, 3, 2, 1}, cb::smoothingSpline);
    setSmoothingParameter(&s.curve(), 50);
    s.interpolate();
    bool reported = false;
    // Searches all recorded messages, so the test does not depend on how many are shown or in
    // which order.
    for (const auto& m : shownMessages()) reported = reported || m.id == ids::analysis::floatError;
    EXPECT_TRUE(reported);
}

} // namespace
} // namespace curveinterpolation_test
