// The chart-part operations the program installs into the graph editor.
#include "chart/3d/chartpartfill.h"

#include <cstring>

#include "chart/dialogs/partattributes.h"
#include "chart/layout/linkedfile.h"
#include "chart/model/chart.h"
#include "chart/model/chartclones.h"
#include "chart/model/chartcollect.h"
#include "chart/model/chartcomputeops.h"
#include "chart/model/chartkindname.h"
#include "chart/model/chartrescale.h"
#include "chart/model/loadedcharts.h"
#include "framework/base/ownedstring.h"
#include "graph/editor/chartpartops.h"
#include "graph/editor/selection.h"
#include "graph/model/elements/chartpartlookup.h"
#include "graph/model/graphdocument.h"

namespace {

// The functions up to the table adapt chart calls to the signatures of ChartPartOps; where a plain
// function already fits its slot, the table names it directly.
int16_t markedCharts(GraphDocument* d, DynArray* charts) { return collectMarkedCharts(d, charts, 0); }

// Stops at the first chart that is refused and returns 0; the charts selected before it stay
// selected. A null or empty list selects nothing and still counts as success.
int16_t selectListedCharts(GraphDocument* d, const DynArray* charts) {
    for (int32_t i = 0; charts && i < charts->count; ++i)
        if (!selectChartParts(d, static_cast<Chart*>(getArrayPtr(charts, i)), 0)) return 0;
    return 1;
}

// The plan leaves here as an untyped pointer, and applyRescale and freeRescale cast it back to
// ChartRescale. Only a pointer obtained from this slot may be passed to those two.
void* planRescale(GraphDocument* d, const Rect& from, const Rect& to, int16_t mode) {
    return planChartPartRescale(d, from, to, mode);
}

void applyRescale(GraphDocument* d, void* plan) {
    // Without a document there is no view to apply the plan to, so the plan is left as it is.
    if (d) applyChartPartRescale(d->viewWindow, static_cast<ChartRescale*>(plan));
}

void freeRescale(void* plan) { freeChartPartRescale(static_cast<ChartRescale*>(plan)); }

void bindCharts(GraphDocument* d, int16_t askOld) { bindLoadedCharts(d, askOld); }

int16_t kindOf(const Chart* chart) { return chart ? chart->kind : 0; }

// A null chart and a chart without a name both give an empty text, so the result is never null.
// Otherwise it points at the chart's own string, not at a copy.
const char* nameOf(const Chart* chart) { return chart && chart->chartName ? chart->chartName : ""; }

int16_t rename(Chart* chart, const char* name) { return chart ? setString(&chart->chartName, name) : 0; }

int16_t linkCount(const Chart* chart) { return chart ? static_cast<int16_t>(chart->dataStore.linkCount) : 0; }

int16_t linkAt(const Chart* chart, int16_t index, ChartDataLinkInfo* out) {
    // Indexes count from 0: with three links, 0 to 2 are answered and 3 is refused. On a refusal
    // the caller's record is not written.
    if (!chart || index < 0 || index >= chart->dataStore.linkCount || !chart->dataStore.links) return 0;
    const DataLink& link = chart->dataStore.links[index];
    *out = ChartDataLinkInfo{link.fileName, link.firstLine, link.lastLine};
    return 1;
}

uint16_t linkFlagsOf(const Chart* chart) { return chart ? chart->creationOptions : 0; }

// The chart's two option bytes: the low half of the legend box's flag word,
// which carries the chart option bits in the chart file.
int16_t giveCurvesMarker(GraphDocument* d, int32_t size, int32_t symbol, const LineStyleEntry& line,
                         const FillStyleEntry& fill) {
    // The symbol number arrives as 32 bits but the marker keeps 16, so it has to fit an int16_t.
    return applyMarkerToSelectedCurves(d, CurveMarker{size, static_cast<int16_t>(symbol), line, fill});
}

uint16_t optionBytesOf(const Chart* chart) {
    // The word is made unsigned before masking, so a set sign bit does no harm: 0x00120034 gives
    // 0x0034, and -1 gives 0xFFFF.
    return chart ? static_cast<uint16_t>(static_cast<uint32_t>(chart->valueBoxes[0].value1) & 0xFFFF) : 0;
}

// The table has static lifetime, so the pointer handed to the editor stays valid for the whole
// run.
constexpr ChartPartOps kProgramChartParts{
    .collectMarkedCharts = markedCharts,
    .areChartsFullySelected = areChartPartsAllSelected,
    .selectChartParts = selectListedCharts,
    .countFlaggedCurves = countFlaggedChartCurves,
    .planChartRescale = planRescale,
    .applyChartRescale = applyRescale,
    .freeChartRescale = freeRescale,
    .cloneCharts = cloneChartsInto,
    .attachLoadedCharts = bindCharts,
    .releaseCharts = releaseDocumentCharts,
    .getChartKind = kindOf,
    .getChartOptionBytes = optionBytesOf,
    .applyCurveMarkers = giveCurvesMarker,
    .selectCurvesByMarker = selectCurvesWithMarker,
    .getChartName = nameOf,
    .getShownChartName = getShownChartName,
    .setChartName = rename,
    .countDataLinks = linkCount,
    .getDataLink = linkAt,
    .getChartLinkFlags = linkFlagsOf,
    .locateLinkedFile = locateLinkedFile,
};

} // namespace

const ChartPartOps* programChartPartOps() { return &kProgramChartParts; }

void installChartPartOps() { setChartPartOps(&kProgramChartParts); }

int16_t selectChartPart(QplWindow* view, Chart* chart, int16_t partId) {
    GraphDocument* d = chartDocumentOf(view);
    // Parts are looked up by the chart's key in headerValue, and only keys from 1 upward count; a
    // chart without such a key is refused before the search.
    if (!d || !chart || chart->headerValue < 1) return 0;
    GraphElement* part = findChartPart(d, chart->headerValue, partId);
    if (!part) return 0;
    selectElement(d, part, 1);
    return 1;
}
