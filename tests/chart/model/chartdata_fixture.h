// Charts filled from hidden table windows: the table windows of the table
// window tests, an untitled graph window whose document holds the charts, a
// recorder of the diagram changes and of the chart kind's column checks.
#pragma once
#include <cstring>
#include <string>
#include <vector>

#include "chart/model/chart.h"
#include "chart/model/chartcomputeops.h"
#include "chart/model/chartdatafile.h"
#include "chart/model/chartpreferences.h"
#include "chart/model/diagramchange.h"
#include "framework/base/dynarray.h"
#include "framework/base/missingvalue.h"
#include "graph/editor/graphwindow.h"
#include "graph/model/graphdocument.h"
#include "table/columnroles.h"
#include "table/tablecells.h"
#include "table/tablefile.h"
#include "table/tablelines.h"
#include "table/window/tableopen.h"
#include "table/window/tableview.h"
#include "tests/chart/model/chartfixture.h"
#include "tests/table/window/tablewindow_fixture.h"

// What the diagram changes and the column checks saw.
struct ChartDataLog {
    // A begin that ends in an abandon counts in begun too, so a refused data set after a begin
    // shows as one begun, one abandoned and none committed.
    int begun = 0, committed = 0, abandoned = 0;
    // Data set numbers in the order the check was asked about them, refused ones included.
    std::vector<int16_t> checkedDataSets;
    bool refuseDataSets = false;
    // Every role is allowed at the start. A test clears a field, such as topX, to play a chart
    // kind that lacks that axis.
    KindRoleAllowance allowed{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
};
// One object shared by all test files that include this header. SetUp replaces it with a fresh
// one, so counts do not carry over from test to test.
inline ChartDataLog chartDataLog;

// The change gets its own copy of the chart list, which recordCommit or recordAbandon must free.
// The result of copyArray is passed on as the success of the begin.
inline int16_t recordBegin(QplWindow*, DiagramChange* change, const DynArray* charts) {
    ++chartDataLog.begun;
    return copyArray(&change->charts, charts);
}
inline int16_t recordCommit(QplWindow*, DiagramChange* change, int16_t mode) {
    // A commit in another mode is not counted, but its chart list is freed all the same.
    if (mode == 0) ++chartDataLog.committed;
    freeArray(&change->charts);
    return 1;
}
inline void recordAbandon(QplWindow*, DiagramChange* change) {
    ++chartDataLog.abandoned;
    freeArray(&change->charts);
}
// The initializers go by position, so their order has to follow the members of DiagramChangeOps.
inline constexpr DiagramChangeOps kRecordedChanges{recordBegin, recordCommit, recordAbandon};

// The number is logged before the answer is given, so a test can see which data set was refused.
inline int16_t recordDataSetCheck(Chart*, ChartDataStore*, int16_t dataSet) {
    chartDataLog.checkedDataSets.push_back(dataSet);
    return chartDataLog.refuseDataSets ? 0 : 1;
}
// Reads the log at each call, so a test may change the allowance between two drops on the same
// chart.
inline void recordedAllowance(const Chart*, KindRoleAllowance* allowed) { *allowed = chartDataLog.allowed; }
inline GraphDocument* documentOfGraph(const QplWindow* window) { return graphDocumentOf(window); }
inline constexpr ChartComputeOps kChartDataCompute{
    .checkDataSet = recordDataSetCheck,
    .getRoleAllowance = recordedAllowance,
    .documentOf = documentOfGraph,
};

// Base of the chart data tests. A chart from newChart stands in two lists: the graph document's,
// where the tested code finds it, and the fixture's own, from which TearDown destroys it.
class ChartDataTest : public TableWindowTest {
protected:
    void SetUp() override {
        TableWindowTest::SetUp();
        chartPreferences = ChartPreferences{};
        chartDataLog = ChartDataLog{};
        setChartComputeOps(&kChartDataCompute);
        setDiagramChangeOps(&kRecordedChanges);
        graph = openGraphWindow("", 0, 1, 0, 0, 0, 0);
        // A failed assertion here skips the test body but not TearDown. The list of charts is
        // still empty then, so TearDown does not reach into the null graphDoc.
        ASSERT_NE(graph, nullptr);
        graphDoc = graphDocumentOf(graph);
        // Gives the untitled graph a path in the test's folder without writing a file. Tables
        // converted from dropped files are expected beside this path.
        std::snprintf(graphDoc->fileName, sizeof graphDoc->fileName, "%s", dir.file("page.QGF").c_str());
    }
    void TearDown() override {
        for (Chart* chart : charts) {
            // The pointer leaves the document's list before the chart is destroyed, or the
            // document would keep a dangling pointer. This needs graphDoc, so it runs before the
            // base class's TearDown.
            for (int32_t i = 0; i < graphDoc->charts.count; ++i)
                if (getArrayPtr(&graphDoc->charts, i) == chart) deleteArrayItem(&graphDoc->charts, i);
            destroyChart(chart);
        }
        // Takes the recorders out again, so that tests of other fixtures in the same program do
        // not end up in them.
        setChartComputeOps(nullptr);
        setDiagramChangeOps(nullptr);
        TableWindowTest::TearDown();
        // The other chart model tests find the program's state as at start.
        installMessageRecorder();
        clearShownMessages();
        chartPreferences = ChartPreferences{};
        tablePreferences = TablePreferences{};
    }

    // A hidden untitled table: cells[line][column], line 0 the headers and
    // column 0 the line labels.
    static QplWindow* makeTable(const std::vector<std::vector<std::string>>& cells) {
        QplWindow* window = openTableWindow("", "", 0, tableopen::hidden);
        TableDocument* table = tableDocumentOf(window);
        for (size_t line = 0; line < cells.size(); ++line)
            for (size_t column = 0; column < cells[line].size(); ++column)
                if (!cells[line][column].empty())
                    setCellText(table, static_cast<int32_t>(line), static_cast<int32_t>(column),
                                cells[line][column].c_str(), 0);
        return window;
    }
    // roles[i] goes to table column i + 1, since column 0 holds the line labels: {1, 0, 2} gives
    // column 1 role index 1 and column 3 role index 2. Index 0 stands for no role, and columns
    // beyond the list are not touched.
    static void setRoles(QplWindow* window, const std::vector<int16_t>& roles) {
        for (size_t i = 0; i < roles.size(); ++i)
            setColumnRole(tableDocumentOf(window), static_cast<int32_t>(i) + 1, roles[i], 0);
    }
    static void selectAll(QplWindow* window) {
        const TableDocument* table = tableDocumentOf(window);
        selectCells(window, 0, 0, table->lineCount - 1, table->columnCount - 1, 0, 0);
    }
    // The window gets the path besides the file being written, so a later copy from this window
    // can name the file in its link. The check is an EXPECT because an ASSERT cannot be used in a
    // function that returns a value.
    static std::string save(QplWindow* window, const std::string& path) {
        setTablePath(window, path.c_str());
        EXPECT_EQ(writeTableFile(tableDocumentOf(window), path.c_str()), 1);
        return path;
    }
    // A table file written by a window that is closed again.
    std::string writeTable(const std::string& name, const std::vector<std::vector<std::string>>& cells,
                           const std::vector<int16_t>& roles) {
        // Closing the window means that a later drop of the path has to open the file from disk.
        QplWindow* window = makeTable(cells);
        setRoles(window, roles);
        const std::string path = save(window, dir.file(name));
        discardTableWindow(window);
        return path;
    }
    // A new chart of the kind in the graph's document.
    Chart* newChart(int16_t kind = 1) {
        Chart* chart = newDefaultChart();
        chart->kind = kind;
        charts.push_back(chart);
        appendArrayItem(&graphDoc->charts, &chart);
        return chart;
    }
    // Values start at row 1 and column 1. Row 0 holds each column's role code, stored as a double
    // like the values.
    static double cell(const Chart* chart, int32_t row, int32_t column) { return chart->dataStore.cells[row][column]; }
    static std::vector<int> roles(const Chart* chart) {
        std::vector<int> out;
        for (int32_t c = 1; c <= chart->dataStore.columns; ++c) out.push_back(static_cast<int>(cell(chart, 0, c)));
        return out;
    }
    static std::vector<int> groups(const Chart* chart) {
        std::vector<int> out;
        // columnInfo counts from 0 while the columns of cells count from 1, so column c of cells
        // is described by columnInfo[c - 1].
        for (int32_t c = 0; c < chart->dataStore.columns; ++c) out.push_back(chart->dataStore.columnInfo[c].curveGroup);
        return out;
    }
    static std::vector<int> dataSets(const Chart* chart) {
        std::vector<int> out;
        // The copied selection is data set 0, and each file dropped later takes the next number.
        for (int32_t c = 0; c < chart->dataStore.columns; ++c) out.push_back(chart->dataStore.columnInfo[c].dataSet);
        return out;
    }
    static std::vector<double> column(const Chart* chart, int32_t c) {
        std::vector<double> out;
        for (int32_t r = 1; r <= chart->dataStore.rows; ++r) out.push_back(cell(chart, r, c));
        return out;
    }
    static std::vector<StringId> messageIds() {
        std::vector<StringId> out;
        for (const ShownMessage& m : shownMessages()) out.push_back(m.id);
        return out;
    }
    static int32_t tableWindows() { return countWindows(qpltype::document, kTableWindowKind, 0); }

    QplWindow* graph = nullptr;
    GraphDocument* graphDoc = nullptr;
    std::vector<Chart*> charts;
};
