// Smoothing of a curve's points (1-2-1 passes, moving average,
// Savitzky-Golay, after a Fourier filter) and the derived columns of the
// result table (error probability, integrated and differentiated values).
#include "analysis/chart/curvesmoothing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "analysis/chart/curvebits.h"
#include "analysis/chart/derivedcolumns.h"
#include "analysis/filterrecord.h"
#include "chart/layout/chartnames.h"
#include "chart/model/chart.h"
#include "framework/base/matrix.h"
#include "framework/base/memory.h"
#include "framework/base/missingvalue.h"
#include "framework/resources/reslib.h"
#include "tests/chart/render/renderfixture.h"
#include "resources/stringids.h"
#include "table/tablecells.h"
#include "table/tabledocument.h"
#include "tests/support/allocfail.h"
#include "tests/support/messagebox_double.h"

using namespace analysis;

namespace curvesmoothing_test {
namespace {

// A chart of one curve (X column 1, Y column 2) with the given points, its
// 1-based arrays, and a result table when asked.
struct SmoothCase {
    // The chart is built before the constructor body runs, because the body writes into its data
    // store at once.
    RenderChartPtr chart = makeRenderChart();
    // Both arrays start with one filler element, so the first point lands at index 1.
    std::vector<double> x{0.0}, y{0.0};
    TableDocument* table = nullptr;
    SmoothCase(const std::vector<double>& ys, bool withTable = false) {
        // The static makes the library open once, for the first case built. Later cases only check
        // the stored result again.
        static const int16_t libraryOpen = openResLib(QAVO_BINARY_DIR "/shell/QAVO.LIB");
        EXPECT_EQ(libraryOpen, 1);
        ChartDataStore& s = chart->dataStore;
        s.rows = static_cast<int32_t>(ys.size());
        s.columns = 2;
        // One extra row and column leave room for 1-based indexing: point i goes to row i, with x
        // in column 1 and y in column 2. Row 0 holds no point.
        s.cells = static_cast<double**>(allocMatrix(s.rows + 1, 3, sizeof(double)));
        s.cells[0][1] = 2;
        s.cells[0][2] = 1;
        for (size_t i = 0; i < ys.size(); ++i) {
            x.push_back(1.0 + static_cast<double>(i));
            y.push_back(ys[i]);
            s.cells[i + 1][1] = x.back();
            s.cells[i + 1][2] = ys[i];
        }
        // Element 0 takes the number of points, so five points give x = {5, 1, 2, 3, 4, 5}. This
        // has to follow the loop, which only appends.
        x[0] = y[0] = static_cast<double>(ys.size());
        curve().xColumn = 1;
        curve().yColumn = 2;
        if (withTable) {
            // This object owns the table and the chart merely points to it. The state flag on the
            // chart and the option on the curve are both set here, and writing starts at column 1.
            table = newTableDocument();
            chart->resultTable = table;
            chart->stateFlags |= chartstate::writeResultTable;
            curve().options5 |= curvestate::copyToResultTable;
            chart->resultColumn = 1;
        }
        installMessageRecorder();
        // Messages recorded by an earlier test are dropped, so a test can count its own from zero.
        clearShownMessages();
    }
    ~SmoothCase() {
        // The chart member is destroyed after this body has run. Clearing its pointer first means
        // it never holds the address of a deleted table.
        chart->resultTable = nullptr;
        if (table) deleteTableDocument(table);
    }
    // A copy would hold the same table pointer, and both destructors would delete it.
    SmoothCase(const SmoothCase&) = delete;
    SmoothCase& operator=(const SmoothCase&) = delete;
    ChartCurve& curve() { return chart->slots[1]; }
    // Element 0 is not a point, hence the minus one.
    int32_t n() const { return static_cast<int32_t>(y.size()) - 1; }
    // Smoothing works in place: x and y are overwritten, and count goes in as the number of points
    // and comes back as the number left.
    int16_t smooth(int32_t* count) { return smoothCurve(chart.get(), &curve(), x.data(), y.data(), count); }
    std::string cell(int32_t line, int32_t column) const {
        const char* text = getCellText(table, line, column);
        // A cell without text reads as an empty string, so tests can compare cells without a null
        // check.
        return text ? text : "";
    }
};

std::vector<double> sineAndSquare(int n) {
    std::vector<double> v;
    for (int i = 1; i <= n; ++i) v.push_back(std::sin(0.37 * i) + 0.01 * i * i);
    return v;
}

TEST(CurveSmoothing, OnePassOfFivePointsLeavesTheThreeMeansAroundTheMiddle) {
    SmoothCase s({1, 4, 9, 16, 25});
    // For the 1-2-1 smoothing, curveValue is the number of passes.
    s.curve().curveValue = 1;
    int32_t n = s.n();
    ASSERT_EQ(s.smooth(&n), 1);
    ASSERT_EQ(n, 3);
    EXPECT_EQ((std::vector<double>(s.x.begin() + 1, s.x.begin() + 4)), (std::vector<double>{2, 3, 4}));
    // Each value is (left + 2 · middle + right) / 4: (1 + 8 + 9) / 4 = 4.5, (4 + 18 + 16) / 4 =
    // 9.5 and (9 + 32 + 25) / 4 = 16.5. Quarters are exact in binary, so exact comparison works.
    EXPECT_EQ((std::vector<double>(s.y.begin() + 1, s.y.begin() + 4)), (std::vector<double>{4.5, 9.5, 16.5}));
}

TEST(CurveSmoothing, ManyPassesStopWhileThreePointsRemain) {
    SmoothCase s({1, 4, 9, 16, 25, 36});
    s.curve().curveValue = 1000;
    int32_t n = s.n();
    ASSERT_EQ(s.smooth(&n), 1);
    // A pass costs one point at each end. The first takes six points to four; a second would leave
    // two, so the remaining 999 passes are not run.
    EXPECT_EQ(n, 4);
    for (int32_t i = 1; i <= n; ++i) EXPECT_TRUE(std::isfinite(s.y[static_cast<size_t>(i)])) << i;
}

TEST(CurveSmoothing, FourPointsAreTooFew) {
    SmoothCase s({1, 2, 3, 4});
    s.curve().curveValue = 1;
    int32_t n = s.n();
    // One pass would leave only two of the four points. The call returns 0 with a single message,
    // and the count keeps its value.
    EXPECT_EQ(s.smooth(&n), 0);
    ASSERT_EQ(shownMessages().size(), 1u);
    EXPECT_EQ(shownMessages()[0].id, ids::analysis::tooFewPoints);
    EXPECT_EQ(shownMessages()[0].args, (std::vector<std::string>{"2", "4"}));
    EXPECT_EQ(n, 4);
}

TEST(CurveSmoothing, SavitzkyGolayWidthsAndOrdersAreMadeUsable) {
    struct Case {
        int points;
        int32_t width;
        double order;
        int32_t usedWidth;
        double usedOrder;
    };
    // An even width drops to the odd one below (8 to 7), 0 becomes 1, and a width above the number
    // of points is cut to that number (9 to 6). The order 4.5 rounds to 5 but may not exceed width
    // - 1, so width 5 gives 4 and width 1 gives 0. A negative order becomes 0.
    for (const Case& k : {Case{10, 8, 2, 7, 2}, Case{10, 0, 2, 1, 0}, Case{6, 9, 2, 6, 2}, Case{10, 7, 4.5, 7, 5},
                          Case{10, 5, 4.5, 5, 4}, Case{10, 7, -2, 7, 0}}) {
        SmoothCase s(sineAndSquare(k.points));
        s.curve().options |= curvebit::savitzkyGolay;
        s.curve().curveValue = k.width;
        setSmoothingParameter(&s.curve(), k.order);
        int32_t n = s.n();
        ASSERT_EQ(s.smooth(&n), 1) << k.width;
        // The corrected width and order are written back to the curve, so they are read from there
        // and not from the smoothed values.
        EXPECT_EQ(s.curve().curveValue, k.usedWidth) << k.width << " " << k.order;
        EXPECT_EQ(getSmoothingParameter(&s.curve()), k.usedOrder) << k.width << " " << k.order;
        // Unlike the 1-2-1 passes, this smoothing keeps the end points.
        EXPECT_EQ(n, k.points);
    }
}

TEST(CurveSmoothing, MovingAverageWindowsShrinkAtTheEnds) {
    SmoothCase s({1, 2, 3, 4, 5});
    s.curve().options4 |= kMovingAverage;
    s.curve().curveValue = 5;
    int32_t n = s.n();
    ASSERT_EQ(s.smooth(&n), 1);
    // The window is cut off where the data end: the first value is the mean of 1 to 3, the second
    // of 1 to 4, and only the middle one uses all five points. The last two mirror this with 3.5
    // and 4.
    EXPECT_EQ((std::vector<double>(s.y.begin() + 1, s.y.end())), (std::vector<double>{2, 2.5, 3, 3.5, 4}));
}

// The interior of the smoothed values against scipy.signal.savgol_filter(v,
// 7, 3) and numpy's running mean np.convolve(v, np.ones(5) / 5, 'valid') of
// v_i = sin(0.37 i) + 0.01 i², i = 1..25.
TEST(CurveSmoothing, InteriorValuesMatchScipyAndNumpy) {
    const std::vector<double> golay{1.1482976118087522,  1.2039554783107946, 1.1504999460309242,  1.010053954458655,
                                    0.8192210998337948,  0.6241315101106168, 0.47419834854546417, 0.4154299738576298,
                                    0.48420292471166937, 0.7023385258592095, 1.0741494742022784,  1.5858561354993912,
                                    2.207451553216949,   2.896762749327065,  3.6051586390412536,  4.2841320199978234,
                                    4.891864794543956,   5.398887853075453,  5.792069579775819};
    const std::vector<double> running{0.887751615357219,  1.044741623411444,  1.1046929094232703, 1.0716724258661072,
                                      0.9650373242499987, 0.81681505547324,   0.667368604590859,  0.5599335501387405,
                                      0.5347663314060613, 0.6236957282289951, 0.8458149849554413, 1.2048976293929965,
                                      1.6888867435226138, 2.2715268107909234, 2.9159172771055335, 3.5795068677231114,
                                      4.21985270266884,   4.800364741432459,  5.295258073299687,  5.693042784054919,
                                      5.9980790619686815};
    SmoothCase g(sineAndSquare(25));
    g.curve().options |= curvebit::savitzkyGolay;
    g.curve().curveValue = 7;
    setSmoothingParameter(&g.curve(), 3);
    int32_t n = g.n();
    ASSERT_EQ(g.smooth(&n), 1);
    // A width of 7 needs three neighbours on each side, so the 25 - 7 + 1 = 19 reference values
    // begin at point 4. The three points at each end are not compared.
    for (size_t i = 0; i < golay.size(); ++i) EXPECT_NEAR(g.y[i + 4], golay[i], 1e-12) << i;
    SmoothCase m(sineAndSquare(25));
    m.curve().options4 |= kMovingAverage;
    m.curve().curveValue = 5;
    n = m.n();
    ASSERT_EQ(m.smooth(&n), 1);
    // With width 5 the full windows begin at point 3, which gives 25 - 5 + 1 = 21 values.
    for (size_t i = 0; i < running.size(); ++i) EXPECT_NEAR(m.y[i + 3], running[i], 1e-12) << i;
}

TEST(CurveSmoothing, ThePairOfColumnsNamesTheSmoothingAndLeavesMissingPointsEmpty) {
    SmoothCase s(sineAndSquare(9), true);
    s.curve().options |= curvebit::savitzkyGolay;
    s.curve().curveValue = 5;
    setSmoothingParameter(&s.curve(), 2);
    int32_t n = s.n();
    ASSERT_EQ(s.smooth(&n), 1);
    // The x and y columns took 1 and 2, so the next free column is 3.
    EXPECT_EQ(s.chart->resultColumn, 3);
    EXPECT_EQ(s.cell(0, 1), "X-values for\nnext column:");
    EXPECT_EQ(s.cell(0, 2), std::string(getResString(ids::analysis::savitzkyGolayHeader)) + "\n" +
                                getResString(ids::analysis::widthAndOrderWords) + "5, 2)");
    EXPECT_EQ(s.cell(9, 1), "9");
    // A point without value gives a line of empty cells.
    s.y[4] = kMissingValue;
    // Writing at column 5 keeps the second pair clear of the columns already filled.
    s.chart->resultColumn = 5;
    ASSERT_EQ(writeSmoothedColumns(s.chart.get(), &s.curve(), s.x.data(), s.y.data(), n), 1);
    EXPECT_EQ(s.cell(4, 5), "");
    EXPECT_EQ(s.cell(4, 6), "");
    EXPECT_EQ(s.cell(5, 5), "5");
}

TEST(CurveSmoothing, AFilterWritesItsOwnColumnAndTheSmoothingNone) {
    SmoothCase s(sineAndSquare(32), true);
    ChartCurve& c = s.curve();
    c.filter = static_cast<CurveFilter*>(allocMem(sizeof(CurveFilter)));
    c.filterFlags = filteropt::lowPass;
    c.options5 |= curvestate::rowsSortedByX;
    reinterpret_cast<FilterRecord*>(c.filter)->lowPassEdge = 0.1;
    c.options |= curvebit::savitzkyGolay;
    c.curveValue = 5;
    int32_t n = s.n();
    ASSERT_EQ(s.smooth(&n), 1);
    // Starting from 1, the filter used one column. A pair from the smoothing would have moved the
    // number further.
    EXPECT_EQ(s.chart->resultColumn, 2) << "one column of the filter";
    EXPECT_FALSE(s.cell(0, 1).empty());
    EXPECT_TRUE(s.cell(0, 2).empty());
}

TEST(CurveSmoothing, AFailedCellEndsTheSmoothing) {
    SmoothCase s({1, 4, 9, 16, 25}, true);
    s.curve().curveValue = 1;
    int32_t n = s.n();
    // The failure is armed only after the chart and table exist, so it strikes inside the
    // smoothing.
    failAllocation(1);
    const int16_t result = s.smooth(&n);
    const bool failed = allocationFailed();
    // Disarming comes before the first assertion, since an ASSERT that fails leaves the test and
    // would keep the failure armed for later ones.
    failAllocation(0);
    ASSERT_TRUE(failed);
    EXPECT_EQ(result, 0);
    // A failed write does not advance the column.
    EXPECT_EQ(s.chart->resultColumn, 1);
}

// A periodogram of 64 rows at oversampling 4 (M = 32) with half the count
// S = 1: values whose M·e is 0.005 and 0.5, and a missing one.
TEST(DerivedColumns, ErrorProbabilityOfPeriodogramRows) {
    std::vector<double> values(64, 30.0);
    // These invert M · exp(-value) for M = 32, so the first two rows give 0.005 and 0.5.
    const double small = -std::log(0.005 / 32), large = -std::log(0.5 / 32);
    values[0] = small;
    values[1] = large;
    values[2] = kMissingValue;
    for (double oversampling : {4.0, 0.0}) {
        SmoothCase s(values, true);
        setLombOversampling(&s.curve(), oversampling);
        setLombHalfCount(&s.chart->templateCurve, 1.0);
        ASSERT_EQ(writeErrorProbabilityColumn(s.chart.get(), &s.curve(), "Error probability"), 1);
        // M is 2 · 64 · S / oversampling, which is 32 at 4. An oversampling of 0 counts as 1 and
        // gives 128.
        const double m = oversampling > 0 ? 32 : 128;
        EXPECT_EQ(s.cell(0, 1), "Error probability");
        const double e1 = std::exp(-small), e2 = std::exp(-large);
        // Up to 0.01 the product M · e itself is the probability; above that it is 1 - (1 - e)^M.
        // The first row takes the short form at M = 32 (0.005) and the power at M = 128 (0.02).
        const double p1 = m * e1 > 0.01 ? 1 - std::pow(1 - e1, m) : m * e1;
        EXPECT_NEAR(std::strtod(s.cell(1, 1).c_str(), nullptr), p1, 1e-9) << oversampling;
        EXPECT_NEAR(std::strtod(s.cell(2, 1).c_str(), nullptr), 1 - std::pow(1 - e2, m), 1e-9) << oversampling;
        EXPECT_EQ(s.cell(3, 1), "") << oversampling;
        // Writing the column resets the half count to 0, so it must be set before each call.
        EXPECT_EQ(getLombHalfCount(&s.chart->templateCurve), 0.0);
    }
    SmoothCase s(values, true);
    setLombOversampling(&s.curve(), 4);
    setLombHalfCount(&s.chart->templateCurve, 1.0);
    ASSERT_EQ(writeErrorProbabilityColumn(s.chart.get(), &s.curve(), "Error probability"), 1);
    EXPECT_NEAR(std::strtod(s.cell(1, 1).c_str(), nullptr), 0.005, 1e-12);
    // The power formula gives about 0.396 here, below the plain product of 0.5.
    EXPECT_LT(std::strtod(s.cell(2, 1).c_str(), nullptr), 0.5);
}

TEST(DerivedColumns, HeadersOfIntegratedAndDifferentiatedValues) {
    struct Case {
        uint32_t options;
        const char* header;
    };
    // With both options set there is one combined header, not two columns.
    for (const Case& k : {Case{curvebit::differentiateCurve, "Differenciated values\nfrom last y-column:"},
                          Case{curvebit::integrateCurve, "Integrated values\nfrom last y-column:"},
                          Case{curvebit::integrateCurve | curvebit::differentiateCurve,
                               "Integrated and then\ndifferenciated values\nfrom last y-column:"}}) {
        SmoothCase s({1, 2, kMissingValue}, true);
        s.curve().options |= k.options;
        ASSERT_EQ(writeDerivativeColumns(s.chart.get(), &s.curve(), &s.chart->axes[0], &s.chart->axes[3], s.x.data(),
                                         s.y.data(), s.n()),
                  1);
        EXPECT_EQ(s.cell(0, 2), k.header);
        // The y-value passed in appears unchanged: this call writes values and does not integrate
        // or differentiate them.
        EXPECT_EQ(s.cell(2, 2), "2");
        EXPECT_EQ(s.cell(3, 2), "");
        EXPECT_EQ(s.chart->resultColumn, 3);
    }
}

} // namespace
} // namespace curvesmoothing_test
