// The chart model's own changes record their undo steps now that the undo
// core is installed: a table file added to a chart is one step that undo
// takes back, and nothing is recorded with undo off.
#include <gtest/gtest.h>

#include "chart/dialogs/wholechartchange.h"
#include "chart/model/chartdatacopy.h"
#include "chart/model/chartdatafile.h"
#include "chart/model/chartrecalc.h"
#include "tests/chart/model/chartdata_fixture.h"

namespace landedchanges_test {
namespace {

// The chart model tests' checks of added tables, and a computation that
// succeeds without drawing.
int16_t computeNothing(QplWindow*, Chart*, ColumnTypeCounts*) { return 1; }
constexpr ChartComputeOps kComputeAndCheck{
    .checkDataSet = recordDataSetCheck,
    .getRoleAllowance = recordedAllowance,
    .makeDiagram = computeNothing,
    .documentOf = documentOfGraph,
};

class AddedDataFile : public ChartDataTest {
protected:
    void SetUp() override {
        ChartDataTest::SetUp();
        setChartComputeOps(&kComputeAndCheck);
        setDiagramChangeOps(&kUndoableDiagramChanges);
    }
    Chart* linkedChart() {
        QplWindow* window = makeTable({{"", "Y", "X"}, {"", "1", "10"}, {"", "2", "20"}});
        setRoles(window, {1, 2});
        selectAll(window);
        Chart* chart = newChart();
        EXPECT_EQ(copyTableSelectionToChart("", window, graph, chart, 1), 1);
        discardTableWindow(window);
        // A chart of the window's document (the fixture takes it out again).
        appendArrayItem(&graphDoc->charts, &chart);
        return chart;
    }
    std::string file() {
        return writeTable("Mehr.QTF", {{"", "A", "B"}, {"", "3", "30"}, {"", "4", "40"}, {"", "5", "50"}}, {1, 2});
    }
};

TEST_F(AddedDataFile, IsOneStepThatUndoRestores) {
    graphDoc->undoEnabled = 1;
    Chart* chart = linkedChart();
    const std::string path = file();
    updateCharts(graph, chart, nullptr, nullptr, 1);
    const int32_t rows = chart->dataStore.rows;
    const int32_t columns = chart->dataStore.columns;
    ASSERT_EQ(addDataFileToChart(graph, chart, path.c_str(), 1), 1);
    ASSERT_EQ(chart->dataStore.linkCount, 2);
    ASSERT_EQ(graph->undoList.count, 1);
    EXPECT_EQ(peekUndoEntry(graph)->textId, ids::grapheditor::undoCharts);
    undoStep(graph);
    EXPECT_EQ(chart->dataStore.linkCount, 1);
    EXPECT_EQ(chart->dataStore.rows, rows);
    EXPECT_EQ(chart->dataStore.columns, columns);
    // The redo gives the added data set back.
    redoStep(graph);
    EXPECT_EQ(chart->dataStore.linkCount, 2);
    undoStep(graph);
    EXPECT_EQ(chart->dataStore.linkCount, 1);
    redoStep(graph);
    EXPECT_EQ(chart->dataStore.linkCount, 2);
    clearUndoList(graph);
}

TEST_F(AddedDataFile, WithoutUndoChangesTheChartAndRecordsNothing) {
    graphDoc->undoEnabled = 0;
    Chart* chart = linkedChart();
    const std::string path = file();
    ASSERT_EQ(addDataFileToChart(graph, chart, path.c_str(), 1), 1);
    EXPECT_EQ(chart->dataStore.linkCount, 2);
    EXPECT_EQ(graph->undoList.count, 0);
}

} // namespace
} // namespace landedchanges_test
