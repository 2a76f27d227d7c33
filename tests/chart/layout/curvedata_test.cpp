// Curve data arrays: row ranges, the values an axis scale can show, the two
// loaders with the guards on fits and interpolation, integration,
// differentiation, compaction, lack of memory and damaged data.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tests/support/allocfail.h"
#include "chart/layout/curvedata.h"
#include "chart/model/chart.h"
#include "chart/model/datastore.h"
#include "framework/base/memory.h"
#include "framework/base/missingvalue.h"
#include "layoutfixture.h"
#include "tests/support/messagebox_double.h"
#include "resources/stringids.h"

namespace {

constexpr double M = kMissingValue;

// A chart of `rows` rows: column 1 X, column 2 Y (cells from the lists),
// axes 1 and 4 in use with the given X limits, curve 1 on them.
struct CurveChart {
    ChartPtr chart;
    ChartCurve* curve;
};

CurveChart curveChart(const std::vector<double>& xs, const std::vector<double>& ys, double low = 0, double high = 100) {
    const auto rows = static_cast<int32_t>(ys.size());
    CurveChart c{makeChart(rows, 3), nullptr};
    Chart* chart = c.chart.get();
    for (int32_t r = 1; r <= rows; ++r) {
        chart->dataStore.cells[r][1] = r - 1 < static_cast<int32_t>(xs.size()) ? xs[r - 1] : r;
        chart->dataStore.cells[r][2] = ys[r - 1];
    }
    for (int i = 0; i < kChartAxisCount; ++i) chart->axes[i].chainPrevious = chart->axes[i].chainNext = -1;
    chart->axes[0].placement = 1;
    chart->axes[0].minimum = low;
    chart->axes[0].maximum = high;
    chart->axes[3].placement = 4;
    chart->axes[3].minimum = 0;
    chart->axes[3].maximum = 100;
    chart->curveCount = 1;
    c.curve = &chart->slots[1];
    c.curve->xAxis = 1;
    c.curve->yAxis = 4;
    c.curve->xColumn = 1;
    c.curve->yColumn = 2;
    return c;
}

std::vector<double> values(const double* a) {
    std::vector<double> v;
    for (int32_t k = 1; k <= plotArrayCount(a); ++k) v.push_back(a[k]);
    return v;
}

struct Arrays {
    int32_t* rows = nullptr;
    double* x = nullptr;
    double* y = nullptr;
    double* dev = nullptr;
    double* xdev = nullptr;
    int32_t n = -1;
    ~Arrays() {
        freeMem(rows);
        freeMem(x);
        freeMem(y);
        freeMem(dev);
        freeMem(xdev);
    }
    int16_t loadRows(CurveChart& c) { return loadCurveRows(c.chart.get(), c.curve, &rows, &x, &y, &n); }
    int16_t loadCompact(CurveChart& c, int16_t forAnalysis = 1) {
        return loadCurveArrays(c.chart.get(), 0, forAnalysis, c.curve, &rows, &x, &y, &dev, 0, &xdev, 0, &n);
    }
};

TEST(CurveData, ValuesAnAxisScaleCanShow) {
    struct Case {
        int16_t transform;
        double value;
        int16_t valid;
    };
    const Case cases[] = {{0, -5, 1},  {1, 0, 0}, {2, -3, 0}, {3, 1e-300, 1}, {4, 0, 0}, {4, -1e-299, 1},
                          {5, 800, 0}, {5, 6, 1}, {5, 1, 1},  {9, -1, 1},     {3, M, 1}, {5, M, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(isValidAxisValue(c.transform, c.value), c.valid) << c.transform << " " << c.value;
}

TEST(CurveData, RowRangeWithRowNumbersAsX) {
    // Rows 1..10; Y of row 8 is missing, so the last row moves on to 9.
    std::vector<double> ys = {1, 2, 3, 4, 5, 6, 7, M, 9, 10};
    CurveChart c = curveChart({}, ys);
    int32_t first = 0, last = 0;
    findCurveRowRange(c.chart.get(), c.curve, 2.5, 7.2, 1, 0, 2, &first, &last);
    EXPECT_EQ(first, 2);
    EXPECT_EQ(last, 9);
    findCurveRowRange(c.chart.get(), c.curve, 7.2, 2.5, 1, 0, 2, &first, &last);
    EXPECT_EQ(first, 2);
    EXPECT_EQ(last, 9);
    // Without missing values: rows 2..8; row 2 missing widens to row 1.
    c.chart->dataStore.cells[8][2] = 8;
    findCurveRowRange(c.chart.get(), c.curve, 2.5, 7.2, 1, 0, 2, &first, &last);
    EXPECT_EQ(first, 2);
    EXPECT_EQ(last, 8);
    c.chart->dataStore.cells[2][2] = M;
    findCurveRowRange(c.chart.get(), c.curve, 7.2, 2.5, 1, 0, 2, &first, &last);
    EXPECT_EQ(first, 1);
    // Unrestricted: every row. Limits that are no numbers stay in the rows.
    findCurveRowRange(c.chart.get(), c.curve, 2.5, 7.2, 0, 0, 2, &first, &last);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 10);
    findCurveRowRange(c.chart.get(), c.curve, -1e300, std::nan(""), 1, 0, 2, &first, &last);
    EXPECT_GE(first, 1);
    EXPECT_LE(last, 10);
}

TEST(CurveData, RowRangeByXKeepsMarginPointsBeyondTheLimits) {
    CurveChart c = curveChart({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
    int32_t first = 0, last = 0;
    findCurveRowRange(c.chart.get(), c.curve, 3.5, 6.5, 1, 1, 2, &first, &last);
    EXPECT_EQ(first, 4);     // x = 3, the last point below the range
    EXPECT_EQ(last, 8);      // x = 7, the first point above it
    c.curve->curveValue = 4; // a smoothing window of 4: two points beyond
    findCurveRowRange(c.chart.get(), c.curve, 6.5, 3.5, 1, 1, 2, &first, &last);
    EXPECT_EQ(first, 3);
    EXPECT_EQ(last, 9);
    // A filter needs the whole series from the first valid row.
    c.curve->filterFlags = 0x01;
    c.chart->dataStore.cells[1][2] = M;
    findCurveRowRange(c.chart.get(), c.curve, 3.5, 6.5, 1, 1, 2, &first, &last);
    EXPECT_EQ(first, 2);
    EXPECT_EQ(last, 10);
}

TEST(CurveData, DifferentiationAndIntegration) {
    double x[] = {3, 0, 1, 2, 0};
    double y[] = {3, 0, 1, 4, 0};
    EXPECT_EQ(differentiateCurve(x, y, 3), 0.0);
    EXPECT_EQ(y[1], M);
    EXPECT_EQ(y[2], 2.0);
    EXPECT_EQ(y[3], M);
    double y2[] = {2, 5, 7, 0};
    EXPECT_EQ(differentiateCurve(x, y2, 2), -1.0);
    EXPECT_EQ(y2[1], 5);
    // Invalid entries are passed over; equal X gives a missing slope.
    double xs[] = {5, 0, 1, 1, 2, 3};
    double ys[] = {5, 0, M, 1, 2, 2};
    differentiateCurve(xs, ys, 5);
    EXPECT_EQ(values(ys), (std::vector<double>{M, M, 1, 0.5, M}));
    double xe[] = {3, 0, 1, 0};
    double ye[] = {3, 0, 1, 3};
    differentiateCurve(xe, ye, 3);
    EXPECT_EQ(ye[2], M);

    // Integration of 1, 2, 3: alone, and after two earlier rows of 5.
    CurveChart c = curveChart({1, 2, 3, 4, 5}, {5, 5, 1, 2, 3});
    double ix[] = {3, 3, 4, 5};
    double iy[] = {3, 1, 2, 3};
    integrateCurve(c.chart.get(), c.curve, ix, iy, 3, 1);
    EXPECT_EQ(values(iy), (std::vector<double>{1, 3, 6}));
    double jy[] = {3, 1, 2, 3};
    integrateCurve(c.chart.get(), c.curve, ix, jy, 3, 3);
    EXPECT_EQ(values(jy), (std::vector<double>{11, 13, 16}));
    // An earlier row without X does not count unless row numbers are X.
    c.chart->dataStore.cells[1][1] = M;
    double ky[] = {3, 1, 2, 3};
    integrateCurve(c.chart.get(), c.curve, ix, ky, 3, 3);
    EXPECT_EQ(ky[1], 6);
    c.chart->layoutFlags |= kRowCategories;
    double ly[] = {3, 1, 2, 3};
    integrateCurve(c.chart.get(), c.curve, ix, ly, 3, 3);
    EXPECT_EQ(ly[1], 11);
}

TEST(CurveData, PositionalLoadKeepsGapsAndOptions) {
    CurveChart c = curveChart({0, 1, 2}, {0, 1, 4});
    c.curve->options |= curveoption::differentiate;
    Arrays a;
    ASSERT_EQ(a.loadRows(c), 1);
    EXPECT_EQ(a.n, 3);
    EXPECT_EQ(c.curve->workValue, 3);
    EXPECT_EQ(values(a.y), (std::vector<double>{M, 2, M}));
    EXPECT_EQ(a.rows[1], 1);
    EXPECT_EQ(a.rows[3], 3);
    // Two points: nothing changes and the option is cleared.
    CurveChart two = curveChart({0, 1}, {0, 1});
    two.curve->options |= curveoption::differentiate;
    Arrays b;
    ASSERT_EQ(b.loadRows(two), 1);
    EXPECT_EQ(values(b.y), (std::vector<double>{0, 1}));
    EXPECT_EQ(two.curve->options & curveoption::differentiate, 0u);
}

TEST(CurveData, LogAxisDropsValuesItCannotShowWithOneMessage) {
    CurveChart c = curveChart({1, 2, 3, 4}, {5, 0, -3, 7});
    c.chart->axes[3].scaleTransform = 3;
    clearShownMessages();
    Arrays a;
    ASSERT_EQ(a.loadRows(c), 1);
    EXPECT_EQ(values(a.y), (std::vector<double>{5, M, M, 7}));
    ASSERT_EQ(shownMessages().size(), 1u);
    EXPECT_EQ(shownMessages()[0].id, ids::analysis::valueOutsideScale);
    EXPECT_EQ(shownMessages()[0].args, (std::vector<std::string>{"2"}));
    // A reciprocal axis drops 0.
    c.chart->axes[3].scaleTransform = 4;
    clearShownMessages();
    Arrays b;
    ASSERT_EQ(b.loadCompact(c, 0), 1);
    EXPECT_EQ(values(b.y), (std::vector<double>{5, -3, 7}));
    EXPECT_EQ(values(b.x), (std::vector<double>{1, 3, 4}));
    EXPECT_EQ(shownMessageIds(), (std::vector<StringId>{ids::analysis::valueOutsideScale}));
}

// The fits' refusals name the curve's column as the user numbers it in the
// table: the store's column 2 was copied from the table's column 5 (or, out
// of the store's order, from column 1 with X from column 3).
TEST(CurveData, FitRefusalsNameTheColumnOfTheTable) {
    struct Case {
        const char* what;
        std::vector<double> xs, ys;
        int16_t degree;
        StringId message;
        std::vector<const char*> more; // the arguments after the column
    };
    const Case cases[] = {
        {"degree 5 on 4 points", {1, 2, 3, 4}, {1, 4, 9, 16}, 5, ids::analysis::tooFewPoints, {"6"}},
        {"equal X", {2, 2, 2}, {1, 4, 9}, 1, ids::analysis::fitXAllEqual, {}},
        {"one point", {2}, {1}, 0, ids::analysis::fitNeedsTwoPoints, {}},
    };
    const struct {
        int32_t xSource, ySource;
        const char* told;
    } mappings[] = {{1, 5, "5"}, {3, 1, "1"}};
    for (const auto& m : mappings) {
        for (const Case& k : cases) {
            CurveChart c = curveChart(k.xs, k.ys);
            ChartDataStore& s = c.chart->dataStore;
            freeMem(s.columnInfo);
            s.columnInfo =
                static_cast<ChartColumnInfo*>(allocMem(static_cast<int32_t>(sizeof(ChartColumnInfo)) * s.columns));
            for (int32_t i = 0; i < s.columns; ++i) s.columnInfo[i] = ChartColumnInfo{};
            s.columnInfo[0].sourceColumn = m.xSource;
            s.columnInfo[1].sourceColumn = m.ySource;
            c.curve->options |= curveoption::polynomialFit;
            c.curve->curveMode = k.degree;
            c.curve->shapeValues[6] = 0;
            c.curve->shapeValues[7] = 10;
            clearShownMessages();
            Arrays a;
            a.loadCompact(c);
            ASSERT_EQ(shownMessageIds(), std::vector<StringId>{k.message}) << k.what << ", " << m.told;
            std::vector<std::string> args{m.told};
            args.insert(args.end(), k.more.begin(), k.more.end());
            EXPECT_EQ(shownMessages()[0].args, args) << k.what << ", " << m.told;
        }
    }
}

TEST(CurveData, CompactLoadGuardsFitsAndInterpolation) {
    // Degree 5 on 4 points: 6 are needed, the degree drops to 3.
    CurveChart c = curveChart({1, 2, 3, 4}, {1, 4, 9, 16});
    c.curve->options |= curveoption::polynomialFit;
    c.curve->curveMode = 5;
    c.curve->shapeValues[6] = 0;
    c.curve->shapeValues[7] = 10;
    clearShownMessages();
    Arrays a;
    ASSERT_EQ(a.loadCompact(c), 1);
    EXPECT_EQ(a.n, 4);
    EXPECT_EQ(c.curve->curveMode, 3);
    ASSERT_EQ(shownMessages().size(), 1u);
    EXPECT_EQ(shownMessages()[0].id, ids::analysis::tooFewPoints);
    EXPECT_EQ(shownMessages()[0].args, (std::vector<std::string>{"2", "6"}));

    // X = 1, 3, 2 clears every interpolation and shows the error box.
    CurveChart d = curveChart({1, 3, 2}, {1, 2, 3});
    d.curve->options |= curveoption::splineInterpolation | 0x80000000u | 0x00020000u;
    clearShownMessages();
    Arrays b;
    ASSERT_EQ(b.loadCompact(d), 1);
    EXPECT_EQ(d.curve->options & curveoption::interpolation, 0u);
    EXPECT_EQ(shownMessageIds(), (std::vector<StringId>{ids::analysis::interpolationNeedsIncreasingX}));

    // A nonlinear model of 3 parameters on 4 points: the message names the
    // 5 points the check needs, and the model is switched off.
    CurveChart e = curveChart({1, 2, 3, 4}, {1, 2, 3, 5});
    CurveFit fit{};
    fit.model = 7;
    fit.termCount = 3;
    e.curve->fit = &fit;
    e.curve->hasFit = 1;
    e.curve->options |= curveoption::nonlinearFit;
    e.curve->shapeValues[7] = 10;
    clearShownMessages();
    Arrays f;
    ASSERT_EQ(f.loadCompact(e), 1);
    EXPECT_EQ(fit.model, 0);
    EXPECT_EQ(e.curve->options & curveoption::nonlinearFit, 0u);
    ASSERT_EQ(shownMessages().size(), 1u);
    EXPECT_EQ(shownMessages()[0].args, (std::vector<std::string>{"2", "5"}));
    e.curve->fit = nullptr;
}

TEST(CurveData, FitsOnUnfitDataAreDropped) {
    // All X equal.
    CurveChart c = curveChart({2, 2, 2}, {1, 2, 3});
    c.curve->options |= curveoption::polynomialFit;
    c.curve->curveMode = 1;
    c.curve->shapeValues[7] = 10;
    clearShownMessages();
    Arrays a;
    ASSERT_EQ(a.loadCompact(c), 1);
    EXPECT_EQ(c.curve->curveMode, 0);
    EXPECT_EQ(c.curve->options & curveoption::polynomialFit, 0u);
    EXPECT_EQ(shownMessageIds(), (std::vector<StringId>{ids::analysis::fitXAllEqual}));
    // No point at all: the load fails and keeps no arrays.
    CurveChart d = curveChart({1, 2}, {M, M});
    d.curve->options |= curveoption::polynomialFit;
    d.curve->curveMode = 1;
    d.curve->shapeValues[7] = 10;
    clearShownMessages();
    Arrays b;
    EXPECT_EQ(b.loadCompact(d), 0);
    EXPECT_EQ(b.x, nullptr);
    EXPECT_EQ(b.y, nullptr);
    EXPECT_EQ(b.rows, nullptr);
    EXPECT_EQ(shownMessageIds(),
              (std::vector<StringId>{ids::analysis::tooFewPoints, ids::analysis::fitNeedsTwoPoints}));
    // Paired errors without a deviation column.
    CurveChart e = curveChart({1, 2, 3}, {1, 2, 3});
    e.curve->options |= curveoption::polynomialFit;
    e.curve->options6 |= 0x800;
    clearShownMessages();
    Arrays f;
    EXPECT_EQ(loadCurveArrays(e.chart.get(), 0, 1, e.curve, &f.rows, &f.x, &f.y, &f.dev, 1, &f.xdev, 0, &f.n), 1);
    EXPECT_EQ(e.curve->options & curveoption::polynomialFit, 0u);
    EXPECT_EQ(e.curve->options6 & 0x800, 0u);
    EXPECT_EQ(shownMessageIds(), (std::vector<StringId>{ids::analysis::deviationColumnMissing}));
}

TEST(CurveData, CompactLoadDifferentiatesAndCompacts) {
    CurveChart c = curveChart({0, 1, 2, 3}, {0, 1, 4, M});
    c.curve->options |= curveoption::differentiate;
    Arrays a;
    ASSERT_EQ(a.loadCompact(c, 0), 1);
    EXPECT_EQ(a.n, 1);
    EXPECT_EQ(values(a.x), (std::vector<double>{1}));
    EXPECT_EQ(values(a.y), (std::vector<double>{2}));
    EXPECT_EQ(a.rows[1], 2);
    // Two points: the curve keeps both.
    CurveChart d = curveChart({0, 1}, {0, 1});
    d.curve->options |= curveoption::differentiate;
    Arrays b;
    ASSERT_EQ(b.loadCompact(d, 0), 1);
    EXPECT_EQ(values(b.y), (std::vector<double>{0, 1}));
    EXPECT_EQ(d.curve->options & curveoption::differentiate, 0u);
}

TEST(CurveData, DeviationsOfKeptPoints) {
    CurveChart c = curveChart({1, 2, 3}, {1, 2, 3});
    c.chart->dataStore.cells[1][3] = 0.5;
    c.chart->dataStore.cells[2][3] = -1;
    c.chart->dataStore.cells[3][3] = M;
    c.curve->devColumn = 3;
    c.curve->devXColumn = 3;
    c.curve->options |= curveoption::polynomialFit;
    c.curve->curveMode = 1;
    c.curve->options6 |= 0x10;
    c.curve->shapeValues[7] = 10;
    Arrays a;
    ASSERT_EQ(loadCurveArrays(c.chart.get(), 0, 1, c.curve, &a.rows, &a.x, &a.y, &a.dev, 1, &a.xdev, 1, &a.n), 1);
    EXPECT_EQ(values(a.dev), (std::vector<double>{0.5, 1, 1}));
    EXPECT_EQ(values(a.xdev), (std::vector<double>{0.5, 0, 0}));
}

TEST(CurveData, BadDataNeverCrashes) {
    // Empty store.
    CurveChart c = curveChart({1}, {1});
    Chart* chart = c.chart.get();
    Arrays a;
    const int32_t rows = chart->dataStore.rows;
    chart->dataStore.rows = 0;
    EXPECT_EQ(a.loadRows(c), 0);
    EXPECT_EQ(a.loadCompact(c), 0);
    chart->dataStore.rows = rows;
    // Not-a-number cells count as missing; all values missing loads gaps.
    CurveChart d = curveChart({1, 2, 3}, {std::nan(""), M, std::nan("")});
    Arrays b;
    ASSERT_EQ(b.loadRows(d), 1);
    EXPECT_EQ(values(b.y), (std::vector<double>{M, M, M}));
    Arrays e;
    ASSERT_EQ(e.loadCompact(d, 0), 1);
    EXPECT_EQ(e.n, 0);
    // A Y column outside the store reads row numbers; no X column and no
    // row categories loads nothing.
    d.curve->yColumn = 99;
    Arrays f;
    ASSERT_EQ(f.loadRows(d), 1);
    EXPECT_EQ(values(f.y), (std::vector<double>{1, 2, 3}));
    d.curve->xColumn = 0;
    Arrays g;
    EXPECT_EQ(g.loadRows(d), 0);
}

TEST(CurveData, LackOfMemoryReleasesTheLoad) {
    CurveChart c = curveChart({1, 2, 3, 4}, {1, 2, 3, 4});
    c.curve->options |= curveoption::differentiate;
    for (int failAt = 1; failAt <= 5; ++failAt) {
        Arrays a;
        c.chart->stateFlags = 0;
        c.curve->options |= curveoption::differentiate;
        failAllocation(failAt);
        const int16_t result = a.loadCompact(c, 0);
        const bool failed = allocationFailed();
        failAllocation(0);
        EXPECT_EQ(result == 0, failed) << failAt;
        if (result == 0) {
            EXPECT_NE(c.chart->stateFlags & chartstate::error, 0u) << failAt;
            EXPECT_EQ(a.x, nullptr) << failAt;
            EXPECT_EQ(a.y, nullptr) << failAt;
            EXPECT_EQ(a.rows, nullptr) << failAt;
        }
    }
}

} // namespace
