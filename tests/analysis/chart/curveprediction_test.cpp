// The linear prediction of a curve: its values against R's Burg estimate,
// the stretch it continues, its order and its table.
#include "analysis/chart/curveprediction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "chart/layout/chartnames.h"
#include "chart/model/chart.h"
#include "resources/stringids.h"
#include "tests/analysis/chart/curvefitfixture.h"
#include "tests/support/messagebox_double.h"

using namespace analysis;
using namespace fitfixture;

namespace curveprediction_test {
namespace {

// One case of the reference file: the series, the order to fit it with, and the values that must
// follow it.
struct BurgCase {
    std::string name;
    int order = 0;
    std::vector<double> values, predicted;
};

// Each case takes three lines: a header with "case", the name, the order and two counts, then one
// line with the series and one with its continuation. Lines that do not parse as a header are
// skipped, so other text may stand between the cases.
std::vector<BurgCase> burgCases() {
    std::vector<BurgCase> cases;
    std::ifstream in(std::string(QAVO_TESTDATA) + "/analysis/prediction_burg.txt");
    EXPECT_TRUE(in);
    for (std::string text; std::getline(in, text);) {
        std::istringstream line(text);
        std::string word;
        BurgCase c;
        int n = 0, k = 0;
        if (!(line >> word >> c.name >> c.order >> n >> k) || word != "case") continue;
        // Both number lines come from the same stream as the header, so the order of these two
        // pointers must match the order in the file.
        for (std::vector<double>* v : {&c.values, &c.predicted}) {
            std::getline(in, text);
            std::istringstream numbers(text);
            for (double d; numbers >> d;) v->push_back(d);
        }
        // Reading stops at the first word that is not a number; the counts from the header reveal
        // a line that ended too early.
        EXPECT_EQ(static_cast<int>(c.values.size()), n);
        EXPECT_EQ(static_cast<int>(c.predicted.size()), k);
        cases.push_back(c);
    }
    return cases;
}

std::vector<double> rowNumbers(size_t n) {
    std::vector<double> v;
    for (size_t i = 1; i <= n; ++i) v.push_back(static_cast<double>(i));
    return v;
}

// A chart of the series at x = 1..n whose axes show the data and the
// prediction, the whole series in the fit range.
struct SeriesChart : FitChart {
    // One-based arrays: index 0 is padding and the first point is x[1], which is why n() subtracts
    // 1 from the size.
    std::vector<double> x, y;
    explicit SeriesChart(const std::vector<double>& values, std::vector<double> xs = {})
        : FitChart({xs.empty() ? rowNumbers(values.size()) : xs, values}),
          x(oneBased(xs.empty() ? rowNumbers(values.size()) : xs)), y(oneBased(values)) {
        xAxis()->maximum = 40;
        xAxis()->scaleFactor = 10.0 / 40.0;
        yAxis()->minimum = -10;
        yAxis()->maximum = 20;
        // The factor is 10 divided by the axis span, so it has to change together with the limits:
        // -10 to 20 gives 10/30.
        yAxis()->scaleFactor = 10.0 / 30.0;
        // Elements 6 and 7 hold the lower and upper end of the fit range; tests that use only part
        // of the series overwrite them.
        curve().shapeValues[6] = x[1];
        curve().shapeValues[7] = x.back();
        curve().line4.width = 1;
    }
    int32_t n() const { return static_cast<int32_t>(y.size()) - 1; }
    int16_t predict() { return predictCurve(chart.get(), xAxis(), yAxis(), 1, x.data(), y.data(), n(), 0); }
};

TEST(CurvePrediction, ContinuesTheSeriesAsRsBurgEstimate) {
    const std::vector<BurgCase> cases = burgCases();
    ASSERT_EQ(cases.size(), 3u);
    for (const BurgCase& k : cases) {
        SeriesChart s(k.values);
        s.withTable();
        setMemOrder(&s.curve(), static_cast<int16_t>(k.order));
        const auto n = static_cast<double>(k.values.size());
        // The x values are 1 to n in steps of 1, so an end at n + k asks for exactly k values: row
        // i of the table has x = n + i, and row k + 1 stays empty.
        setPredictionEnd(&s.curve(), n + static_cast<double>(k.predicted.size()));
        EXPECT_NE(s.predict(), 0) << k.name;
        EXPECT_EQ(s.curve().legendSymbolWord & 0x8000000, 0x8000000u) << k.name;
        EXPECT_EQ(s.chart->resultColumn, 3) << k.name;
        for (size_t i = 0; i < k.predicted.size(); ++i) {
            const auto row = static_cast<int32_t>(i + 1);
            EXPECT_DOUBLE_EQ(s.number(row, 1), n + static_cast<double>(row)) << k.name;
            EXPECT_NEAR(s.number(row, 2), k.predicted[i], 1e-9) << k.name << " step " << row;
        }
        EXPECT_EQ(s.cell(static_cast<int32_t>(k.predicted.size()) + 1, 2), "") << k.name;
    }
}

TEST(CurvePrediction, TheHeaderNamesTheOrderAndTheStretchUsed) {
    SeriesChart s({1, 2, 1, 3, 1, 4, 1, 5});
    s.withTable();
    setMemOrder(&s.curve(), 2);
    s.curve().shapeValues[6] = 2;
    // The upper end lies between two points. The last x used is 7, and the header must name that x
    // rather than the 7.5 of the range.
    s.curve().shapeValues[7] = 7.5;
    setPredictionEnd(&s.curve(), 9);
    ASSERT_NE(s.predict(), 0);
    EXPECT_EQ(s.cell(0, 2), std::string(getResString(ids::analysis::predictionHeader)) + " (2 " +
                                getResString(ids::analysis::polesWord) + ")\n" +
                                getResString(ids::analysis::predictionFromX) + "x = 2.000000 " +
                                getResString(ids::analysis::predictionToX) + "x = 7.000000");
    // From 7 in steps of 1 up to 9.
    EXPECT_EQ(s.cell(2, 1), "9");
    // The table starts one step after the last used x, so row 1 is 8, row 2 is 9, and row 3 would
    // already pass the end.
    EXPECT_EQ(s.cell(3, 1), "");
}

TEST(CurvePrediction, AnEndAtOrBeforeTheLastUsedXPredictsNothing) {
    // The last x is 8: the first end equals it and the second lies inside the data. Both must
    // return 0 before any output, with the result column still at 1 and no header written.
    for (double end : {8.0, 5.0}) {
        SeriesChart s({1, 2, 1, 3, 1, 4, 1, 5});
        s.withTable();
        setMemOrder(&s.curve(), 2);
        setPredictionEnd(&s.curve(), end);
        EXPECT_EQ(s.predict(), 0) << end;
        EXPECT_TRUE(drawnPrimitives(s.chart.get()).empty()) << end;
        EXPECT_EQ(s.chart->resultColumn, 1) << end;
        EXPECT_EQ(s.cell(0, 2), "") << end;
    }
}

TEST(CurvePrediction, AnOrderAboveTheUsedValuesIsLoweredAndStaysSo) {
    SeriesChart s({1, 2, 1, 3, 1, 4, 1, 5, 2, 6});
    s.curve().shapeValues[7] = 8; // 8 values used
    // Eight values allow an order of at most 7. The prediction still succeeds, and the lowered
    // order is written back to the curve, where getMemOrder finds it afterwards.
    setMemOrder(&s.curve(), 20);
    setPredictionEnd(&s.curve(), 12);
    EXPECT_NE(s.predict(), 0);
    EXPECT_EQ(getMemOrder(&s.curve()), 7);
}

// Without an X column the values continue the Y column: below the last
// used row, in one column.
TEST(CurvePrediction, WithoutAnXColumnTheValuesContinueTheYColumn) {
    SeriesChart s({1, 2, 1, 3, 1, 4, 1, 5, 2, 6});
    s.withTable();
    s.curve().xColumn = 0;
    s.curve().shapeValues[7] = 8;
    setMemOrder(&s.curve(), 2);
    // Row numbers take the place of x here: the range ends at row 8 and the end is 11, which
    // leaves rows 9, 10 and 11 for the three predicted values.
    setPredictionEnd(&s.curve(), 11);
    ASSERT_NE(s.predict(), 0);
    EXPECT_EQ(s.chart->resultColumn, 2);
    EXPECT_NE(s.cell(0, 1).find(getResString(ids::analysis::predictionHeader)), std::string::npos);
    for (int32_t row = 1; row <= 8; ++row) EXPECT_EQ(s.cell(row, 1), "") << row;
    for (int32_t row = 9; row <= 11; ++row) EXPECT_FALSE(std::isnan(s.number(row, 1))) << row;
    EXPECT_EQ(s.cell(12, 1), "");
    EXPECT_EQ(s.cell(9, 2), "");
}

TEST(CurvePrediction, TooFewOrUnspacedPointsAreRefused) {
    struct Case {
        const char* what;
        std::vector<double> x;
        StringId message;
        std::vector<std::string> args;
    };
    for (const Case& k : {Case{"five points", {1, 2, 3, 4, 5}, ids::analysis::tooFewPoints, {"2", "5"}},
                          Case{"five in range", {1, 2, 3, 4, 5, 20, 21}, ids::analysis::fitNeedsTwoPoints, {"2"}},
                          Case{"equal x", {3, 3, 3, 3, 3, 3, 3}, ids::analysis::fitNeedsTwoPoints, {"2"}}}) {
        std::vector<double> values(k.x.size(), 1.0);
        // The sine makes the series vary, so a refusal comes from the number or the spacing of the
        // points and not from constant values.
        for (size_t i = 0; i < values.size(); ++i) values[i] = std::sin(static_cast<double>(i));
        SeriesChart s(values, k.x);
        // Replaces the upper end that the constructor took from the last x. In the second case it
        // shuts out 20 and 21, so five of the seven points remain.
        s.curve().shapeValues[7] = 10;
        setMemOrder(&s.curve(), 2);
        setPredictionEnd(&s.curve(), 30);
        EXPECT_EQ(s.predict(), 0) << k.what;
        ASSERT_EQ(shownMessages().size(), 1u) << k.what;
        EXPECT_EQ(shownMessages()[0].id, k.message) << k.what;
        EXPECT_EQ(shownMessages()[0].args, k.args) << k.what;
        EXPECT_TRUE(drawnPrimitives(s.chart.get()).empty()) << k.what;
    }
}

// An end far beyond the data predicts a bounded number of values.
TEST(CurvePrediction, AnEndFarAwayStaysBounded) {
    SeriesChart s({1, 2, 1, 3, 1, 4, 1, 5});
    setMemOrder(&s.curve(), 2);
    // With a step of 1 this end would need about 1e300 values, more than any integer count can
    // hold. The test passes only if the call returns, and with a nonzero result.
    setPredictionEnd(&s.curve(), 1e300);
    EXPECT_NE(s.predict(), 0);
}

} // namespace
} // namespace curveprediction_test
