// The gridding of scattered X, Y, Z points into a matrix chart's value
// matrix: the default and the data's own grids, direct placement, the
// inverse-distance weights against numpy, the neighbour groups, the value
// options, the stored settings and the failures.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "chart/layout/chartkinds.h"
#include "chart/layout/columncheck.h"
#include "chart/layout/columnscans.h"
#include "chart/layout/emitstate.h"
#include "chart/layout/griddingrequest.h"
#include "chart/layout/makediagram.h"
#include "chart/layout/surfacegridops.h"
#include "chart/layout/valuematrix.h"
#include "chart/model/chart.h"
#include "chart/model/chartcopy.h"
#include "chart/render/gridding.h"
#include "chart/render/kindrendering.h"
#include "checkfixture.h"
#include "framework/base/missingvalue.h"
#include "framework/resources/reslib.h"
#include "passfixture.h"
#include "resources/stringids.h"
#include "tests/support/allocfail.h"
#include "tests/support/messagebox_double.h"
#include "platform/os/thread.h"
#include "graph/model/recordlist.h"
#include "tools/dump/chartroutine.h"

namespace gridding_test {
namespace {

struct Point {
    double row, column, value;
};

constexpr uint32_t kReversed = 0x10; // templateCurve.options2

// A matrix chart of scattered points: X (the row coordinate), Z (the column
// coordinate) and Y (the value) columns.
ChartPtr makePoints(const std::vector<Point>& points) {
    ChartPtr chart = makeColumnChart({{2}, {3}, {1}}, static_cast<int32_t>(points.size()));
    for (size_t k = 0; k < points.size(); ++k)
        setRow(chart.get(), static_cast<int32_t>(k + 1), {points[k].row, points[k].column, points[k].value});
    setColumnNames(chart.get(), {nullptr, "Depth", "Width", "Height"});
    chart->kindFlags = 0x05;
    chart->templateCurve.options5 |= kGridScatteredData;
    return chart;
}

// Scattered points of a fixed pseudo-random sequence over 0..100 by 0..50.
std::vector<Point> scattered(int n) {
    std::vector<Point> out;
    uint32_t s = 142;
    const auto next = [&] {
        s = s * 1103515245u + 12345u;
        return static_cast<double>((s >> 8) % 100000) / 1000.0;
    };
    for (int k = 0; k < n; ++k) out.push_back({next(), next() / 2, 1.0 + next()});
    return out;
}

// The lattice rows 0..4 by columns 0..3 (times `step`, rows moved by
// `shift`), each point's value 10 x row + column + 1.
std::vector<Point> lattice(double step, double shift, int rows = 5, int columns = 4) {
    std::vector<Point> out;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) out.push_back({r * step + shift, c * step, 10.0 * r + c + 1});
    return out;
}

void storeSettings(Chart* chart, const GridSettings& s, bool valid = true) {
    storeGridSettings(chart, s);
    if (valid) chart->stateFlags |= chartstate::valueMatrixValid;
}

int16_t grid(Chart* chart) { return gridXyzData(chart, nullptr, 0, 0); }

double node(const Chart* chart, int32_t i, int32_t j) { return chart->valueMatrix.cells[i][j]; }

class GriddingTest : public ColumnCheckTest {
protected:
    void TearDown() override {
        failAllocation(0);
        os::failThreadStarts(0);
        setGriddingThreads(0);
    }
};

TEST_F(GriddingTest, DefaultGridTakesTheSquareRootOfThePointCountAtLeastTen) {
    struct Case {
        int points;
        int32_t intervals;
    };
    for (const Case k : {Case{50, 10}, Case{400, 20}}) {
        SCOPED_TRACE(k.points);
        const std::vector<Point> points = scattered(k.points);
        ChartPtr chart = makePoints(points);
        ASSERT_EQ(grid(chart.get()), 1);
        double lo = 1e300, hi = -1e300, clo = 1e300, chi = -1e300;
        for (const Point& p : points) {
            lo = std::min(lo, p.row), hi = std::max(hi, p.row);
            clo = std::min(clo, p.column), chi = std::max(chi, p.column);
        }
        const ValueMatrix& m = chart->valueMatrix;
        // k intervals: k + 1 nodes from the data minimum to the maximum.
        ASSERT_EQ(m.rows, k.intervals + 2);
        ASSERT_EQ(m.columns, k.intervals + 2);
        const int32_t a = m.rows, b = m.columns;
        EXPECT_EQ(m.cells[0][0], -1000.0);
        EXPECT_EQ(m.cells[0][1], 1.0) << "the value type";
        EXPECT_EQ(m.cells[0][b], 2.0) << "the row coordinate's type";
        EXPECT_EQ(m.cells[1][b], lo);
        EXPECT_DOUBLE_EQ(m.cells[2][b] - m.cells[1][b], (hi - lo) / k.intervals);
        EXPECT_DOUBLE_EQ(m.cells[a - 1][b], hi);
        EXPECT_EQ(m.cells[a][1], clo);
        EXPECT_DOUBLE_EQ(m.cells[a][2] - m.cells[a][1], (chi - clo) / k.intervals);
        EXPECT_DOUBLE_EQ(m.cells[a][b - 1], chi);
        EXPECT_STREQ(m.xTitle, "Depth");
        EXPECT_STREQ(m.yTitle, "Height");
        EXPECT_STREQ(m.zTitle, "Width");
        // Every node lies within the values (no node was left at 0).
        for (int32_t i = 1; i < a; ++i)
            for (int32_t j = 1; j < b; ++j) EXPECT_GE(node(chart.get(), i, j), 1.0) << i << "," << j;
        EXPECT_TRUE(chart->stateFlags & chartstate::valueMatrixValid);
        EXPECT_FALSE(chart->templateCurve.options5 & kGridScatteredData);
        EXPECT_EQ(chart->surfaceWords[0], 1);
        EXPECT_EQ(chart->surfaceWords[1], 1);
        EXPECT_EQ(chart->surfaceValues[6], 1.0);
        EXPECT_TRUE(shownMessages().empty());
    }
}

// Data on a regular lattice keep it and are placed directly: every node is
// its point, exactly. The lattice of step 0.1 is regular too, though 0.1 x 3
// is not 0.3 in doubles. Shifted by half a step, the lattice's limits are no
// whole steps and it is interpolated: its nodes lie on the integer plane a
// few units from their points, near them but not equal.
TEST_F(GriddingTest, LatticeDataKeepTheirGridAndArePlacedDirectly) {
    struct Case {
        const char* name;
        double step, shift;
        int rows, columns;
        bool placed;
    };
    for (const Case k : {Case{"steps 1", 1.0, 0.0, 5, 4, true}, Case{"shifted by 0.5", 1.0, 0.5, 5, 4, false},
                         Case{"steps 0.1", 0.1, 0.0, 10, 10, true}}) {
        SCOPED_TRACE(k.name);
        ChartPtr chart = makePoints(lattice(k.step, k.shift, k.rows, k.columns));
        ASSERT_EQ(grid(chart.get()), 1);
        const ValueMatrix& m = chart->valueMatrix;
        ASSERT_EQ(m.rows, k.rows + 1);
        ASSERT_EQ(m.columns, k.columns + 1);
        EXPECT_NEAR(chart->surfaceValues[4], k.step, 1e-12);
        int exact = 0;
        for (int r = 0; r < k.rows; ++r)
            for (int c = 0; c < k.columns; ++c) {
                const double expected = 10.0 * r + c + 1;
                EXPECT_NEAR(node(chart.get(), r + 1, c + 1), expected, 1e-6) << r << "," << c;
                if (node(chart.get(), r + 1, c + 1) == expected) ++exact;
            }
        if (k.placed)
            EXPECT_EQ(exact, k.rows * k.columns);
        else
            EXPECT_LT(exact, k.rows * k.columns);
    }
}

// A lattice with a hole is not placed directly: the hole is interpolated
// from its neighbours instead of holding a false 0.
TEST_F(GriddingTest, ALatticeWithAHoleIsInterpolated) {
    std::vector<Point> points = lattice(1.0, 0.0);
    points.erase(points.begin() + 6); // row 1, column 2 (value 13)
    ChartPtr chart = makePoints(points);
    // Its own grid: 0..4 by 0..3, steps 1, as the lattice offers it.
    storeSettings(chart.get(), {0, 4, 0, 3, 1, 1, 2.0, 4, gridsearch::quadrants});
    ASSERT_EQ(grid(chart.get()), 1);
    const double hole = node(chart.get(), 2, 3);
    EXPECT_GT(hole, 3.0);
    EXPECT_LT(hole, 24.0);
    EXPECT_EQ(node(chart.get(), 1, 1), 1.0) << "a node on its point";
}

// Every node equals the Shepard value over all points that numpy computed
// (tests/fixtures/chart/gridding/shepard.py) when N covers every point.
TEST_F(GriddingTest, AllNeighboursGiveTheShepardValueOfNumpy) {
    std::ifstream in(QAVO_FIXTURES "/chart/gridding/shepard.txt");
    ASSERT_TRUE(in) << "the fixture";
    std::string line;
    std::getline(in, line);
    int cases = 0;
    while (!line.empty()) {
        std::istringstream head(line);
        std::string word;
        double power = 0;
        int16_t mode = 0;
        int n = 0;
        head >> word >> power >> mode >> n;
        ASSERT_EQ(word, "case");
        SCOPED_TRACE(line);
        std::vector<Point> points;
        std::vector<std::array<double, 3>> expected;
        while (std::getline(in, line) && line.rfind("case", 0) != 0) {
            std::istringstream s(line);
            s >> word;
            double a = 0, b = 0, c = 0;
            s >> a >> b >> c;
            if (word == "point")
                points.push_back({a, b, c});
            else
                expected.push_back({a, b, c});
        }
        if (in.eof()) line.clear();
        ASSERT_EQ(static_cast<int>(points.size()), n);
        ChartPtr chart = makePoints(points);
        storeSettings(chart.get(), {0, 5e8, 0, 5e8, 1e8, 1e8, power, 255, mode});
        ASSERT_EQ(grid(chart.get()), 1);
        ASSERT_EQ(expected.size(), 36u);
        for (const auto& e : expected) {
            const double got = node(chart.get(), static_cast<int32_t>(e[0]), static_cast<int32_t>(e[1]));
            EXPECT_NEAR(got, e[2], 1e-9 * std::fabs(e[2])) << "node " << e[0] << "," << e[1];
        }
        ++cases;
    }
    EXPECT_EQ(cases, 4);
}

// With N = 1 each quadrant (octant) keeps its nearest point: near points
// of value 10 around the node hide the far ones of value 1000.
TEST_F(GriddingTest, OneNeighbourPerGroupKeepsTheNearestPointOfEachGroup) {
    struct Case {
        int16_t mode;
        std::vector<std::pair<double, double>> near; // offsets from the node (50, 50)
    };
    const std::vector<std::pair<double, double>> quadrants{{2, 1}, {1, -2}, {-2, -1}, {-1, 2}};
    const std::vector<std::pair<double, double>> octants{{1, 3},   {3, 1},   {3, -1}, {1, -3},
                                                         {-1, -3}, {-3, -1}, {-3, 1}, {-1, 3}};
    for (const Case& k : {Case{gridsearch::quadrants, quadrants}, Case{gridsearch::octants, octants}}) {
        SCOPED_TRACE(k.mode);
        std::vector<Point> points{{0, 0, 1000},   {100, 0, 1000}, {0, 100, 1000}, {100, 100, 1000},
                                  {40, 40, 1000}, {60, 60, 1000}, {40, 60, 1000}, {60, 40, 1000}};
        for (auto [dr, dc] : k.near) points.push_back({50 + dr, 50 + dc, 10});
        for (int16_t n : {1, 2}) {
            ChartPtr chart = makePoints(points);
            storeSettings(chart.get(), {0, 100, 0, 100, 50, 50, 1.0, n, k.mode});
            ASSERT_EQ(grid(chart.get()), 1);
            if (n == 1)
                EXPECT_DOUBLE_EQ(node(chart.get(), 2, 2), 10.0);
            else
                EXPECT_GT(node(chart.get(), 2, 2), 10.5) << "a second point per group reaches the far ones";
        }
    }
}

// A node on two points is their average, whatever N; nodes far outside
// the data on every side still find points.
TEST_F(GriddingTest, CoincidentPointsAverageAndNodesOutsideTheDataFindPoints) {
    std::vector<Point> points{{0, 0, 1}, {0, 0, 3}, {10, 0, 5}, {0, 10, 7}, {10, 10, 9}, {5, 5, 4}};
    for (int16_t mode : {gridsearch::quadrants, gridsearch::octants})
        for (int16_t n : {1, 3}) {
            SCOPED_TRACE(std::to_string(mode) + " " + std::to_string(n));
            ChartPtr chart = makePoints(points);
            storeSettings(chart.get(), {-100, 110, -100, 110, 10, 10, 2.0, n, mode});
            ASSERT_EQ(grid(chart.get()), 1);
            const ValueMatrix& m = chart->valueMatrix;
            ASSERT_EQ(m.rows, 23);
            EXPECT_EQ(node(chart.get(), 11, 11), 2.0) << "the node (0, 0)";
            for (int32_t i = 1; i < m.rows; ++i)
                for (int32_t j = 1; j < m.columns; ++j) {
                    EXPECT_GE(node(chart.get(), i, j), 1.0 - 1e-12) << i << "," << j;
                    EXPECT_LE(node(chart.get(), i, j), 9.0 + 1e-12) << i << "," << j;
                }
        }
}

TEST_F(GriddingTest, UnusableDataAndStoredSettingsReportAndLeaveNoGrid) {
    struct Case {
        const char* name;
        std::vector<Point> points;
        GridSettings stored;
        bool valid;
        int16_t result;
        std::vector<StringId> messages;
    };
    const std::vector<Point> line{{3, 0, 1}, {3, 1, 2}, {3, 2, 3}};
    const std::vector<Point> column{{0, 3, 1}, {1, 3, 2}, {2, 3, 3}};
    const GridSettings none{};
    for (const Case& k : {
             Case{"one row coordinate", line, none, false, 0, {ids::analysis::noRowInXRange}},
             Case{"one column coordinate", column, none, false, 0, {ids::analysis::noColumnInDepthRange}},
             // Dropped settings give way to the defaults without a window.
             Case{"4000 x 3000 nodes",
                  scattered(50),
                  {0, 3999, 0, 2999, 1, 1, 1, 1, 1},
                  true,
                  1,
                  {ids::analysis::valueMatrixTooLarge}},
             Case{"two rows", scattered(50), {0, 1, 0, 10, 1, 1, 1, 1, 1}, true, 1, {ids::analysis::tooFewGridNodes}},
         }) {
        SCOPED_TRACE(k.name);
        clearShownMessages();
        ChartPtr chart = makePoints(k.points);
        if (k.valid) storeSettings(chart.get(), k.stored);
        EXPECT_EQ(grid(chart.get()), k.result);
        EXPECT_EQ(shownMessageIds(), k.messages);
        EXPECT_EQ(chart->valueMatrix.cells != nullptr, k.result == 1);
        if (k.result) EXPECT_EQ(chart->valueMatrix.rows, 12) << "the default grid";
    }
}

// Reversed (cumulative) values and percentages, on a lattice placed
// directly so that each node shows its transformed value.
TEST_F(GriddingTest, ReversedValuesAndPercentagesTransformTheValues) {
    struct Case {
        bool reversed, percent;
        std::vector<double> values, expected;
    };
    for (const Case& k : {Case{true, false, {1, 2, 3}, {5, 3, 0}}, Case{true, true, {1, 2, 3}, {500.0 / 6, 50, 0}},
                          Case{false, true, {1, 2, 4}, {25, 50, 100}}}) {
        SCOPED_TRACE(std::to_string(k.reversed) + std::to_string(k.percent));
        std::vector<Point> points;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) points.push_back({double(r), double(c), c == 0 ? k.values[r] : 0.5});
        // The other columns hold values that sort among the three.
        for (Point& p : points)
            if (p.column != 0) p.value = 0;
        ChartPtr chart = makePoints(points);
        if (k.reversed) chart->templateCurve.options2 |= kReversed;
        if (k.percent) chart->stateFlags |= chartstate::stacksOfHundred;
        ASSERT_EQ(grid(chart.get()), 1);
        EXPECT_TRUE(shownMessages().empty());
        EXPECT_STREQ(chart->valueMatrix.yTitle, "% Height");
        if (k.reversed) {
            for (int r = 0; r < 3; ++r) EXPECT_NEAR(node(chart.get(), r + 1, 1), k.expected[r], 1e-12) << r;
        } else {
            for (int r = 0; r < 3; ++r) EXPECT_DOUBLE_EQ(node(chart.get(), r + 1, 1), k.expected[r]) << r;
        }
    }
}

TEST_F(GriddingTest, NegativeValuesWithAValueOptionAreReportedAndKept) {
    for (bool reversed : {false, true}) {
        clearShownMessages();
        std::vector<Point> points = lattice(1.0, 0.0);
        points[5].value = -2;
        ChartPtr chart = makePoints(points);
        if (reversed)
            chart->templateCurve.options2 |= kReversed;
        else
            chart->stateFlags |= chartstate::stacksOfHundred;
        ASSERT_EQ(grid(chart.get()), 1);
        ASSERT_EQ(shownMessages().size(), 1u);
        EXPECT_EQ(shownMessages()[0].id, ids::analysis::valuesBelowZero);
        EXPECT_EQ(shownMessages()[0].args, std::vector<std::string>{"3"}) << "the value column";
        EXPECT_FALSE(chart->templateCurve.options2 & kReversed);
        EXPECT_FALSE(chart->stateFlags & chartstate::stacksOfHundred);
        EXPECT_EQ(node(chart.get(), 2, 2), -2.0) << "the values are kept";
        EXPECT_EQ(node(chart.get(), 1, 1), 1.0);
    }
    // The text reads right for the gridding as for angle axes: no axis kind
    // in it.
    static const int16_t libraryOpen = openResLib(QAVO_BINARY_DIR "/shell/QAVO.LIB");
    ASSERT_EQ(libraryOpen, 1);
    const std::string text = getResString(ids::analysis::valuesBelowZero);
    EXPECT_NE(text.find("below 0"), std::string::npos) << text;
    EXPECT_EQ(text.find("angle"), std::string::npos) << text;
}

// The computation grids the chart's working store: the chart's own data
// stay as they were (order included), and the grid is drawn.
// A coordinate column that shows dates makes its axis a date axis (row
// coordinate: axis 1, column coordinate: axis 20); one without clears the
// axis's date flag. An axis whose date state changes, and a column axis not
// yet in use, take the data range into the stored limits, keeping their
// number of intervals, and into the axis's data range; a changed row axis
// is reported back, so that the layout re-ranges it.
TEST_F(GriddingTest, DateCoordinatesSetTheDateFlagsOfTheirAxes) {
    struct Case {
        const char* name;
        bool rowAxisWasDate, columnAxisWasDate;
        int16_t columnPlacement;
        bool rowFromData, columnFromData;
    };
    const Case cases[] = {
        {"both axes change", false, true, 20, true, true},
        {"both axes as the data say", true, false, 20, false, false},
        {"a column axis not yet in use", true, false, 0, false, true},
    };
    const std::vector<Point> points = scattered(50);
    double lo = 1e300, hi = -1e300, clo = 1e300, chi = -1e300;
    for (const Point& p : points) {
        lo = std::min(lo, p.row), hi = std::max(hi, p.row);
        clo = std::min(clo, p.column), chi = std::max(chi, p.column);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChartPtr chart = makePoints(points);
        ChartColumnInfo& dates = chart->dataStore.columnInfo[0];
        dates.columnKind = 1;
        std::memcpy(dates.displayFormat, "DD.MM.YYYY", 11);
        chart->axes[0].dateFlags = c.rowAxisWasDate ? 0x03 : 0;
        chart->axes[19].dateFlags = c.columnAxisWasDate ? 0x03 : 0;
        chart->axes[0].placement = 1;
        chart->axes[19].placement = c.columnPlacement;
        for (ChartAxis* axis : {&chart->axes[0], &chart->axes[19]}) axis->values[0] = axis->values[1] = -7;
        // Stored settings, not yet used: 10 intervals each way.
        storeSettings(chart.get(),
                      {.rowMinimum = 20,
                       .rowMaximum = 80,
                       .columnMinimum = 10,
                       .columnMaximum = 40,
                       .rowStep = 6,
                       .columnStep = 3,
                       .power = 1,
                       .neighbours = 1,
                       .mode = 1},
                      false);
        int16_t rowAxisChanged = 0;
        ASSERT_EQ(gridXyzData(chart.get(), nullptr, &rowAxisChanged, 0), 1);
        EXPECT_EQ(rowAxisChanged, c.rowFromData ? 1 : 0);
        EXPECT_EQ(chart->axes[0].dateFlags & 0x03, 0x03) << "a date axis of calendar dates";
        EXPECT_EQ(chart->axes[19].dateFlags & 0x01, 0);
        const double* v = chart->surfaceValues;
        if (c.rowFromData) {
            EXPECT_EQ(std::vector<double>({v[0], v[1]}), std::vector<double>({lo, hi}));
            EXPECT_DOUBLE_EQ(v[4], (hi - lo) / 10);
            EXPECT_EQ(std::vector<double>({chart->axes[0].values[0], chart->axes[0].values[1]}),
                      std::vector<double>({lo, hi}));
        } else {
            EXPECT_EQ(std::vector<double>({v[0], v[1], v[4]}), std::vector<double>({20, 80, 6}));
            EXPECT_EQ(chart->axes[0].values[0], -7) << "the row axis keeps its data range";
        }
        if (c.columnFromData) {
            EXPECT_EQ(std::vector<double>({v[2], v[3]}), std::vector<double>({clo, chi}));
            EXPECT_DOUBLE_EQ(v[5], (chi - clo) / 10);
            EXPECT_EQ(std::vector<double>({chart->axes[19].values[0], chart->axes[19].values[1]}),
                      std::vector<double>({clo, chi}));
        } else {
            EXPECT_EQ(std::vector<double>({v[2], v[3], v[5]}), std::vector<double>({10, 40, 3}));
            EXPECT_EQ(chart->axes[19].values[0], -7) << "the column axis keeps its data range";
        }
    }
}

TEST_F(GriddingTest, TheChartComputationGridsWithoutChangingTheData) {
    installChartKindRenderers();
    std::string error;
    RoutineSetup* setup = readRoutineFixture(QAVO_FIXTURES "/chart/routines/matrix-scattered.txt", &error);
    ASSERT_NE(setup, nullptr) << error;
    Chart* chart = getSetupChart(setup);
    const ChartDataStore& store = chart->dataStore;
    std::vector<double> before;
    for (int32_t r = 0; r <= store.rows; ++r) before.insert(before.end(), store.cells[r], store.cells[r] + 4);
    ColumnTypeCounts counts{};
    ASSERT_EQ(checkChartColumns(chart, &counts, 0), 1);
    EXPECT_TRUE(chart->templateCurve.options5 & kGridScatteredData);
    EXPECT_EQ(makeDiagram(nullptr, chart, &counts), 1);
    EXPECT_NE(chart->valueMatrix.cells, nullptr);
    EXPECT_EQ(chart->valueMatrix.rows, 12);
    EXPECT_GT(countRecords(chart->primitives, 0), 0);
    std::vector<double> after;
    for (int32_t r = 0; r <= store.rows; ++r) after.insert(after.end(), store.cells[r], store.cells[r] + 4);
    EXPECT_EQ(after, before);
    freeRoutineSetup(setup);
    setChartKindOps(nullptr);
    setSurfaceGridOps(nullptr);
}

// Memory running out at any allocation: the error bit, result 0, no grid
// and nothing leaked; then the first run that gets all its memory.
TEST_F(GriddingTest, LackOfMemoryAtEachAllocationFailsCleanly) {
    for (int16_t mode : {gridsearch::quadrants, gridsearch::octants}) {
        bool succeeded = false;
        for (int32_t n = 1; n < 40 && !succeeded; ++n) {
            SCOPED_TRACE(n);
            ChartPtr chart = makePoints(scattered(40));
            storeSettings(chart.get(), {0, 100, 0, 50, 10, 5, 2.0, 3, mode});
            failAllocation(n);
            const int16_t result = grid(chart.get());
            const bool failed = allocationFailed();
            failAllocation(0);
            if (!failed) {
                EXPECT_EQ(result, 1);
                succeeded = true;
                continue;
            }
            EXPECT_EQ(result, 0);
            EXPECT_TRUE(chart->stateFlags & chartstate::error);
            EXPECT_EQ(chart->valueMatrix.cells, nullptr);
        }
        EXPECT_TRUE(succeeded);
    }
}

// A large grid's rows of nodes shared among threads: the same grid to the
// last bit as on one thread, also where workers cannot start or cannot get
// their memory (the others and the calling thread do their rows).
TEST_F(GriddingTest, ALargeGridIsTheSameOnAnyNumberOfThreads) {
    const std::vector<Point> points = scattered(300);
    const GridSettings settings{0, 100, 0, 50, 100.0 / 159, 50.0 / 129, 2.0, 4, gridsearch::octants};
    const auto run = [&](int32_t threads, int32_t refusedStarts, int32_t failingAllocation, bool* memoryFailed) {
        ChartPtr chart = makePoints(points);
        storeSettings(chart.get(), settings);
        setGriddingThreads(threads);
        os::failThreadStarts(refusedStarts);
        failAllocation(failingAllocation);
        const int16_t result = grid(chart.get());
        if (memoryFailed) *memoryFailed = allocationFailed();
        failAllocation(0);
        os::failThreadStarts(0);
        std::vector<double> cells;
        if (result != 1) return cells;
        const ValueMatrix& m = chart->valueMatrix;
        for (int32_t i = 0; i <= m.rows; ++i) cells.insert(cells.end(), m.cells[i], m.cells[i] + m.columns + 1);
        return cells;
    };
    const std::vector<double> alone = run(1, 0, 0, nullptr);
    ASSERT_EQ(alone.size(), size_t{162} * 132); // 160 x 130 nodes, beyond one thread's share
    const auto bitsEqual = [&](const std::vector<double>& cells) {
        return cells.size() == alone.size() && std::memcmp(cells.data(), alone.data(), alone.size() * 8) == 0;
    };
    struct Case {
        int32_t threads, refusedStarts;
    };
    for (const Case c : {Case{2, 0}, Case{8, 0}, Case{0, 0}, Case{8, 5}, Case{4, 3}}) {
        SCOPED_TRACE(testing::Message() << c.threads << " threads, " << c.refusedStarts << " refused");
        EXPECT_TRUE(bitsEqual(run(c.threads, c.refusedStarts, 0, nullptr)));
    }
    // Memory failing at each allocation on two threads: before the nodes the
    // run fails cleanly; in the worker's search (its first three) the worker
    // takes no row and the grid is the same.
    int32_t workerFailures = 0;
    bool memoryFailed = true;
    for (int32_t n = 1; memoryFailed && workerFailures < 3 && n < 200; ++n) {
        SCOPED_TRACE(n);
        const std::vector<double> cells = run(2, 0, n, &memoryFailed);
        if (cells.empty()) {
            EXPECT_TRUE(memoryFailed);
            continue;
        }
        EXPECT_TRUE(bitsEqual(cells));
        workerFailures += memoryFailed ? 1 : 0;
    }
    EXPECT_EQ(workerFailures, 3);
}

} // namespace
} // namespace gridding_test
