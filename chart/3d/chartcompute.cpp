// The calls of the chart model's recalculation into the chart layout, the
// graph editor and the table.
#include "chart/3d/chartcompute.h"

#include "chart/layout/columncheck.h"
#include "chart/layout/emitstate.h"
#include "chart/layout/makediagram.h"
#include "chart/model/chartcomputeops.h"
#include "graph/editor/graphcharts.h"
#include "graph/editor/graphtableops.h"
#include "graph/editor/graphwindow.h"
#include "graph/editor/viewgeometry.h"
#include "table/formulaeval.h"
#include "table/tabledocument.h"

namespace {

int16_t checkColumnsForComputation(Chart* chart, ColumnTypeCounts* counts) {
    return checkChartColumns(chart, counts, 0);
}

int16_t makeDiagramInWindow(QplWindow* window, Chart* chart, ColumnTypeCounts* counts) {
    return makeDiagram(window, chart, counts);
}

void* openResultTable() { return openGraphTable(); }

void showResultTable(void* table) {
    auto* doc = static_cast<TableDocument*>(table);
    if (doc) resizeTableWindow(doc, doc->lineCount, doc->columnCount);
}

constexpr ChartComputeOps kProgramChartCompute{
    .checkColumns = checkColumnsForComputation,
    .beginOutput = beginChartOutput,
    .endOutput = endChartOutput,
    .makeDiagram = makeDiagramInWindow,
    .reseedFormulaRandom = reseedFormulaRandom,
    .openResultTable = openResultTable,
    .showResultTable = showResultTable,
    .documentOf = graphDocumentOf,
    .invalidateArea = invalidateDocRect,
    .buildChartElements = insertChartOutput,
};

} // namespace

const ChartComputeOps* programChartComputeOps() { return &kProgramChartCompute; }

void installChartCompute() { setChartComputeOps(&kProgramChartCompute); }
