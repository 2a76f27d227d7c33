// The matrix surface chart computed whole, as the recalculation runs it:
// the title markers of the table, the ranges and checks of its axes, the
// levels and their legend, the result table, and the hand-over of the full
// 3-D surface and of scattered data to the XYZ renderers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "chart/layout/chartkinds.h"
#include "chart/layout/chartprimitive.h"
#include "chart/layout/columncheck.h"
#include "chart/layout/columncounts.h"
#include "chart/layout/emitstate.h"
#include "chart/layout/legendentry.h"
#include "chart/layout/makediagram.h"
#include "chart/layout/surfacegridops.h"
#include "chart/layout/valuematrix.h"
#include "chart/model/chart.h"
#include "table/tablecells.h"
#include "table/tabledocument.h"
#include "chart/model/columntypecounts.h"
#include "chart/model/datastore.h"
#include "chart/render/kindrendering.h"
#include "chart/render/matrixsurface.h"
#include "chart/render/surfacestrips.h"
#include "framework/base/matrix.h"
#include "framework/base/memory.h"
#include "framework/base/missingvalue.h"
#include "graph/model/recordlist.h"
#include "resources/stringids.h"
#include "tests/support/allocfail.h"
#include "tests/support/messagebox_double.h"
#include "tools/dump/chartroutine.h"

namespace matrixchart_test {
namespace {

const std::string kFixtures = QAVO_FIXTURES "/chart/routines/";

// The cells, names and order of a store, byte for byte.
std::string storeImage(const ChartDataStore& store) {
    std::string image = std::to_string(store.rows) + "x" + std::to_string(store.columns);
    for (int32_t r = 0; store.cells && r <= store.rows; ++r)
        for (int32_t c = 0; c <= store.columns; ++c)
            image.append(reinterpret_cast<const char*>(&store.cells[r][c]), sizeof(double));
    for (int32_t r = 0; store.rowNames && r <= store.rows; ++r)
        image += std::string("|") + (store.rowNames[r] ? store.rowNames[r] : "");
    for (int32_t c = 0; store.columnNames && c <= store.columns; ++c)
        image += std::string("|") + (store.columnNames[c] ? store.columnNames[c] : "");
    return image;
}

class MatrixChart {
public:
    explicit MatrixChart(const std::string& name) {
        std::string error;
        setup_ = readRoutineFixture((kFixtures + name + ".txt").c_str(), &error);
        EXPECT_NE(setup_, nullptr) << error;
        installMessageRecorder();
        clearShownMessages();
    }
    ~MatrixChart() {
        freeRoutineSetup(setup_);
        installMessageRecorder();
    }
    MatrixChart(const MatrixChart&) = delete;
    MatrixChart& operator=(const MatrixChart&) = delete;

    Chart* chart() const { return getSetupChart(setup_); }
    ChartAxis& axis(int n) const { return chart()->axes[n - 1]; }
    // The column check and the computation, as the recalculation runs them.
    int16_t compute() {
        // Each computation starts a fresh output, as the recalculation does.
        endChartOutput(chart());
        beginChartOutput(chart());
        ColumnTypeCounts counts{};
        if (!checkChartColumns(chart(), &counts, 0)) return -1;
        return makeDiagram(nullptr, chart(), &counts);
    }
    // The computation with the counts of the store's columns, without the
    // column check.
    int16_t computeUnchecked() {
        endChartOutput(chart());
        beginChartOutput(chart());
        ColumnTypeCounts counts{};
        const ChartDataStore& store = chart()->dataStore;
        for (int32_t c = 1; c <= store.columns; ++c)
            if (int32_t* n = columnTypeCount(&counts, static_cast<int32_t>(store.cells[0][c]))) ++*n;
        formColumnTypeTotals(&counts);
        return makeDiagram(nullptr, chart(), &counts);
    }
    std::vector<const ChartPrimitive*> primitives(int16_t id = 0, uint32_t kind = primkind::polygon) const {
        std::vector<const ChartPrimitive*> out;
        const int32_t n = countRecords(chart()->primitives, 0);
        for (int32_t i = 1; i <= n; ++i) {
            const auto* p = static_cast<const ChartPrimitive*>(getRecord(chart()->primitives, i));
            if (primitiveKind(p) == kind && (id == 0 || p->elementId == id)) out.push_back(p);
        }
        return out;
    }
    // The surface cells (element 9998 of group 1).
    std::vector<const ChartPrimitive*> cells() const { return primitives(10000 + 9998); }

private:
    RoutineSetup* setup_ = nullptr;
};

std::string titleOf(const ChartAxis& axis) { return axis.titleText ? axis.titleText : "(none)"; }

class MatrixChartTest : public ::testing::Test {
protected:
    void SetUp() override {
        installMessageRecorder();
        installChartKindRenderers();
    }
    void TearDown() override {
        setChartKindOps(nullptr);
        setSurfaceGridOps(nullptr);
        failAllocation(0);
    }
};

TEST_F(MatrixChartTest, MarkersNameTheAxesAndPlaceTheColumnsInDepth) {
    MatrixChart f("matrix-markers");
    const std::string before = storeImage(f.chart()->dataStore);
    ASSERT_EQ(f.compute(), 1);
    EXPECT_TRUE(shownMessages().empty());
    EXPECT_EQ(titleOf(f.axis(1)), "Time");
    EXPECT_EQ(titleOf(f.axis(20)), "Depth ");
    // Rows 1..4 over X 1..5, the coordinate row not drawn: 3 strips of 2
    // cells; the depth axis runs over the coordinates 10..30.
    EXPECT_EQ(f.cells().size(), 6u);
    EXPECT_EQ(f.axis(20).minimum, 10);
    EXPECT_EQ(f.axis(20).maximum, 30);
    EXPECT_EQ(f.axis(1).minimum, 1);
    EXPECT_EQ(f.axis(1).maximum, 5);
    // Every cell stands between two of the columns at depth 10, 20 and 30:
    // the cell corners take only three depths.
    std::vector<int32_t> depths;
    for (const ChartPrimitive* p : f.cells())
        for (int i = 0; i < p->pointCount; ++i) depths.push_back(primitivePoints(p)[i].z);
    std::sort(depths.begin(), depths.end());
    depths.erase(std::unique(depths.begin(), depths.end()), depths.end());
    EXPECT_EQ(depths.size(), 3u);
    EXPECT_EQ(storeImage(f.chart()->dataStore), before) << "the user's store changed";
}

TEST_F(MatrixChartTest, WithoutXColumnAndCoordinateRowRowsAndColumnsStandAtTheirNumbers) {
    MatrixChart f("matrix-plain");
    ASSERT_EQ(f.compute(), 1);
    EXPECT_EQ(f.axis(1).minimum, 1);
    EXPECT_EQ(f.axis(1).maximum, 4);
    EXPECT_EQ(f.axis(20).minimum, 1);
    EXPECT_EQ(f.axis(20).maximum, 4);
    EXPECT_EQ(f.cells().size(), 9u);
}

TEST_F(MatrixChartTest, ZValueColumnsTakeTheYMarkerForTheValueAxis) {
    MatrixChart f("matrix-markers");
    for (int c = 1; c <= 4; ++c) f.chart()->dataStore.cells[0][c] = 3;
    f.chart()->dataStore.rowNames[5][7] = 'Y'; // "Depth @Y"
    f.chart()->layoutMode |= kZValueColumns;
    ASSERT_EQ(f.compute(), 1);
    EXPECT_EQ(titleOf(f.axis(20)), "Depth "); // the value axis
    EXPECT_EQ(titleOf(f.axis(4)), "(none)");  // the depth axis
    EXPECT_EQ(f.axis(4).minimum, 10);
    EXPECT_EQ(f.axis(4).maximum, 30);
}

TEST_F(MatrixChartTest, ValueRangesOfEqualValuesAndPercent) {
    struct Case {
        const char* name;
        double value;
        uint32_t options5;
        uint32_t state;
        double minimum, maximum;
    };
    const Case cases[] = {
        {"all 5", 5, 0, 0, 5, 10},
        {"all 5 reversed", 5, 0x10, 0, 5, 0},
        {"all 0", 0, 0, 0, 1, 2},
        {"percent", 7, 0, chartstate::stacksOfHundred, 0, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MatrixChart f("matrix-plain");
        ChartDataStore& s = f.chart()->dataStore;
        for (int r = 1; r <= s.rows; ++r)
            for (int k = 1; k <= s.columns; ++k) s.cells[r][k] = c.value;
        f.chart()->templateCurve.options5 |= c.options5;
        f.chart()->stateFlags |= c.state;
        ASSERT_EQ(f.compute(), 1);
        EXPECT_EQ(f.axis(4).minimum, c.minimum);
        EXPECT_EQ(f.axis(4).maximum, c.maximum);
    }
}

TEST_F(MatrixChartTest, RefusedTablesShowTheirMessageAndDrawNothing) {
    struct Case {
        const char* name;
        const char* fixture;
        void (*edit)(Chart*);
        StringId message;
    };
    const Case cases[] = {
        {"depth 10 20 20", "matrix-markers", [](Chart* c) { c->dataStore.cells[5][4] = 20; },
         ids::analysis::depthNotMonotonic},
        {"two value columns", "matrix-plain", [](Chart* c) { c->dataStore.cells[0][3] = c->dataStore.cells[0][4] = 8; },
         ids::analysis::noChartData},
        {"two rows", "matrix-plain", [](Chart* c) { c->dataStore.rows = 2; }, ids::analysis::noChartData},
        {"empty cell", "matrix-markers", [](Chart* c) { c->dataStore.cells[2][3] = kMissingValue; },
         ids::analysis::emptyChartCell},
        {"cell not a number", "matrix-markers", [](Chart* c) { c->dataStore.cells[2][3] = std::nan(""); },
         ids::analysis::emptyChartCell},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MatrixChart f(c.fixture);
        c.edit(f.chart());
        const std::string before = storeImage(f.chart()->dataStore);
        EXPECT_EQ(f.compute(), 0);
        EXPECT_EQ(shownMessageIds(), std::vector<StringId>{c.message});
        EXPECT_TRUE(f.cells().empty());
        EXPECT_EQ(storeImage(f.chart()->dataStore), before);
    }
}

TEST_F(MatrixChartTest, AReversedXAxisWalksTheRowsDownward) {
    MatrixChart f("matrix-plain");
    ASSERT_EQ(f.compute(), 1);
    const auto forward = f.cells();
    ASSERT_EQ(forward.size(), 9u);
    const int32_t firstX = primitivePoints(forward.front())[0].x;
    // The user reverses the axis; it is not scaled again.
    ChartAxis& x = f.axis(1);
    x.minimum = 4;
    x.maximum = 1;
    f.chart()->stateFlags &= ~(chartstate::rescaleX | chartstate::rescaleY);
    ASSERT_EQ(f.compute(), 1);
    const auto backward = f.cells();
    ASSERT_EQ(backward.size(), 9u);
    // The first strip drawn now is that of rows 4 and 3, on the same side
    // of the page as rows 1 and 2 were.
    EXPECT_EQ(primitivePoints(backward.front())[0].x, firstX);
    EXPECT_TRUE(shownMessages().empty());
}

TEST_F(MatrixChartTest, FullSurfaceAndScatteredDataFailUntilTheirRenderersComeAndReachThemOnce) {
    struct Calls {
        int grid = 0, surface = 0;
        int32_t rows = 0, columns = 0, y = 0;
    };
    static Calls calls;
    static constexpr SurfaceGridOps kRecorder{
        .gridScatteredData =
            [](Chart*, ColumnTypeCounts* counts, int16_t*, int16_t) {
                ++calls.grid;
                calls.y = counts ? counts->y : -1;
                return int16_t{1};
            },
        .drawSurface3D =
            [](Chart*, ColumnTypeCounts* counts, double**, int32_t rows, int32_t columns, const char*, const char*,
               const char*, int16_t, int16_t) {
                ++calls.surface;
                calls.rows = rows;
                calls.columns = columns;
                calls.y = counts ? counts->y : -1;
                return int16_t{1};
            },
    };
    for (bool withOps : {false, true}) {
        SCOPED_TRACE(withOps ? "with renderers" : "without renderers");
        setSurfaceGridOps(withOps ? &kRecorder : nullptr);
        calls = {};
        {
            MatrixChart f("matrix-plain");
            f.chart()->kindFlags = 0x09; // the full 3-D surface
            const std::string before = storeImage(f.chart()->dataStore);
            EXPECT_EQ(f.compute(), withOps ? 1 : 0);
            EXPECT_EQ(bool(f.chart()->stateFlags & chartstate::error), !withOps);
            EXPECT_EQ(storeImage(f.chart()->dataStore), before);
            EXPECT_EQ(calls.surface, withOps ? 1 : 0);
            if (withOps) {
                EXPECT_EQ(calls.rows, 4);
                EXPECT_EQ(calls.columns, 5); // four value columns and the X column
                EXPECT_EQ(calls.y, 4);
            }
        }
        {
            MatrixChart f("matrix-plain");
            // One X, one Y and one Z column: scattered data to grid.
            ChartDataStore& s = f.chart()->dataStore;
            s.cells[0][1] = 2;
            s.cells[0][2] = 1;
            s.cells[0][3] = 3;
            s.cells[0][4] = 0;
            const std::string before = storeImage(s);
            const int16_t result = f.compute();
            EXPECT_EQ(calls.grid, withOps ? 1 : 0);
            if (withOps) EXPECT_EQ(calls.y, 1);
            if (!withOps) {
                EXPECT_EQ(result, 0);
                EXPECT_TRUE(f.chart()->stateFlags & chartstate::error);
            }
            EXPECT_EQ(storeImage(f.chart()->dataStore), before);
        }
    }
}

// The level axis with a tick list of its own: levels 0, 10 and 20.
void setLevelTicks(Chart* chart, const char* text) {
    ChartAxis& level = chart->axes[5];
    freeMem(level.tickListText);
    level.tickListText = static_cast<char*>(allocMem(static_cast<int32_t>(std::strlen(text) + 1)));
    std::strcpy(level.tickListText, text);
    level.flags |= 0x200;
}

std::vector<std::string> legendTexts(const Chart* chart, int count) {
    std::vector<std::string> out;
    for (int k = 1; k <= count; ++k) out.push_back(chart->slots[k].legendText ? chart->slots[k].legendText : "(none)");
    return out;
}

TEST_F(MatrixChartTest, LevelsGiveTheBandValuesAndTheirLegend) {
    struct Case {
        const char* name;
        const char* ticks;
        uint32_t valueAxisFlags; // 0x40: the user reversed the value axis
        uint32_t options5;       // 0x10: reversed values
        uint32_t state;
        std::vector<double> levels; // slots 1..4
        std::vector<std::string> texts;
    };
    // The levels follow the level axis from its start: a descending axis
    // starts at 20, and its lowest band is the one above 20.
    const Case cases[] = {
        {"ascending", "0 10 20", 0, 0, 0, {-10, 0, 10, 20}, {"<0.0", "0.0", "10.0", "20.0"}},
        {"descending", "0 10 20", 0x40, 0, 0, {30, 20, 10, 0}, {">20.0", "20.0", "10.0", "0.0"}},
        {"descending percent",
         "0 10 20",
         0x40,
         0,
         chartstate::stacksOfHundred,
         {30, 20, 10, 0},
         {">20", "20", "10", "0"}},
        {"reversed percent",
         "0 10 20",
         0,
         0x10,
         chartstate::stacksOfHundred,
         {30, 20, 10, 0},
         {"<20", "20", "10", "0"}},
        {"labels",
         "-5{below} 0{low} 10{mid} 20{high} 30{above}",
         0,
         0,
         0,
         {-10, 0, 10, 20},
         {"<0.0", "low", "mid", "high"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MatrixChart f("matrix-bands");
        Chart* chart = f.chart();
        setLevelTicks(chart, c.ticks);
        chart->axes[3].flags |= c.valueAxisFlags;
        chart->templateCurve.options5 |= c.options5;
        chart->stateFlags |= c.state;
        // The column check refuses a value matrix under the template's bit
        // 0x10, which is also the value reversal: computed without it.
        ASSERT_EQ(f.computeUnchecked(), 1);
        EXPECT_EQ(shownMessageIds(), std::vector<StringId>{});
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(getLevelValue(&chart->slots[k + 1]), c.levels[k], 1e-9) << "slot " << k + 1;
        EXPECT_TRUE(isMissingValue(getLevelValue(&chart->slots[5])));
        EXPECT_EQ(legendTexts(chart, 4), c.texts);
        // The bands between the levels have their elements (nothing lies
        // beyond the first level); the cells are drawn in the bands.
        if (!(c.state & chartstate::stacksOfHundred)) EXPECT_TRUE(f.primitives(22).empty());
        for (int16_t id = 23; id <= 25; ++id) EXPECT_FALSE(f.primitives(id).empty()) << "band " << id - 22;
        EXPECT_TRUE(f.cells().empty());
    }
}

TEST_F(MatrixChartTest, BandStylesStayWhenTheLastComputationWasBanded) {
    for (bool banded : {true, false}) {
        SCOPED_TRACE(banded ? "banded before" : "not banded before");
        MatrixChart f("matrix-bands");
        Chart* chart = f.chart();
        setLevelTicks(chart, "0 10 20");
        ASSERT_EQ(f.compute(), 1);
        chart->slots[1].fill2.colour = ColourRecord{1, 2, 3, 0};
        chart->previousKindFlags = chart->kindFlags;
        chart->previousStateFlags = banded ? chart->stateFlags : chart->stateFlags & ~kLevelBands;
        ASSERT_EQ(f.compute(), 1);
        const ColourRecord& kept = chart->slots[1].fill2.colour;
        EXPECT_EQ(kept.red == 1 && kept.green == 2 && kept.blue == 3, banded);
    }
}

TEST_F(MatrixChartTest, ValuesALogAxisCannotShowAndTheRowSortTouchOnlyTheWorkingStore) {
    MatrixChart f("matrix-markers");
    Chart* chart = f.chart();
    ChartDataStore& s = chart->dataStore;
    // Rows out of X order, a height of 0 on a log value axis it has fixed.
    std::swap(s.cells[1][1], s.cells[3][1]);
    s.cells[2][3] = 0;
    chart->templateCurve.options5 |= 0x100000;
    const std::string before = storeImage(s);
    ASSERT_EQ(f.compute(), 1);
    ChartAxis& value = f.axis(4);
    value.scaleTransform = 3;
    value.minimum = 1;
    value.maximum = 10;
    chart->stateFlags &= ~(chartstate::rescaleX | chartstate::rescaleY);
    clearShownMessages();
    ASSERT_EQ(f.compute(), 1);
    std::vector<std::string> rows;
    for (const ShownMessage& m : shownMessages())
        if (m.id == ids::analysis::valueOutsideScale) rows.push_back(m.args.empty() ? "" : m.args[0]);
    EXPECT_EQ(rows, std::vector<std::string>{"2"});
    // The four cells around the corner left out are not drawn: 2 of 6.
    EXPECT_EQ(f.cells().size(), 2u);
    EXPECT_EQ(storeImage(s), before);
}

using CellPoints = std::vector<std::vector<std::tuple<int32_t, int32_t, int32_t>>>;
CellPoints pointsOf(const std::vector<const ChartPrimitive*>& cells) {
    CellPoints out;
    for (const ChartPrimitive* p : cells) {
        out.emplace_back();
        for (int k = 0; k < p->pointCount; ++k)
            out.back().emplace_back(primitivePoints(p)[k].x, primitivePoints(p)[k].y, primitivePoints(p)[k].z);
    }
    return out;
}

// The result table of a value matrix of 3 x 3 values titled X, V and D
// (the table's texts by line and column) and the cells the chart drew.
std::pair<std::vector<std::vector<std::string>>, CellPoints> writeValueMatrix() {
    MatrixChart f("matrix-result");
    Chart* chart = f.chart();
    ValueMatrix& m = chart->valueMatrix;
    m.rows = 4;
    m.columns = 4;
    m.cells = static_cast<double**>(allocMatrix(5, 5, sizeof(double)));
    const double values[3][3] = {{1, 2, 3}, {2, 4, 5}, {3, 5, 8}};
    for (int j = 1; j <= 3; ++j) {
        m.cells[0][j] = 1;
        m.cells[4][j] = j * 10;
        for (int i = 1; i <= 3; ++i) m.cells[i][j] = values[i - 1][j - 1];
    }
    m.cells[0][4] = 2;
    for (int i = 1; i <= 3; ++i) m.cells[i][4] = i * i;
    m.cells[4][4] = kMissingValue;
    for (auto [title, text] : {std::pair{&m.xTitle, "X"}, {&m.yTitle, "V"}, {&m.zTitle, "D"}}) {
        *title = static_cast<char*>(allocMem(2));
        std::strcpy(*title, text);
    }
    EXPECT_EQ(f.compute(), 1);
    const auto* table = static_cast<const TableDocument*>(chart->resultTable);
    const auto cell = [&](int line, int column) {
        const char* t = getCellText(table, line, column);
        return std::string(t ? t : "");
    };
    EXPECT_EQ(cell(0, 1), "X@X");
    EXPECT_EQ(cell(0, 2), "V");
    EXPECT_EQ(cell(4, 0), "D@Z");
    const std::vector<std::string> xs = {cell(1, 1), cell(2, 1), cell(3, 1)};
    EXPECT_EQ(xs, (std::vector<std::string>{"1", "4", "9"}));
    EXPECT_EQ(cell(4, 2), "10");
    EXPECT_EQ(cell(3, 4), "8");
    EXPECT_EQ(chart->resultColumn, 5);
    std::vector<std::vector<std::string>> written(5, std::vector<std::string>(5));
    for (int line = 0; line <= 4; ++line)
        for (int column = 0; column <= 4; ++column) written[line][column] = cell(line, column);
    return {written, pointsOf(f.cells())};
}

TEST_F(MatrixChartTest, TheResultTableOfAValueMatrixReadsBackAsTheSameSurface) {
    const auto [table, drawn] = writeValueMatrix();
    ASSERT_EQ(drawn.size(), 4u);
    // The table read back as a store of Y columns: the same cells.
    MatrixChart back("matrix-readback");
    ChartDataStore& s = back.chart()->dataStore;
    for (int line = 1; line <= 4; ++line)
        for (int column = 1; column <= 4; ++column) {
            const std::string& t = table[line][column];
            s.cells[line][column] = t.empty() ? kMissingValue : std::stod(t);
        }
    EXPECT_EQ(std::string(s.columnNames[1]), table[0][1]);
    EXPECT_EQ(std::string(s.rowNames[4]), table[4][0]);
    ASSERT_EQ(back.compute(), 1);
    EXPECT_EQ(pointsOf(back.cells()), drawn);
}

TEST_F(MatrixChartTest, NoMemoryForATitleReportsItAndLeaksNothing) {
    // Allocation n of the computation fails, for every n until one passes.
    int failures = 0;
    for (int32_t n = 1; n < 400; ++n) {
        MatrixChart f("matrix-markers");
        const std::string before = storeImage(f.chart()->dataStore);
        failAllocation(n);
        const int16_t result = f.compute();
        const bool failed = allocationFailed();
        failAllocation(0);
        EXPECT_EQ(storeImage(f.chart()->dataStore), before) << "allocation " << n;
        if (!failed) {
            EXPECT_EQ(result, 1);
            break;
        }
        ++failures;
        if (result == 0) {
            const bool reported = !shownMessages().empty() || (f.chart()->stateFlags & chartstate::error);
            EXPECT_TRUE(reported) << "allocation " << n;
        }
    }
    EXPECT_GT(failures, 0);
}

// A store of `rows` data rows and `columns` Y columns over the fixture's
// chart, heights from a smooth function, depth coordinates 1..columns.
void fillStore(Chart* chart, int32_t rows, int32_t columns) {
    ChartDataStore& s = chart->dataStore;
    freeDataStore(&s, 0, storeparts::all);
    s.rows = rows + 1;
    s.columns = columns;
    s.cells = static_cast<double**>(allocMatrix(s.rows + 1, s.columns + 1, sizeof(double)));
    s.rowNames = static_cast<char**>(allocMem(static_cast<int32_t>(sizeof(char*)) * (s.rows + 1)));
    s.rowNames[s.rows] = static_cast<char*>(allocMem(4));
    std::strcpy(s.rowNames[s.rows], "@Z");
    for (int32_t c = 1; c <= columns; ++c) {
        s.cells[0][c] = 1;
        s.cells[s.rows][c] = c;
        for (int32_t r = 1; r <= rows; ++r) s.cells[r][c] = std::sin(r * 0.05) * std::cos(c * 0.07) * 10;
    }
}

TEST_F(MatrixChartTest, LargeTablesManyLevelsAndEqualCoordinatesStayBounded) {
    struct Case {
        const char* name;
        int32_t rows, columns;
        const char* ticks;
        int16_t result;
        size_t cells;
    };
    std::string hundred;
    for (int k = 0; k < 100; ++k) hundred += std::to_string(-10 + k * 0.2) + " ";
    const Case cases[] = {
        {"3 x 3", 3, 3, nullptr, 1, 4},
        {"1000 rows", 1000, 3, nullptr, 1, 999 * 2},
        {"1000 columns", 3, 1000, nullptr, 1, 2 * 999},
        {"100 levels", 30, 30, hundred.c_str(), 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MatrixChart f("matrix-plain");
        fillStore(f.chart(), c.rows, c.columns);
        if (c.ticks) {
            setLevelTicks(f.chart(), c.ticks);
            f.chart()->stateFlags |= kLevelBands;
        }
        EXPECT_EQ(f.computeUnchecked(), c.result);
        EXPECT_EQ(shownMessageIds(), std::vector<StringId>{});
        if (c.cells) EXPECT_EQ(f.cells().size(), c.cells);
        if (c.ticks) {
            // At most 31 levels: the bands take slots 1..32 and no more.
            for (int k = 1; k <= 32; ++k) EXPECT_FALSE(isMissingValue(getLevelValue(&f.chart()->slots[k]))) << k;
            EXPECT_FALSE(f.primitives(22 + 31).empty());
            EXPECT_TRUE(f.primitives(22 + 32).empty());
        }
    }
}

// Processor time of the calling process, in seconds.
double processSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// A table of 1000 x 1000 heights: every cell drawn once, in time and memory
// that grow with the cells and no faster. A quarter of the edge (a
// sixteenth of the cells) sets the pace; work quadratic in the cells, or in
// the rows times the cells, would take 256 or 64 times as long, not 16.
TEST_F(MatrixChartTest, AThousandByThousandTableIsDrawnInTimeAndMemoryOfItsCells) {
    struct Run {
        double seconds = 0;
        size_t cells = 0;
        int64_t bytes = 0; // of the surface's cell records
    };
    auto run = [](int32_t edge) {
        Run r;
        MatrixChart f("matrix-plain");
        fillStore(f.chart(), edge, edge);
        const std::string before = storeImage(f.chart()->dataStore);
        const double start = processSeconds();
        EXPECT_EQ(f.computeUnchecked(), 1);
        r.seconds = processSeconds() - start;
        EXPECT_EQ(shownMessageIds(), std::vector<StringId>{});
        EXPECT_EQ(storeImage(f.chart()->dataStore), before) << "the store is kept";
        for (const ChartPrimitive* p : f.cells()) r.bytes += recordDataSize(p);
        r.cells = f.cells().size();
        return r;
    };
    const Run small = run(250);
    const Run large = run(1000);
    EXPECT_EQ(small.cells, 249u * 249u);
    EXPECT_EQ(large.cells, 999u * 999u);
    // A cell is a polygon of a few points.
    EXPECT_LE(large.bytes / static_cast<int64_t>(large.cells), 160);
    RecordProperty("seconds250", std::to_string(small.seconds));
    RecordProperty("seconds1000", std::to_string(large.seconds));
    EXPECT_LT(large.seconds, 64 * std::max(small.seconds, 0.01))
        << "250 x 250: " << small.seconds << " s, 1000 x 1000: " << large.seconds << " s";
}

TEST_F(MatrixChartTest, EqualXValuesOrDepthCoordinatesAreRefused) {
    struct Case {
        const char* name;
        void (*edit)(Chart*);
        StringId message;
    };
    const Case cases[] = {
        {"equal X values",
         [](Chart* c) {
             for (int r = 1; r <= 4; ++r) c->dataStore.cells[r][1] = 7;
         },
         ids::analysis::noRowInXRange},
        {"equal depths",
         [](Chart* c) {
             for (int k = 2; k <= 4; ++k) c->dataStore.cells[5][k] = 3;
         },
         ids::analysis::depthNotMonotonic},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MatrixChart f("matrix-markers");
        c.edit(f.chart());
        EXPECT_EQ(f.compute(), 0);
        EXPECT_EQ(shownMessageIds(), std::vector<StringId>{c.message});
        EXPECT_TRUE(f.cells().empty());
    }
}

// An X value that a logarithmic X axis cannot show leaves its row out of
// the drawing (with the message naming it), not out of the store.
TEST_F(MatrixChartTest, ARowWhoseXALogAxisCannotShowIsLeftOut) {
    MatrixChart f("matrix-markers");
    Chart* chart = f.chart();
    ASSERT_EQ(f.compute(), 1);
    chart->dataStore.cells[3][1] = 0;
    const std::string before = storeImage(chart->dataStore);
    ChartAxis& x = f.axis(1);
    x.scaleTransform = 3;
    x.minimum = 1;
    x.maximum = 5;
    chart->stateFlags &= ~(chartstate::rescaleX | chartstate::rescaleY | chartstate::overflow);
    clearShownMessages();
    ASSERT_EQ(f.compute(), 1);
    ASSERT_EQ(shownMessages().size(), 1u);
    EXPECT_EQ(shownMessages()[0].id, ids::analysis::valueOutsideScale);
    EXPECT_EQ(shownMessages()[0].args.back(), "3") << "the row as the user gave it";
    // Rows 1, 2 and 4 remain, in two strips (the rows are sorted by X).
    EXPECT_EQ(f.cells().size(), 4u);
    EXPECT_FALSE(chart->stateFlags & chartstate::overflow) << "a coordinate was clamped";
    EXPECT_EQ(storeImage(chart->dataStore), before);
}

// Twice the signed area of a cell's outline seen from above (x, z).
double turnOf(const ChartPrimitive* p) {
    const ChartPoint* q = primitivePoints(p);
    double area = 0;
    for (int i = 0; i < p->pointCount; ++i) {
        const ChartPoint& a = q[i];
        const ChartPoint& b = q[(i + 1) % p->pointCount];
        area += static_cast<double>(a.x) * b.z - static_cast<double>(b.x) * a.z;
    }
    return area;
}

// Seen from the other side (the depth axis runs to the left on the page),
// the strips are drawn from the last row back, their cells' points in the
// other order, so that every cell keeps its winding.
TEST_F(MatrixChartTest, AViewFromTheOtherSideDrawsFromTheLastRowBackWithReversedPoints) {
    struct Seen {
        int32_t firstCellX; // the smallest x of the first cell drawn
        double turn;
        int32_t minX, maxX;
    };
    const auto draw = [](double angle) {
        MatrixChart f("matrix-plain");
        f.chart()->previousKindFlags = 0x01; // keep the view given
        f.chart()->view.angles[0] = 0.3;
        f.chart()->view.angles[1] = angle;
        EXPECT_EQ(f.compute(), 1);
        const auto cells = f.cells();
        Seen seen{INT32_MAX, 0, INT32_MAX, INT32_MIN};
        if (cells.empty()) return seen;
        for (int i = 0; i < cells.front()->pointCount; ++i)
            seen.firstCellX = std::min(seen.firstCellX, primitivePoints(cells.front())[i].x);
        seen.turn = turnOf(cells.front());
        for (const ChartPrimitive* p : cells)
            for (int i = 0; i < p->pointCount; ++i) {
                seen.minX = std::min(seen.minX, primitivePoints(p)[i].x);
                seen.maxX = std::max(seen.maxX, primitivePoints(p)[i].x);
            }
        return seen;
    };
    const Seen front = draw(-0.5);
    const Seen other = draw(0.9);
    EXPECT_EQ(front.firstCellX, front.minX) << "the first strip drawn is that of rows 1 and 2";
    EXPECT_GT(other.firstCellX, other.minX) << "the first strip drawn is that of rows 3 and 4";
    // Walked the other way with their points reversed, the cells keep the
    // winding of the first pass.
    EXPECT_GT(front.turn * other.turn, 0) << "the cells' points do not run the other way";
}

// Equal heights without bands: every cell is flat and shaded by its height,
// level 255 - s with s = the height's share of the value axis in 255ths.
TEST_F(MatrixChartTest, EqualHeightsGiveFlatCellsShadedByTheirHeight) {
    MatrixChart f("matrix-plain");
    Chart* chart = f.chart();
    ChartDataStore& s = chart->dataStore;
    for (int r = 1; r <= 4; ++r)
        for (int k = 1; k <= 4; ++k) s.cells[r][k] = 7;
    ASSERT_EQ(f.compute(), 1);
    ChartAxis& value = f.axis(4);
    value.minimum = 0;
    value.maximum = 10;
    chart->stateFlags &= ~(chartstate::rescaleX | chartstate::rescaleY);
    ASSERT_EQ(f.compute(), 1);
    const auto cells = f.cells();
    ASSERT_EQ(cells.size(), 9u);
    for (const ChartPrimitive* p : cells) {
        ASSERT_EQ(p->pointCount, 4);
        const int32_t y = primitivePoints(p)[0].y;
        for (int i = 1; i < 4; ++i) EXPECT_EQ(primitivePoints(p)[i].y, y);
        const double share = (y / 10000.0 - value.originY) * 255 / value.length;
        EXPECT_EQ(p->level, 255 - std::lround(share));
        EXPECT_NEAR(p->level, 255 - 0.7 * 255, 1); // 7 of 0..10
    }
}

// Subtypes 3 and 4 stand the surface on walls down to the base: along the
// front column (its points numbered 0 to 3) and at the row edge the pass
// ends at (upright, at the edge row's x).
TEST_F(MatrixChartTest, SubtypesThreeAndFourStandOnWalls) {
    for (int16_t subtype : {0, 3, 4}) {
        SCOPED_TRACE(subtype);
        MatrixChart f("matrix-plain");
        f.chart()->subtype = subtype;
        ASSERT_EQ(f.compute(), 1);
        int frontWalls = 0, edgeWalls = 0, cells = 0;
        int32_t maxX = INT32_MIN;
        for (const ChartPrimitive* p : f.cells())
            for (int i = 0; i < p->pointCount; ++i) maxX = std::max(maxX, primitivePoints(p)[i].x);
        for (const ChartPrimitive* p : f.cells()) {
            const ChartPoint* q = primitivePoints(p);
            bool numbered = p->pointCount == 4, upright = true;
            for (int i = 0; i < p->pointCount; ++i) {
                numbered &= q[i].flag == i;
                upright &= q[i].x == maxX;
            }
            if (numbered && q[3].flag == 3)
                ++frontWalls;
            else if (upright)
                ++edgeWalls;
            else
                ++cells;
        }
        const bool walls = subtype == 3 || subtype == 4;
        EXPECT_EQ(cells, 9);
        EXPECT_EQ(frontWalls, walls ? 3 : 0);
        EXPECT_EQ(edgeWalls, walls ? 3 : 0);
    }
}

} // namespace
} // namespace matrixchart_test
