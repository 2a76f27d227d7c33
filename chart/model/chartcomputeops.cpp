// The chart model's calls to the modules above it, with the defaults of
// empty slots.
#include "chart/model/chartcomputeops.h"

#include "chart/model/chart.h"
#include "chart/model/chartdatafile.h"
#include "chart/model/columntypecounts.h"
#include "framework/base/memory.h"
#include "graph/model/recordlist.h"

namespace {

// Global: the table the chart modules install at start-up (a test's
// recorder in the test programs).
const ChartComputeOps* installed = nullptr;

} // namespace

// Only the pointer is stored, so the table must outlive its use by the wrappers here.
void setChartComputeOps(const ChartComputeOps* ops) { installed = ops; }
const ChartComputeOps* getChartComputeOps() { return installed; }

// When the slot is empty the counts are not touched, so the caller has to pass them already
// cleared.
int16_t checkChartColumnsFor(Chart* chart, ColumnTypeCounts* counts) {
    if (installed && installed->checkColumns) return installed->checkColumns(chart, counts);
    return 1;
}

int16_t showChartStatisticsWindow(Chart* chart) {
    if (installed && installed->showStatisticsWindow) return installed->showStatisticsWindow(chart);
    return 1;
}

int16_t checkDataSetColumnsFor(Chart* chart, ChartDataStore* store, int16_t dataSet) {
    if (installed && installed->checkDataSet) return installed->checkDataSet(chart, store, dataSet);
    return 1;
}

void getKindRoleAllowance(const Chart* chart, KindRoleAllowance* allowed) {
    // The record is cleared before the slot runs, so a role that the slot does not set stays at 0,
    // which forbids it.
    if (installed && installed->getRoleAllowance) {
        *allowed = {};
        installed->getRoleAllowance(chart, allowed);
        return;
    }
    // A large number stands for no limit. The list below names each field by position, so a field
    // added to the record without a value here would become 0 and forbid its role.
    constexpr int32_t kAny = 32000;
    *allowed = {kAny, kAny, kAny, kAny, kAny, kAny, kAny, kAny, kAny, kAny, kAny, kAny, kAny};
}

int beginComputationOutput(Chart* chart) {
    if (installed && installed->beginOutput) return installed->beginOutput(chart);
    // The output of an earlier computation is released before a new list is made, so repeated
    // beginnings do not pile up lists. If the new list cannot be made, primitives is null and the
    // result is 0.
    freeRecordList(chart->primitives);
    chart->primitives = newRecordList();
    return chart->primitives ? 1 : 0;
}

void endComputationOutput(Chart* chart) {
    if (installed && installed->endOutput) {
        installed->endOutput(chart);
        return;
    }
    // Both pointers are set to null after release, so a later beginning does not free the same
    // blocks again. The registry counters are not reset here; endComputation does that.
    freeRecordList(chart->primitives);
    chart->primitives = nullptr;
    freeMem(chart->registry);
    chart->registry = nullptr;
}

// Unlike the column checks, which pass by default, the default here is failure, since no output
// has been computed.
int16_t computeDiagram(QplWindow* window, Chart* chart, ColumnTypeCounts* counts) {
    if (installed && installed->makeDiagram) return installed->makeDiagram(window, chart, counts);
    return 0;
}

void reseedChartRandom() {
    if (installed && installed->reseedFormulaRandom) installed->reseedFormulaRandom();
}

void* openChartResultTable() {
    if (installed && installed->openResultTable) return installed->openResultTable();
    return nullptr;
}

void showChartResultTable(void* table) {
    if (installed && installed->showResultTable) installed->showResultTable(table);
}

// With no table each window has no document, so runChartCommand returns 0 before it collects
// anything.
GraphDocument* chartDocumentOf(const QplWindow* window) {
    if (installed && installed->documentOf) return installed->documentOf(window);
    return nullptr;
}

void invalidateChartArea(GraphDocument* document, const Rect& area) {
    if (installed && installed->invalidateArea) installed->invalidateArea(document, area);
}

// The default 1 reports success although no elements are made, so a caller cannot tell the two
// apart by the result.
int16_t buildChartElements(QplWindow* window, Chart* chart, int32_t position, int16_t groupNumber) {
    if (installed && installed->buildChartElements)
        return installed->buildChartElements(window, chart, position, groupNumber);
    return 1;
}

int32_t removeChartElements(GraphDocument* document, Chart* chart) {
    if (installed && installed->removeChartElements) return installed->removeChartElements(document, chart);
    return 0;
}

int16_t getEnclosingGroup(GraphDocument* document, Chart* chart) {
    if (installed && installed->getEnclosingGroup) return installed->getEnclosingGroup(document, chart);
    return 0;
}

void getChartBounds(GraphDocument* document, Chart* chart, Rect* bounds) {
    *bounds = Rect{0, 0, 0, 0};
    // The slot receives a rectangle that is already empty, so one that finds nothing may leave it
    // alone; runOnCharts then sees no extent and draws no outline.
    if (installed && installed->getChartBounds) installed->getChartBounds(document, chart, bounds);
}

GraphElement* findChartPartElement(GraphDocument* document, const Chart* chart, int16_t id) {
    if (installed && installed->findChartPartElement) return installed->findChartPartElement(document, chart, id);
    return nullptr;
}

void listCurveCommandsOf(Chart* chart, int16_t elementId, DynArray* list) {
    // The list is only appended to; with an empty slot it keeps whatever the caller had in it.
    if (installed && installed->listCurveCommands) installed->listCurveCommands(chart, elementId, list);
}
