// What the chart-part class of the graph model asks of the chart modules
// and the graph editor: each slot finds the part's chart among the
// document's charts by its identity key.
#include "chart/3d/chartpartclassfill.h"

#include "chart/dialogs/axisformat.h"
#include "chart/dialogs/linksdialog.h"
#include "chart/dialogs/partattributes.h"
#include "chart/dialogs/partsymbols.h"
#include "chart/layout/legendlayout.h"
#include "chart/model/chart.h"
#include "chart/model/chartdatafile.h"
#include "chart/model/chartdialogops.h"
#include "chart/model/chartpartcommands.h"
#include "chart/model/chartpartmove.h"
#include "chart/model/chartrecalc.h"
#include "framework/base/dynarray.h"
#include "framework/base/memory.h"
#include "framework/windows/crossthread.h"
#include "framework/windows/window.h"
#include "graph/editor/chartpartmenu.h"
#include "graph/editor/graphwindow.h"
#include "graph/editor/hittest.h"
#include "graph/model/elements/attributeset.h"
#include "graph/model/elements/chartpartclassops.h"
#include "graph/model/elements/chartpartelement.h"
#include "graph/model/graphdocument.h"

namespace {

// The window message that recalculates a list of charts later.
constexpr int32_t kRecalculateList = 283;
// The template curve's flag that keeps kind 0x8000 from taking data files.
constexpr uint32_t kTemplateFlag = 0x10;

Chart* chartByKey(GraphDocument* d, int32_t key) {
    if (!d || key <= 0) return nullptr;
    for (int32_t i = 0; i < d->charts.count; ++i) {
        auto* chart = static_cast<Chart*>(getArrayPtr(&d->charts, i));
        if (chart && chart->headerValue == key) return chart;
    }
    return nullptr;
}

int32_t runChartPartClassFillCommand(GraphDocument* d, GraphElement* part, int32_t command) {
    return chartOfPart(d, part) ? handleChartPartCommand(d, part, command) : 0;
}

int16_t kindFlagsOfChartPartClassFill(GraphDocument* d, int32_t key, uint32_t* kindFlags, int16_t* templateFlag) {
    Chart* chart = chartByKey(d, key);
    if (!chart) return 0;
    *kindFlags = chart->kindFlags;
    *templateFlag = (chart->templateCurve.options & kTemplateFlag) ? 1 : 0;
    return 1;
}

int16_t addDataFile(GraphDocument* d, int32_t key, const char* path, int16_t quadrant) {
    Chart* chart = chartByKey(d, key);
    return chart ? addDataFileToChart(d->frameWindow, chart, path, quadrant) : 0;
}

int16_t editLinks(GraphDocument* d, int32_t key) {
    Chart* chart = chartByKey(d, key);
    return chart ? linksDialog(d->frameWindow, chart) : 0;
}

// The legend and the result box open the chart's lettering dialog.
int16_t editLettering(GraphDocument* d, int32_t key) {
    const ChartDialogOps* dialogs = getChartDialogOps();
    Chart* chart = chartByKey(d, key);
    if (!dialogs || !dialogs->editChartLettering || !chart) return 0;
    return dialogs->editChartLettering(d->frameWindow, chart);
}

int16_t editPanel(GraphDocument* d, GraphElement* e, int32_t kindBit) {
    const ChartDialogOps* dialogs = getChartDialogOps();
    Chart* chart = chartOfPart(d, e);
    const ChartPartElement* part = asChartPart(e);
    if (!dialogs || !dialogs->editChartElement || !chart || !part) return 0;
    return dialogs->editChartElement(d->frameWindow, chart, part->partId, part->partKind, kindBit);
}

void movePart(GraphDocument* d, int32_t key, int16_t partId, int32_t dx, int32_t dy) {
    if (Chart* chart = chartByKey(d, key)) moveChartPart(chart, partId, dx, dy);
}

void updateChart(GraphDocument* d, int32_t key) {
    Chart* chart = chartByKey(d, key);
    if (chart) updateCharts(d->frameWindow, chart, nullptr, nullptr, 1);
}

// The list travels with the message; the view frees it.
int16_t postUpdate(GraphDocument* d, int32_t key) {
    Chart* chart = chartByKey(d, key);
    if (!chart || !d->viewWindow) return 1;
    auto* list = static_cast<DynArray*>(allocMem(sizeof(DynArray)));
    if (!list) return 0;
    initArray(list, sizeof(Chart*));
    if (!appendArrayItem(list, &chart)) {
        freeArray(list);
        freeMem(list);
        return 0;
    }
    postWindowMessage(d->viewWindow, kRecalculateList, reinterpret_cast<intptr_t>(list), 0);
    return 1;
}

void setElementParts(GraphDocument* d, int32_t key, int16_t bits, int16_t on) {
    Chart* chart = chartByKey(d, key);
    if (!chart) return;
    chart->groupSwitches = static_cast<int16_t>(on ? (chart->groupSwitches | bits) : (chart->groupSwitches & ~bits));
}

void freeChartPartClassFillChart(GraphDocument* d, int32_t key) {
    if (Chart* chart = chartByKey(d, key))
        freeChartParts(d->frameWindow, chart, chartparts::unplaced | chartparts::fromDocument);
}

int32_t identityOf(const Chart* chart) { return chart->headerValue; }

GraphElement* hitTopLevel(GraphDocument* d, int32_t x, int32_t y) { return hitTestTopLevel(d, x, y, 1); }

// The chart with the key in any graph window: a picked-up axis may go to a
// chart of another window.
Chart* chartInAnyWindow(int32_t key) {
    for (int16_t i = 0; QplWindow* w = getWindowAt(i); ++i)
        if (Chart* chart = chartByKey(graphDocumentOf(w), key)) return chart;
    return nullptr;
}

void* copyAxisStyle(int32_t key, int16_t partId) { return copyAxisForPart(chartInAnyWindow(key), partId); }

void destroyAxisCopy(void* copy) { destroyAxisRecord(static_cast<AxisFormatCopy*>(copy)); }

// The first fill and line kind bit the part carries.
int32_t fillKindOf(int32_t flags) {
    return (flags & partattr::fill2) && !(flags & partattr::fill1) ? partattr::fill2 : partattr::fill1;
}
int32_t lineKindOf(int32_t flags) {
    for (int32_t bit : {partattr::line1, partattr::line2, partattr::line3})
        if (flags & bit) return bit;
    return partattr::line1;
}

// One kind of the pipette's set: the axis copy, or the marker, fill, line
// or text style through the direct setters (each its own undo step).
int16_t applyStyle(GraphDocument* d, GraphElement* e, const AttributeSet* set, int32_t kind) {
    const ChartPartElement* part = asChartPart(e);
    Chart* chart = chartOfPart(d, e);
    if (!set || !part || !chart) return 0;
    QplWindow* w = d->frameWindow;
    switch (kind) {
        case attributekind::axis:
            if (!set->axisCopy) return 0;
            return pasteAxisFormat(w, chart, part->partId, static_cast<const AxisFormatCopy*>(set->axisCopy));
        case attributekind::marker:
            return setCurveMarkerDirect(w, chart, part->partId, part->partKind,
                                        CurveMarker{set->marker.size, static_cast<int16_t>(set->marker.symbol),
                                                    set->shape.line, set->shape.fill});
        case attributekind::fill:
            return setPartFillDirect(w, chart, part->partId, part->partKind, fillKindOf(part->partFlags),
                                     set->shape.fill);
        case attributekind::line:
            return setPartLineDirect(w, chart, part->partId, part->partKind, lineKindOf(part->partFlags),
                                     set->shape.line);
        case attributekind::text:
            return setPartTextStyleDirect(w, chart, part->partId, part->partKind, set->text.colour, set->text.size,
                                          set->text.fontId);
        default: return 0;
    }
}

// A dropped graph or picture file becomes the picture of the curve or
// axis part under it.
int16_t setSymbol(GraphDocument* d, GraphElement* e, const char* path) {
    const ChartPartElement* part = asChartPart(e);
    Chart* chart = chartOfPart(d, e);
    if (!part || !chart) return 0;
    return setUserSymbolFromFile(d->frameWindow, chart, path, part->partId, part->partKind);
}

// Left empty until the chart dialogs offer them: texts taken over from the
// page (takePartText), the part flag and the title frames.
constexpr ChartPartClassOps kProgramChartPartClass{
    .runPartCommand = runChartPartClassFillCommand,
    .addPartMenuEntries = addChartPartMenuEntries,
    .setPartSymbol = setSymbol,
    .getChartKindFlags = kindFlagsOfChartPartClassFill,
    .addDataFile = addDataFile,
    .canTransformPart = canTransformLegendPart,
    .editLinks = editLinks,
    .editLettering = editLettering,
    .editPart = editPanel,
    .copyAxisStyle = copyAxisStyle,
    .destroyAxisCopy = destroyAxisCopy,
    .applyPartStyle = applyStyle,
    .moveChartPart = movePart,
    .updateChart = updateChart,
    .postChartUpdate = postUpdate,
    .setElementParts = setElementParts,
    .freeChart = freeChartPartClassFillChart,
    .findChart = chartByKey,
    .getChartIdentity = identityOf,
    .hitTopLevel = hitTopLevel,
    .showPartMenu = showChartPartMenu,
};

} // namespace

const ChartPartClassOps* programChartPartClassOps() { return &kProgramChartPartClass; }

void installChartPartClass() { setChartPartClassOps(&kProgramChartPartClass); }
