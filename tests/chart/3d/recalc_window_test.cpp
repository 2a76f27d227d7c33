// The recalculation of charts shown by a real graph window: the requests
// that ask the user go through the window's own message path, and a message
// run inside a computation can neither save nor close the document.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "chart/3d/chartcompute.h"
#include "chart/3d/chartview.h"
#include "chart/layout/textextent.h"
#include "chart/model/chart.h"
#include "chart/model/chartcomputeops.h"
#include "chart/model/chartcopy.h"
#include "chart/model/chartdefaults.h"
#include "chart/model/chartrecalc.h"
#include "framework/base/matrix.h"
#include "framework/base/memory.h"
#include "graph/editor/graphcharts.h"
#include "graph/editor/graphhandlers.h"
#include "graph/editor/graphsave.h"
#include "graph/editor/units.h"
#include "resources/stringids.h"
#include "tests/graph/editor/editing_fixture.h"
#include "tests/support/messagebox_double.h"

namespace recalc_window_test {

namespace {

// What the stand-ins of this file saw.
struct Seen {
    int diagrams = 0;
    int removed = 0;
    int built = 0;
    int32_t requests[4] = {};
    int requestCount = 0;
    int converted = 0;
    bool hadOutputList = false;
    int16_t saveResult = -1;
    int16_t closeResult = -1;
    bool existedAfterSave = false;
};
// Global: what the slots below record for the running test.
Seen seen;
GraphDocument* savedDocument = nullptr;
std::string savePath;

int16_t markingDiagram(QplWindow*, Chart* chart, ColumnTypeCounts*) {
    ++seen.diagrams;
    seen.hadOutputList = chart->primitives != nullptr;
    return 1;
}

int16_t convertOutput(GraphDocument*, Chart*) {
    ++seen.converted;
    return 1;
}
constexpr GraphServiceOps kConvertingServices{.chartOutputToElements = convertOutput};

int16_t countingDiagram(QplWindow* window, Chart* chart, ColumnTypeCounts* counts) {
    ++seen.diagrams;
    return programChartComputeOps()->makeDiagram(window, chart, counts);
}

// A message pumped by the computation (a progress box does that) that
// saves and then closes the document.
int16_t savingDiagram(QplWindow*, Chart*, ColumnTypeCounts*) {
    ++seen.diagrams;
    seen.saveResult = saveGraphDocument(savedDocument, savePath.c_str(), 0, 0);
    seen.existedAfterSave = std::filesystem::exists(savePath);
    seen.closeResult = closeQuery(savedDocument->viewWindow);
    return 1;
}

int32_t removeParts(GraphDocument*, Chart*) {
    ++seen.removed;
    return 0;
}
int16_t buildParts(QplWindow*, Chart*, int32_t, int16_t) {
    ++seen.built;
    return 1;
}

int32_t cancelRequest(QplWindow*, int32_t msg, intptr_t, intptr_t) {
    if (seen.requestCount < 4) seen.requests[seen.requestCount++] = msg;
    return 0;
}
constexpr GraphServiceOps kCancellingServices{.handleChartRequest = cancelRequest};

class ChartRecalcInWindow : public EditingTest {
protected:
    void SetUp() override {
        EditingTest::SetUp();
        seen = {};
        ops = *programChartComputeOps();
        ops.removeChartElements = removeParts;
        ops.buildChartElements = buildParts;
        ops.makeDiagram = countingDiagram;
        setChartComputeOps(&ops);
        chart = static_cast<Chart*>(allocMem(sizeof(Chart)));
        initChart(chart);
        chart->owner = v;
    }
    void TearDown() override {
        setChartComputeOps(nullptr);
        if (chart) {
            removeChartFromGraph(frame, chart);
            freeChartParts(frame, chart, chartparts::unplaced);
        }
        EditingTest::TearDown();
    }
    // Five rows of X (type 2) and Y (type 1) values.
    void fillLineData() {
        ChartDataStore& store = chart->dataStore;
        store.rows = 5;
        store.columns = 2;
        store.cells = static_cast<double**>(allocMatrix(6, 3, sizeof(double)));
        store.cells[0][1] = 2;
        store.cells[0][2] = 1;
        store.columnInfo = static_cast<ChartColumnInfo*>(allocMem(2 * sizeof(ChartColumnInfo)));
        store.columnInfo[0].curveGroup = 1;
        store.columnInfo[1].curveGroup = 1;
        for (int r = 1; r <= 5; ++r) {
            store.cells[r][1] = r;
            store.cells[r][2] = r * r;
        }
        chart->kind = chartKindLine;
        chart->subtype = 2;
        chart->layoutMode = 1;
    }
    // The chart as one the document shows, computed before.
    void placeInDocument() {
        ASSERT_EQ(addChartToGraph(frame, chart), 1);
        chart->previousStateFlags = chart->stateFlags;
        chart->previousKindFlags = chart->kindFlags;
        chart->previousSubtype = chart->subtype;
    }

    ChartComputeOps ops{};
    Chart* chart = nullptr;
};

TEST_F(ChartRecalcInWindow, ProgramTableComputesIntoTheDocument) {
    // The program's own column check, output list and element builder;
    // the computation stands in (it only marks that it ran).
    fillLineData();
    placeInDocument();
    chart->previousKindFlags = 0xFFFF; // the kind is derived anew
    ops.removeChartElements = nullptr;
    ops.buildChartElements = programChartComputeOps()->buildChartElements;
    ops.makeDiagram = markingDiagram;
    setGraphServiceOps(&kConvertingServices);
    updateCharts(v, chart, nullptr, nullptr, 1);

    EXPECT_EQ(seen.diagrams, 1);
    EXPECT_TRUE(seen.hadOutputList);
    EXPECT_EQ(seen.converted, 1); // the graph editor's builder asked for the conversion
    EXPECT_TRUE(shownMessages().empty());
    EXPECT_EQ(chart->version, 80);
    EXPECT_EQ(chart->previousKindFlags, 0x8000u);
    EXPECT_EQ(chart->curveCount, 1); // set by the real column check
    EXPECT_EQ(chart->primitives, nullptr);
    EXPECT_EQ(chart->placeCount, 4);
    EXPECT_FALSE(isComputingCharts(d));
}

TEST_F(ChartRecalcInWindow, CancelledParameterRequestLeavesTheOldPartsOnThePage) {
    fillLineData();
    chart->kind = chartKindSpecial;
    chart->subtype = 15; // a spectrum form: kind bit 0x80000
    chart->kindFlags = 0x88000;
    placeInDocument();
    setGraphServiceOps(&kCancellingServices);

    ASSERT_EQ(recomputeChart(v, chart), 0);
    ASSERT_EQ(seen.requestCount, 1);
    EXPECT_EQ(seen.requests[0], 287);
    EXPECT_EQ(seen.removed, 0); // a cancelled dialog changes nothing on the page
    EXPECT_EQ(seen.diagrams, 0);
    EXPECT_EQ(seen.built, 0);
    // The chart stays in the document with its data.
    ASSERT_EQ(d->charts.count, 1);
    EXPECT_EQ(chart->dataStore.rows, 5);
    EXPECT_EQ(chart->primitives, nullptr);
}

TEST_F(ChartRecalcInWindow, NoSaveOrCloseRunsInsideAComputation) {
    fillLineData();
    placeInDocument();
    savedDocument = d;
    savePath = testing::TempDir() + "recalc_guard.qgf";
    std::filesystem::remove(savePath);
    d->modified = 1;
    ops.makeDiagram = savingDiagram;

    updateCharts(v, chart, nullptr, nullptr, 1);
    EXPECT_EQ(seen.diagrams, 1);
    EXPECT_EQ(seen.saveResult, 0);
    EXPECT_FALSE(seen.existedAfterSave);
    EXPECT_EQ(seen.closeResult, 0);
    const std::vector<StringId> expected{ids::analysis::savedWhileComputing, ids::analysis::closedWhileComputing};
    EXPECT_EQ(shownMessageIds(), expected);

    // Once the computation is over the same save goes through (without the
    // chart, whose records this program does not write).
    removeChartFromGraph(frame, chart);
    EXPECT_EQ(saveGraphDocument(d, savePath.c_str(), 0, 0), 1);
    EXPECT_TRUE(std::filesystem::exists(savePath));
    std::filesystem::remove(savePath);
}

TEST_F(ChartRecalcInWindow, TextsAreMeasuredOnTheViewThatShowsTheChart) {
    setChartTextOps(programChartTextOps());
    d->pageWidth = cmToUnits(42.0);
    d->pageHeight = cmToUnits(29.7);
    double page[4] = {};
    getChartPageRectCm(chart, page);
    EXPECT_DOUBLE_EQ(page[2], 42.0);
    EXPECT_DOUBLE_EQ(page[3], 29.7);
    EXPECT_EQ(programChartTextOps()->getMeasureContext(chart), d->viewVgc);

    // A chart no window shows: the screen context and the fallback paper.
    chart->owner = nullptr;
    EXPECT_EQ(programChartTextOps()->getMeasureContext(chart), nullptr);
    getChartPageRectCm(chart, page);
    EXPECT_DOUBLE_EQ(page[2], 21.0);
    EXPECT_DOUBLE_EQ(page[3], 29.7);
    chart->owner = v;
    setChartTextOps(nullptr);
}

} // namespace

} // namespace recalc_window_test
