// The chart modules' table as the editor calls it, with the defaults of a
// document without charts.
#include "graph/editor/chartpartops.h"

namespace {

// Global: installed by the chart modules at start-up.
const ChartPartOps* chartOps = nullptr;

} // namespace

// Only the pointer is kept, so the table must outlive every call made through it. Null brings back
// the defaults.
void setChartPartOps(const ChartPartOps* ops) { chartOps = ops; }

// The default 1 with nothing appended reads as success without charts, so a caller need not tell a
// missing table from a document that has none.
int16_t collectMarkedCharts(GraphDocument* d, DynArray* charts) {
    return chartOps && chartOps->collectMarkedCharts ? chartOps->collectMarkedCharts(d, charts) : 1;
}
// With no chart modules there is no part that could be unselected, hence 1.
int16_t areChartsFullySelected(GraphDocument* d, const DynArray* charts) {
    return chartOps && chartOps->areChartsFullySelected ? chartOps->areChartsFullySelected(d, charts) : 1;
}
int16_t selectChartParts(GraphDocument* d, const DynArray* charts) {
    return chartOps && chartOps->selectChartParts ? chartOps->selectChartParts(d, charts) : 1;
}
int32_t countFlaggedCurves(GraphDocument* d) {
    return chartOps && chartOps->countFlaggedCurves ? chartOps->countFlaggedCurves(d) : 0;
}
// A null plan is a normal result; applyChartRescale and freeChartRescale both skip it, so callers
// can pass it on untested.
void* planChartRescale(GraphDocument* d, const Rect& from, const Rect& to, int16_t mode) {
    return chartOps && chartOps->planChartRescale ? chartOps->planChartRescale(d, from, to, mode) : nullptr;
}
// Applying also frees the plan, so a plan goes either here or to freeChartRescale, not to both.
void applyChartRescale(GraphDocument* d, void* plan) {
    if (plan && chartOps && chartOps->applyChartRescale) chartOps->applyChartRescale(d, plan);
}
// For a plan that is given up without being applied.
void freeChartRescale(void* plan) {
    if (plan && chartOps && chartOps->freeChartRescale) chartOps->freeChartRescale(plan);
}
// 0 is kept for running out of memory; without a table there is nothing to copy, which counts as
// success.
int16_t cloneCharts(GraphDocument* d, const DynArray* charts, DynArray* copies) {
    return chartOps && chartOps->cloneCharts ? chartOps->cloneCharts(d, charts, copies) : 1;
}
void attachLoadedCharts(GraphDocument* d, int16_t flag) {
    if (chartOps && chartOps->attachLoadedCharts) chartOps->attachLoadedCharts(d, flag);
}
void releaseCharts(GraphDocument* d, DynArray* charts) {
    if (chartOps && chartOps->releaseCharts) chartOps->releaseCharts(d, charts);
}
int16_t getChartKind(const Chart* chart) {
    return chartOps && chartOps->getChartKind ? chartOps->getChartKind(chart) : 0;
}
uint16_t getChartOptionBytes(const Chart* chart) {
    return chartOps && chartOps->getChartOptionBytes ? chartOps->getChartOptionBytes(chart) : 0;
}
int16_t applyCurveMarkers(GraphDocument* d, int32_t size, int32_t symbol, const LineStyleEntry& line,
                          const FillStyleEntry& fill) {
    return chartOps && chartOps->applyCurveMarkers ? chartOps->applyCurveMarkers(d, size, symbol, line, fill) : 0;
}
int32_t selectCurvesByMarker(GraphDocument* d, int32_t size, int32_t symbol) {
    return chartOps && chartOps->selectCurvesByMarker ? chartOps->selectCurvesByMarker(d, size, symbol) : 0;
}
// A missing slot and a null answer from the slot both end as an empty string, so callers can use
// the result without a null test.
const char* getChartName(const Chart* chart) {
    const char* name = chartOps && chartOps->getChartName ? chartOps->getChartName(chart) : nullptr;
    return name ? name : "";
}
// Only a missing slot falls back to the stored name. If the slot is there but answers null, the
// result is empty and the stored name is not tried.
const char* getChartNameAsShown(const Chart* chart) {
    if (!chartOps || !chartOps->getShownChartName) return getChartName(chart);
    const char* name = chartOps->getShownChartName(chart);
    return name ? name : "";
}
// The default is 0, not 1, because no name has been stored.
int16_t setChartName(Chart* chart, const char* name) {
    return chartOps && chartOps->setChartName ? chartOps->setChartName(chart, name) : 0;
}
int16_t countDataLinks(const Chart* chart) {
    return chartOps && chartOps->countDataLinks ? chartOps->countDataLinks(chart) : 0;
}
// `out` must not be null: it is set to no file and lines -1 before the slot is asked, so it holds
// defined values even when the answer is 0.
int16_t getDataLink(const Chart* chart, int16_t index, ChartDataLinkInfo* out) {
    *out = ChartDataLinkInfo{nullptr, -1, -1};
    return chartOps && chartOps->getDataLink ? chartOps->getDataLink(chart, index, out) : 0;
}
uint16_t getChartLinkFlags(const Chart* chart) {
    return chartOps && chartOps->getChartLinkFlags ? chartOps->getChartLinkFlags(chart) : 0;
}
int16_t locateChartLinkedFile(char* status, int32_t statusSize, char* path, const char* documentPath,
                              const char* storedPath) {
    if (chartOps && chartOps->locateLinkedFile)
        return chartOps->locateLinkedFile(status, statusSize, path, documentPath, storedPath);
    // The status is cleared only if it has room, but `path` is written regardless and needs at
    // least one byte.
    if (statusSize > 0) status[0] = 0;
    path[0] = 0;
    // 1 is the code for a file found where it was stored, here with an empty status and path.
    return 1;
}
