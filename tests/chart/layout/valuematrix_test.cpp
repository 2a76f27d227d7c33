// The data of the matrix chart kinds: scattered points flagged for gridding,
// value matrices with their X column, title row and titles, and that a
// refused or failed matrix leaves nothing half-built.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "chart/layout/columncheck.h"
#include "chart/layout/chartkinds.h"
#include "chart/layout/columncounts.h"
#include "chart/layout/makediagram.h"
#include "chart/layout/rolelimits.h"
#include "chart/layout/valuematrix.h"
#include "chart/model/chartcopy.h"
#include "chart/model/chartdefaults.h"
#include "chart/model/chartfile.h"
#include "framework/base/dynarray.h"
#include "framework/base/memory.h"
#include "framework/files/streamfile.h"
#include "checkfixture.h"
#include "resources/stringids.h"
#include "tests/support/allocfail.h"
#include "tests/support/messagebox_double.h"

namespace {

constexpr uint32_t kMatrixSurface = 0x04; // kind-flag byte 0 bit 0x04
constexpr uint32_t kFullSurface = 0x08;   // kind-flag byte 0 bit 0x08
constexpr uint32_t kAxesFromData = 0x40;
constexpr uint32_t kMissingAllowed = 0x200000;
constexpr double kEmpty = kMissingValue;

std::vector<ColumnSpec> typed(std::initializer_list<int16_t> types) {
    std::vector<ColumnSpec> out;
    for (int16_t t : types) out.push_back({t});
    return out;
}

std::vector<std::vector<double>> cellsOf(const ValueMatrix& m) {
    std::vector<std::vector<double>> out;
    for (int32_t r = 0; m.cells && r <= m.rows; ++r) out.emplace_back(m.cells[r], m.cells[r] + m.columns + 1);
    return out;
}

std::vector<std::string> rowNamesOf(const Chart* chart) {
    std::vector<std::string> out;
    for (int32_t r = 1; r <= chart->dataStore.rows; ++r)
        out.push_back(chart->dataStore.rowNames[r] ? chart->dataStore.rowNames[r] : "(null)");
    return out;
}

std::string text(const char* s) { return s ? s : "(null)"; }

int16_t check(Chart* chart, int16_t skipSetUp = 0) {
    ColumnTypeCounts totals;
    return checkChartColumns(chart, &totals, skipSetUp);
}

// Time@X (no role yet), three Y columns; rows with X 3, 1, 2 and the
// title row "Depth@Z" of depth coordinates last.
ChartPtr makeValueMatrixChart(uint32_t kind) {
    ChartPtr chart = makeCheckChart(typed({columnNone, columnY, columnY, columnY}), kind, 0, 4, {"grid.qtf"});
    setColumnNames(chart.get(), {"Rows", "Time@X", "A", "B", "C"});
    setRow(chart.get(), 1, {3, 31, 32, 33});
    setRow(chart.get(), 2, {1, 11, 12, 13});
    setRow(chart.get(), 3, {2, 21, 22, 23});
    setRow(chart.get(), 4, {99, 10, 20, 30});
    setRowName(chart.get(), 4, "Depth@Z");
    return chart;
}

TEST_F(ColumnCheckTest, ScatteredDataNeedsOneXOneYAndOneZ) {
    struct Case {
        const char* name;
        std::vector<ColumnSpec> columns;
        bool accepted;
    };
    const Case cases[] = {
        {"X, Y, Z", typed({columnX, columnY, columnZ}), true},
        {"X, Y, right Z", typed({columnX, columnY, columnZ2}), true},
        {"Y and two Z", typed({columnY, columnZ, columnZ}), false},
        {"X, two Y, Z", typed({columnX, columnY, columnY, columnZ}), false},
        {"Y and Z without X", typed({columnY, columnZ}), false},
        {"two X, Y, Z", typed({columnX, columnX, columnY, columnZ}), false},
    };
    for (const Case& c : cases) {
        for (const uint32_t kind : {kMatrixSurface, kFullSurface}) {
            SCOPED_TRACE(testing::Message() << c.name << ", kind " << kind);
            ChartPtr chart = makeCheckChart(c.columns, kind, 0, 3, {"points.qtf"});
            chart->templateCurve.options5 = kGridScatteredData; // from an earlier check
            chart->curveCount = 3;
            clearShownMessages();
            // The data set counts as checked either way; a refusal is told.
            EXPECT_EQ(check(chart.get()), 1);
            EXPECT_EQ((chart->templateCurve.options5 & kGridScatteredData) != 0, c.accepted);
            const std::vector<Shown> refused = {{ids::analysis::zColumnsDoNotPair, {"points.qtf: ", "1"}}};
            EXPECT_EQ(shownOf(), c.accepted ? std::vector<Shown>{} : refused);
            EXPECT_EQ(chart->valueMatrix.cells, nullptr);
            EXPECT_EQ(chart->curveCount, 32);
            EXPECT_EQ(chart->checkValue, 0);
        }
    }
}

// The full 3-D surface copies a value matrix with an "@X" column and an
// "@Z" title row: type codes, data rows sorted by X, the depth row last.
TEST_F(ColumnCheckTest, ValueMatrixWithMarkedXColumnAndTitleRow) {
    ChartPtr chart = makeValueMatrixChart(kFullSurface);
    chart->stateFlags |= kAxesFromData;
    chart->layoutMode = 0x201;
    const StoreSnapshot store = snapshotStore(chart.get());
    const std::vector<std::string> beforeNames = rowNamesOf(chart.get());
    EXPECT_EQ(check(chart.get()), 1);
    EXPECT_EQ(shownOf(), std::vector<Shown>{});

    const ValueMatrix& m = chart->valueMatrix;
    const std::vector<std::vector<double>> expected = {
        {0, 1, 1, 1, 2},        // type codes
        {0, 11, 12, 13, 1},     // data rows by X
        {0, 21, 22, 23, 2},     //
        {0, 31, 32, 33, 3},     //
        {0, 10, 20, 30, kEmpty} // depth coordinates
    };
    EXPECT_EQ(m.rows, 4);
    EXPECT_EQ(m.columns, 4);
    EXPECT_EQ(cellsOf(m), expected);
    EXPECT_EQ(text(m.xTitle), "Time");
    EXPECT_EQ(text(m.yTitle), "Depth");
    EXPECT_EQ(text(m.zTitle), "(null)");

    // The store is the user's: the marked column keeps its role, the rows
    // their order and names, the title row its X cell.
    EXPECT_EQ(snapshotStore(chart.get()), store);
    EXPECT_EQ(rowNamesOf(chart.get()), beforeNames);
    EXPECT_EQ(chart->layoutMode & kZValueColumns, 0);
    EXPECT_NE(chart->stateFlags & kAxesFromData, 0u);
    EXPECT_EQ(chart->stateFlags & chartstate::error, 0u);
    EXPECT_EQ(chart->curveCount, 32);

    // A chart that has its matrix keeps it.
    const std::string before = dumpOf(chart.get());
    EXPECT_EQ(check(chart.get()), 1);
    EXPECT_EQ(dumpOf(chart.get()), before);
}

TEST_F(ColumnCheckTest, ValueMatrixWithoutXColumnOrTitleRowNumbersRowsAndColumns) {
    ChartPtr chart = makeCheckChart(typed({columnY, columnY, columnY}), kFullSurface, 0, 2);
    setRow(chart.get(), 1, {1, 2, 3});
    setRow(chart.get(), 2, {4, 5, 6});
    chart->stateFlags |= kAxesFromData;
    EXPECT_EQ(check(chart.get()), 1);
    const std::vector<std::vector<double>> expected = {
        {0, 1, 1, 1, 2}, {0, 1, 2, 3, 1}, {0, 4, 5, 6, 2}, {0, 1, 2, 3, 0}};
    EXPECT_EQ(cellsOf(chart->valueMatrix), expected);
    EXPECT_EQ(chart->stateFlags & kAxesFromData, 0u);
}

// Z value columns: the orientation bit, the value code 3 and the "@Y"
// title row that gives the depth title.
TEST_F(ColumnCheckTest, ZValueColumnsTakeTheYMarker) {
    ChartPtr chart =
        makeCheckChart(typed({columnX, columnZ, columnY, columnZ, columnZ}), kFullSurface, 0, 3, {"z.qtf"});
    setColumnNames(chart.get(), {"Rows", "", "P", "Q", "R", "S"});
    setRow(chart.get(), 1, {2, 21, 0, 22, 23});
    setRow(chart.get(), 2, {1, 11, 0, 12, 13});
    setRow(chart.get(), 3, {0, 5, 0, 6, 7});
    setRowName(chart.get(), 3, "Height@y");
    EXPECT_EQ(check(chart.get()), 1);
    EXPECT_NE(chart->layoutMode & kZValueColumns, 0);
    const std::vector<std::vector<double>> expected = {
        {0, 3, 3, 3, 2}, {0, 11, 12, 13, 1}, {0, 21, 22, 23, 2}, {0, 5, 6, 7, kEmpty}};
    EXPECT_EQ(cellsOf(chart->valueMatrix), expected);
    EXPECT_EQ(text(chart->valueMatrix.xTitle), "Rows"); // the X column has no name
    EXPECT_EQ(text(chart->valueMatrix.zTitle), "Height");
    EXPECT_EQ(text(chart->valueMatrix.yTitle), "(null)");
}

// Every column between two value columns is passed over, not only one.
TEST_F(ColumnCheckTest, EveryNonValueColumnIsPassedOver) {
    ChartPtr chart =
        makeCheckChart(typed({columnX, columnY, columnNone, columnNone, columnY, columnY}), kFullSurface, 0, 2);
    setRow(chart.get(), 1, {1, 10, -1, -2, 20, 30});
    setRow(chart.get(), 2, {2, 40, -3, -4, 50, 60});
    EXPECT_EQ(check(chart.get()), 1);
    const std::vector<std::vector<double>> expected = {
        {0, 1, 1, 1, 2}, {0, 10, 20, 30, 1}, {0, 40, 50, 60, 2}, {0, 1, 2, 3, 0}};
    EXPECT_EQ(cellsOf(chart->valueMatrix), expected);
}

TEST_F(ColumnCheckTest, TitleRowFirstMovesToTheEndWithItsName) {
    ChartPtr chart = makeCheckChart(typed({columnY, columnY, columnY}), kMatrixSurface, 0, 4);
    setRow(chart.get(), 1, {10, 20, 30});
    setRow(chart.get(), 2, {1, 2, 3});
    setRow(chart.get(), 3, {4, 5, 6});
    setRow(chart.get(), 4, {7, 8, 9});
    setRowName(chart.get(), 1, "Depth@z");
    const StoreSnapshot store = snapshotStore(chart.get());
    EXPECT_EQ(check(chart.get()), 1);
    EXPECT_EQ(snapshotStore(chart.get()), store);
    EXPECT_EQ(rowNamesOf(chart.get()), (std::vector<std::string>{"Depth@z", "r2", "r3", "r4"}));
    EXPECT_EQ(chart->valueMatrix.cells, nullptr); // the matrix surface reads the store itself

    // Set up for a new chart of the kind: accepted, nothing moved.
    ChartPtr fresh = makeCheckChart(typed({columnY, columnY, columnY}), kMatrixSurface, 0, 4);
    setRowName(fresh.get(), 1, "Depth@Z");
    const std::string before = dumpOf(fresh.get());
    EXPECT_EQ(check(fresh.get(), 1), 1);
    for (const std::string& line : changedDumpLines(before, dumpOf(fresh.get())))
        EXPECT_TRUE(line.starts_with("curveCount =") || line.starts_with("checkValue =")) << line;
}

// The renderer of the surface kinds, recording the store it is handed.
struct SeenStore {
    std::vector<std::vector<double>> rows; // columns 1.., row 0 first
    std::vector<std::string> names;
};
SeenStore gSeen;

int16_t recordSurfaceStore(Chart* chart, ColumnTypeCounts*) {
    const ChartDataStore& store = chart->dataStore;
    gSeen = SeenStore{};
    for (int32_t r = 0; r <= store.rows; ++r)
        gSeen.rows.emplace_back(store.cells[r] + 1, store.cells[r] + store.columns + 1);
    gSeen.names = rowNamesOf(chart);
    return 1;
}

constexpr ChartKindOps kRecordingSurfaces{.renderAreaSurfaceChart = recordSurfaceStore};

// The store of the chart as the file writer writes it and the reader reads
// it back, in a chart of its own.
ChartPtr savedAndRead(const Chart* chart) {
    const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                       ("qavo_matrix_store_" + std::to_string(std::random_device{}()) + ".rec");
    StreamFile out{};
    EXPECT_TRUE(createStream(&out, path.c_str()));
    EXPECT_TRUE(writeChart(&out, chart));
    closeStream(&out);
    auto* read = static_cast<Chart*>(allocMem(sizeof(Chart)));
    initChart(read);
    StreamFile in{};
    EXPECT_TRUE(openStream(&in, path.c_str(), 'r'));
    EXPECT_TRUE(readChart(read, &in));
    closeStream(&in);
    std::filesystem::remove(path);
    ChartPtr store(new Chart{});
    store->dataStore = read->dataStore;
    read->dataStore = ChartDataStore{};
    freeArray(&read->wordList);
    freeArray(&read->userSymbols);
    freeChart(read, 1);
    return store;
}

// Computing a surface leaves the user's store as it was: in memory, and in
// the file after saving and reading back. The renderer gets the working
// copy arranged: the marked column as X, the title row last.
TEST_F(ColumnCheckTest, ComputingASurfaceKeepsTheStoreByteForByte) {
    setChartKindOps(&kRecordingSurfaces);
    for (const uint32_t kind : {kMatrixSurface, kFullSurface}) {
        SCOPED_TRACE(kind);
        ChartPtr chart = makeValueMatrixChart(kind);
        // The title row first, as a user may give it.
        setRow(chart.get(), 4, {3, 31, 32, 33});
        setRowName(chart.get(), 4, "r1");
        setRow(chart.get(), 1, {99, 10, 20, 30});
        setRowName(chart.get(), 1, "Depth@Z");
        const StoreSnapshot before = snapshotStore(chart.get());
        const std::vector<std::string> names = rowNamesOf(chart.get());
        ColumnTypeCounts counts;
        ASSERT_EQ(checkChartColumns(chart.get(), &counts, 0), 1);
        gSeen = SeenStore{};
        EXPECT_EQ(makeDiagram(nullptr, chart.get(), &counts), 1);
        EXPECT_EQ(snapshotStore(chart.get()), before);
        EXPECT_EQ(rowNamesOf(chart.get()), names);
        ChartPtr read = savedAndRead(chart.get());
        EXPECT_EQ(snapshotStore(read.get()), before);
        EXPECT_EQ(rowNamesOf(read.get()), names);
        ASSERT_EQ(gSeen.rows.size(), 5u);
        EXPECT_EQ(gSeen.rows[0][0], columnX);
        EXPECT_EQ(gSeen.rows[4], (std::vector<double>{99, 10, 20, 30}));
        EXPECT_EQ(gSeen.names, (std::vector<std::string>{"r2", "r3", "r1", "Depth@Z"}));
    }
    setChartKindOps(nullptr);
}

TEST_F(ColumnCheckTest, RefusedValueMatrices) {
    struct Case {
        const char* name;
        std::vector<ColumnSpec> columns;
        uint32_t options5;
        std::vector<Shown> messages;
    };
    const Case cases[] = {
        {"two X columns", typed({columnX, columnX, columnY, columnY, columnY}), 0, {}},
        {"template bit 0x10",
         typed({columnX, columnY, columnY, columnY}),
         kNoValueMatrix,
         {{ids::analysis::valueMatrixRefused, {}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChartPtr chart = makeCheckChart(c.columns, kFullSurface, 0, 3, {"m.qtf"});
        chart->templateCurve.options5 = c.options5;
        const std::string before = dumpOf(chart.get());
        clearShownMessages();
        EXPECT_EQ(check(chart.get()), 1);
        std::vector<Shown> expected = c.messages;
        expected.push_back({ids::analysis::zColumnsDoNotPair, {"m.qtf: ", "1"}});
        EXPECT_EQ(shownOf(), expected);
        EXPECT_EQ(chart->valueMatrix.cells, nullptr);
        for (const std::string& line : changedDumpLines(before, dumpOf(chart.get())))
            EXPECT_TRUE(line.starts_with("curveCount =") || line.starts_with("checkValue =")) << line;
    }
}

// An empty cell where the matrix needs a value is the data's fault: the
// user is told so, and not that memory ran out.
TEST_F(ColumnCheckTest, EmptyCellsRefuseTheMatrixWithoutTheMemoryBit) {
    struct Case {
        const char* name;
        int32_t row, column;
        uint32_t state;
        bool refused;
    };
    const Case cases[] = {
        {"an empty height", 2, 3, 0, true},
        {"an empty height, empty values allowed", 2, 3, kMissingAllowed, false},
        {"an empty depth coordinate", 4, 2, kMissingAllowed, true},
        {"an empty X value", 1, 1, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChartPtr chart = makeValueMatrixChart(kFullSurface);
        chart->stateFlags |= c.state;
        chart->dataStore.cells[c.row][c.column] = kEmpty;
        clearShownMessages();
        const bool refused = c.refused;
        EXPECT_EQ(check(chart.get()), 1);
        const ValueMatrix& m = chart->valueMatrix;
        if (refused) {
            EXPECT_EQ(shownOf(), (std::vector<Shown>{{ids::analysis::emptyChartCell, {}},
                                                     {ids::analysis::zColumnsDoNotPair, {"grid.qtf: ", "1"}}}));
            EXPECT_EQ(m.cells, nullptr);
            EXPECT_EQ(m.rows + m.columns, 0);
            EXPECT_EQ(m.xTitle, nullptr);
            EXPECT_EQ(m.yTitle, nullptr);
        } else {
            EXPECT_EQ(shownOf(), std::vector<Shown>{});
            ASSERT_NE(m.cells, nullptr);
            EXPECT_EQ(m.cells[1][2], kEmpty); // row 2 holds X 1: first after sorting
        }
        EXPECT_EQ(chart->stateFlags & chartstate::error, 0u);
    }
}

// Whichever allocation fails, the set-up fails with the memory bit and
// keeps no half-built matrix or titles; the store keeps its rows.
TEST_F(ColumnCheckTest, FailedAllocationsKeepNothingHalfBuilt) {
    bool succeeded = false;
    for (int32_t n = 1; n < 200 && !succeeded; ++n) {
        SCOPED_TRACE(n);
        ChartPtr chart = makeValueMatrixChart(kFullSurface);
        ColumnTypeCounts counts;
        ColumnRoleLimits limits;
        getColumnRoleLimits(chart.get(), &limits);
        countColumnTypes(&chart->dataStore, 0, &limits, &counts, 0);
        failAllocation(n);
        const int16_t result = prepareMatrixColumns(chart.get(), &counts, 0);
        const bool failed = allocationFailed();
        failAllocation(0);
        const ValueMatrix& m = chart->valueMatrix;
        if (!failed) {
            EXPECT_EQ(result, 1);
            EXPECT_NE(m.cells, nullptr);
            succeeded = true;
            continue;
        }
        EXPECT_EQ(result, 0);
        EXPECT_NE(chart->stateFlags & chartstate::error, 0u);
        EXPECT_EQ(m.cells, nullptr);
        EXPECT_EQ(m.xTitle, nullptr);
        EXPECT_EQ(m.yTitle, nullptr);
        EXPECT_EQ(m.zTitle, nullptr);
    }
    EXPECT_TRUE(succeeded);
}

// Before a computation, a refused value matrix fails the check after its
// message (the computation of an empty matrix failed and was reported as a
// lack of memory); a matrix that memory could not hold passes with the
// memory bit, which the computation reports; an error bit of an earlier
// computation is kept either way.
TEST_F(ColumnCheckTest, TheCheckBeforeAComputationFailsForARefusedMatrixOnly) {
    struct Case {
        const char* name;
        std::vector<ColumnSpec> columns;
        uint32_t kind;
        uint32_t stateBefore;
        int16_t checked;
        bool errorAfter;
    };
    const Case cases[] = {
        {"X, two Y, a deviation", typed({columnX, columnY, columnY, columnYDev}), kMatrixSurface, 0, 0, false},
        {"the same, full surface", typed({columnX, columnY, columnY, columnYDev}), kFullSurface, 0, 0, false},
        {"two X, Y, Z", typed({columnX, columnX, columnY, columnZ}), kMatrixSurface, 0, 0, false},
        {"refused after a failed computation", typed({columnX, columnX, columnY, columnZ}), kFullSurface,
         chartstate::error, 0, true},
        {"scattered points", typed({columnX, columnY, columnZ}), kMatrixSurface, 0, 1, false},
        {"a value matrix", typed({columnX, columnY, columnY, columnY}), kFullSurface, 0, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChartPtr chart = makeCheckChart(c.columns, c.kind, 0, 3, {"Maße.qtf"});
        chart->stateFlags |= c.stateBefore;
        clearShownMessages();
        ColumnTypeCounts totals;
        const int16_t checked = checkChartColumnsToCompute(chart.get(), &totals);
        EXPECT_EQ(checked, c.checked);
        EXPECT_EQ((chart->stateFlags & chartstate::error) != 0, c.errorAfter);
        if (c.checked == 0)
            EXPECT_EQ(shownOf(), (std::vector<Shown>{{ids::analysis::zColumnsDoNotPair, {"Maße.qtf: ", "1"}}}));
        // The check of a kind set-up is not changed: the data set counts as
        // checked.
        clearShownMessages();
        chart->stateFlags &= ~chartstate::error;
        EXPECT_EQ(check(chart.get()), 1);
    }
}

// Whichever allocation of the check before a computation fails, the
// failure is told as one of memory, never taken for a refusal of the roles:
// the check itself fails with "Out of memory!", or the matrix is left to the
// computation with the memory bit, which reports it.
TEST_F(ColumnCheckTest, TheCheckBeforeAComputationTellsALackOfMemoryAsSuch) {
    bool succeeded = false;
    int32_t failedInCheck = 0, leftToComputation = 0;
    for (int32_t n = 1; n < 200 && !succeeded; ++n) {
        SCOPED_TRACE(n);
        ChartPtr chart = makeValueMatrixChart(kFullSurface);
        clearShownMessages();
        ColumnTypeCounts totals;
        failAllocation(n);
        const int16_t checked = checkChartColumnsToCompute(chart.get(), &totals);
        const bool failed = allocationFailed();
        failAllocation(0);
        if (!failed) {
            EXPECT_EQ(checked, 1);
            EXPECT_NE(chart->valueMatrix.cells, nullptr);
            EXPECT_EQ(shownOf(), std::vector<Shown>{});
            succeeded = true;
            continue;
        }
        EXPECT_NE(chart->stateFlags & chartstate::error, 0u);
        EXPECT_EQ(chart->valueMatrix.cells, nullptr);
        if (checked == 0) {
            ++failedInCheck;
            EXPECT_EQ(shownOf(), (std::vector<Shown>{{ids::graph::outOfMemory, {}}}));
        } else {
            ++leftToComputation;
        }
    }
    EXPECT_TRUE(succeeded);
    EXPECT_GE(failedInCheck, 1);
    EXPECT_GE(leftToComputation, 1);
}

TEST_F(ColumnCheckTest, AFailedRowMoveLeavesTheStoreAndStopsTheSetUp) {
    ChartPtr chart = makeCheckChart(typed({columnY, columnY, columnY}), kFullSurface, 0, 3);
    setRow(chart.get(), 1, {10, 20, 30});
    setRowName(chart.get(), 1, "@Z");
    const StoreSnapshot before = snapshotStore(chart.get());
    ColumnTypeCounts counts;
    ColumnRoleLimits limits;
    getColumnRoleLimits(chart.get(), &limits);
    countColumnTypes(&chart->dataStore, 0, &limits, &counts, 0);
    failAllocation(1);
    EXPECT_EQ(prepareMatrixColumns(chart.get(), &counts, 0), 0);
    failAllocation(0);
    EXPECT_NE(chart->stateFlags & chartstate::error, 0u);
    EXPECT_EQ(snapshotStore(chart.get()), before);
    EXPECT_EQ(rowNamesOf(chart.get()), (std::vector<std::string>{"@Z", "r2", "r3"}));
    EXPECT_EQ(chart->valueMatrix.cells, nullptr);
}

TEST_F(ColumnCheckTest, MatrixTitlesAreCutAtTheirMarker) {
    struct Case {
        const char* columnName; // of the X column
        const char* expected;
    };
    const Case cases[] = {
        {"Time@X", "Time"}, {"@X", "@X"}, {"T@X", "T"}, {"Plain", "Plain"}, {"Ab@c@X", "Ab"}, {"", "Rows"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.columnName);
        ChartPtr chart = makeCheckChart(typed({columnX, columnY}), kFullSurface, 0, 2);
        setColumnNames(chart.get(), {"Rows", c.columnName, "V"});
        setRowName(chart.get(), 2, "\x84pfel@Z");
        ValueMatrix m{};
        ASSERT_EQ(takeMatrixTitles(chart.get(), &m, 1, 1, 0), 1);
        EXPECT_EQ(text(m.xTitle), c.expected);
        EXPECT_EQ(text(m.yTitle), "\x84pfel");
        freeValueMatrix(&m, 0);
    }
}

} // namespace
