// The chart model's own changes record their undo steps now that the undo
// core is installed: a table file added to a chart is one step that undo
// takes back and redo gives again byte for byte, and nothing is recorded
// with undo off.
#include <gtest/gtest.h>

#include "chart/dialogs/wholechartchange.h"
#include "chart/model/chartdatacopy.h"
#include "chart/model/chartdatafile.h"
#include "chart/model/chartrecalc.h"
#include "tests/chart/model/recordio.h"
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

TEST_F(AddedDataFile, IsOneStepThatUndoAndRedoRestoreByteForByte) {
    graphDoc->undoEnabled = 1;
    Chart* chart = linkedChart();
    const std::string path = file();
    // Computed before, as every chart in a window is: undo and redo compute
    // it again.
    updateCharts(graph, chart, nullptr, nullptr, 1);
    const Bytes before = writeChartBytes(chart);
    ASSERT_EQ(addDataFileToChart(graph, chart, path.c_str(), 1), 1);
    ASSERT_EQ(chart->dataStore.linkCount, 2);
    ASSERT_EQ(graph->undoList.count, 1);
    EXPECT_EQ(peekUndoEntry(graph)->textId, ids::grapheditor::undoCharts);
    const Bytes added = writeChartBytes(chart);
    const uint32_t addedRemembered = chart->previousStateFlags;
    ASSERT_NE(addedRemembered & chartstate::rolesFromAddedFile, 0u) << "the roles of the added file were assigned";
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        undoStep(graph);
        EXPECT_EQ(chart->dataStore.linkCount, 1);
        EXPECT_EQ(firstDifference(writeChartBytes(chart), before), -1) << "undo";
        redoStep(graph);
        EXPECT_EQ(chart->dataStore.linkCount, 2);
        // The computation of the change ran with the request of the added
        // file's roles, which it remembers with the flags it was computed
        // with; the redo's computation has no such request. All else is the
        // change's chart byte for byte.
        const uint32_t remembered = chart->previousStateFlags;
        EXPECT_EQ(remembered | chartstate::rolesFromAddedFile, addedRemembered);
        chart->previousStateFlags = addedRemembered;
        EXPECT_EQ(firstDifference(writeChartBytes(chart), added), -1) << "redo";
        chart->previousStateFlags = remembered;
    }
    clearUndoList(graph);
}

// A file whose data the chart's kind refuses changes nothing: no step, and
// no request left for the chart's next computation.
TEST_F(AddedDataFile, ARefusedFileLeavesTheChartAsItWas) {
    graphDoc->undoEnabled = 1;
    Chart* chart = linkedChart();
    const std::string path = file();
    updateCharts(graph, chart, nullptr, nullptr, 1);
    const Bytes before = writeChartBytes(chart);
    chartDataLog.refuseDataSets = true;
    EXPECT_EQ(addDataFileToChart(graph, chart, path.c_str(), 1), 1);
    EXPECT_EQ(chart->dataStore.linkCount, 1);
    EXPECT_EQ(firstDifference(writeChartBytes(chart), before), -1);
    EXPECT_EQ(graph->undoList.count, 0);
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
