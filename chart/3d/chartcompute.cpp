// The calls of the chart model's recalculation into the chart layout, the
// graph editor and the table.
#include "chart/3d/chartcompute.h"

#include "chart/3d/chartview.h"
#include "chart/3d/statisticswindow.h"

#include "chart/layout/columncheck.h"
#include "chart/layout/curvecommands.h"
#include "chart/layout/rolelimits.h"
#include "chart/model/columntypecounts.h"
#include "chart/model/chartdatafile.h"
#include "chart/layout/emitstate.h"
#include "chart/layout/makediagram.h"
#include "chart/layout/textextent.h"
#include "chart/model/chart.h"
#include "chart/model/chartcomputeops.h"
#include "chart/model/chartkey.h"
#include "graph/model/elements/chartpartlookup.h"
#include "graph/editor/graphcharts.h"
#include "graph/editor/graphtableops.h"
#include "graph/editor/graphwindow.h"
#include "graph/editor/viewgeometry.h"
#include "table/formulaeval.h"
#include "table/tabledocument.h"

namespace {

int16_t checkColumnsForComputation(Chart* chart, ColumnTypeCounts* counts) {
    return checkChartColumnsToCompute(chart, counts);
}

// One data set of a store held against the chart kind's limits; the check
// reports its own message.
int16_t checkOneDataSet(Chart* chart, ChartDataStore* store, int16_t dataSet) {
    ColumnRoleLimits limits{};
    getColumnRoleLimits(chart, &limits);
    // Both counts start from zero on each call, so the columns of data sets checked earlier are
    // not carried into this one.
    ColumnTypeCounts totals{};
    ColumnTypeCounts counts{};
    int32_t firstGood = -1;
    int16_t result = 1;
    // Only the check's return value counts, turned into 1 or 0; firstGood and result are there
    // because the call takes them, and are dropped.
    return checkDataSetColumns(chart, store, &totals, &counts, dataSet, &limits, 1, &firstGood, &result) ? 1 : 0;
}

// What the kind allows for the columns of an added table: its most columns
// of each role and axis.
void roleAllowanceOf(const Chart* chart, KindRoleAllowance* allowed) {
    ColumnRoleLimits limits{};
    // The list that follows is matched to the fields of KindRoleAllowance by position, not by
    // name: a field added or moved there must be added or moved here too, or limits land in the
    // wrong role.
    getColumnRoleLimits(chart, &limits);
    *allowed = {limits.maxY,        limits.maxY2,        limits.maxYTotal,   limits.maxX,        limits.maxX2,
                limits.maxXTotal,   limits.maxDevLeft,   limits.maxDevRight, limits.maxDevTotal, limits.maxDevPairs,
                limits.maxXDevLeft, limits.maxXDevRight, limits.maxXDevTotal};
}

int16_t makeDiagramInWindow(QplWindow* window, Chart* chart, ColumnTypeCounts* counts) {
    return makeDiagram(window, chart, counts);
}

void* openResultTable() { return openGraphTable(); }

// The cast from void* is unchecked, so the pointer has to be a TableDocument. Null is accepted and
// does nothing; otherwise the window is sized to the document's own line and column counts.
void showResultTable(void* table) {
    auto* doc = static_cast<TableDocument*>(table);
    if (doc) resizeTableWindow(doc, doc->lineCount, doc->columnCount);
}

// The chart-part elements of a chart, found by the chart's key.
int32_t removeChartPartsOf(GraphDocument* document, Chart* chart) {
    return chart ? removeChartParts(document, chartKey(chart)) : 0;
}
int16_t outerGroupOf(GraphDocument* document, Chart* chart) {
    return chart ? chartOuterGroupNumber(document, chartKey(chart)) : 0;
}
// Without a chart the bounds are zeroed, so a caller that tests width and height, as
// removeChartFromPage does, sees an empty area.
void chartBoundsOf(GraphDocument* document, Chart* chart, Rect* bounds) {
    if (chart) {
        unionChartPartBounds(document, chartKey(chart), bounds);
    } else if (bounds) {
        *bounds = Rect{0, 0, 0, 0};
    }
}
GraphElement* chartPartOf(GraphDocument* document, const Chart* chart, int16_t id) {
    // A chart that has no key yet has no parts either.
    return chart && chart->headerValue > 0 ? findChartPart(document, chart->headerValue, id) : nullptr;
}

// Designated initializers have to stand in the order in which ChartComputeOps declares its
// members, and a member left out without a default of its own becomes null. The table has static
// storage, so the pointers handed out below stay valid while the program runs.
constexpr ChartComputeOps kProgramChartCompute{
    .checkColumns = checkColumnsForComputation,
    .checkDataSet = checkOneDataSet,
    .getRoleAllowance = roleAllowanceOf,
    .beginOutput = beginChartOutput,
    .endOutput = endChartOutput,
    .makeDiagram = makeDiagramInWindow,
    .reseedFormulaRandom = reseedFormulaRandom,
    .openResultTable = openResultTable,
    .showResultTable = showResultTable,
    .documentOf = graphDocumentOf,
    .invalidateArea = invalidateDocRect,
    .buildChartElements = insertChartOutput,
    .showStatisticsWindow = showStatisticsText,
    .removeChartElements = removeChartPartsOf,
    .getEnclosingGroup = outerGroupOf,
    .getChartBounds = chartBoundsOf,
    .findChartPartElement = chartPartOf,
    .listCurveCommands = listCurveCommands,
};

} // namespace

const ChartComputeOps* programChartComputeOps() { return &kProgramChartCompute; }

void installChartCompute() {
    setChartComputeOps(&kProgramChartCompute);
    setChartTextOps(programChartTextOps());
}

void removeChartFromPage(GraphDocument* document, Chart* chart) {
    if (!document || !chart) return;
    // The bounds are taken before the removal because they are looked up from the chart's parts in
    // the document, which the next step takes out. The repaint comes last, so it covers the old
    // area with the parts already gone; an empty area, as for a chart without parts on the page,
    // is not repainted.
    Rect former{};
    chartBoundsOf(document, chart, &former);
    chart->currentElement = removeChartPartsOf(document, chart);
    if (former.w > 0 && former.h > 0) invalidateDocRect(document, former);
}
