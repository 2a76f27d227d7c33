// Undo steps that save curves, and the settings change.
#include "chart/dialogs/curvechange.h"

#include <cstring>
#include <vector>

#include "chart/layout/curvecommands.h"
#include "chart/model/chart.h"
#include "chart/model/chartcopy.h"
#include "chart/model/chartpartids.h"
#include "chart/model/chartrecalc.h"
#include "chart/model/chartrecordcompare.h"
#include "framework/base/memory.h"
#include "graph/editor/graphwindow.h"
#include "graph/model/graphdocument.h"
#include "graph/model/graphundo.h"
#include "resources/stringids.h"

namespace {

constexpr int32_t kCurveStepSize = static_cast<int32_t>(sizeof(CurveChange));

bool undoOn(QplWindow* window) {
    const GraphDocument* d = graphDocumentOf(window);
    return d && d->undoEnabled;
}

template <typename T>
void swapCurveChangeBytes(T* a, T* b) {
    unsigned char buffer[sizeof(T)];
    std::memcpy(buffer, a, sizeof(T));
    std::memcpy(static_cast<void*>(a), b, sizeof(T));
    std::memcpy(static_cast<void*>(b), buffer, sizeof(T));
}

// The whole curve set of a chart: the template, the count and all 33 slots.
void freeAllCurves(CurveSet* set) {
    if (!set) return;
    freeCurveParts(&set->templateCurve, 0);
    for (ChartCurve& curve : set->slots) freeCurveParts(&curve, 0);
    freeMem(set);
}

CurveSet* copyAllCurves(const Chart* chart, int32_t* counter) {
    auto* set = static_cast<CurveSet*>(allocMem(sizeof(CurveSet)));
    if (!set) return nullptr;
    std::memset(static_cast<void*>(set), 0, sizeof(CurveSet));
    *counter += static_cast<int32_t>(sizeof(CurveSet));
    set->curveCount = chart->curveCount;
    bool ok = copyCurve(&set->templateCurve, &chart->templateCurve, counter, 0) != nullptr;
    for (int n = 0; ok && n < kChartSlotCount; ++n) ok = copyCurve(&set->slots[n], &chart->slots[n], counter, 0);
    if (ok) return set;
    freeAllCurves(set);
    return nullptr;
}

void* copyCurves(const CurveChange* change, int32_t* counter) {
    if (change->wholeSet) return copyAllCurves(change->chart, counter);
    return copyCurve(nullptr, change->target, counter, 1);
}

void freeCurves(const CurveChange* change, void* copy) {
    if (change->wholeSet)
        freeAllCurves(static_cast<CurveSet*>(copy));
    else if (copy)
        freeCurveParts(static_cast<ChartCurve*>(copy), 1);
}

// Exchanges the saved curves with the chart's: allocates nothing.
void exchangeCurves(CurveChange* change, void* copy) {
    if (!change->wholeSet) {
        swapCurveChangeBytes(change->target, static_cast<ChartCurve*>(copy));
        return;
    }
    auto* set = static_cast<CurveSet*>(copy);
    Chart* chart = change->chart;
    swapCurveChangeBytes(&chart->templateCurve, &set->templateCurve);
    for (int n = 0; n < kChartSlotCount; ++n) swapCurveChangeBytes(&chart->slots[n], &set->slots[n]);
    std::swap(chart->curveCount, set->curveCount);
}

// Whether the edited curves differ from the chart's as a graph file keeps
// them: the change is put in and taken out again to compare.
bool changesCurves(CurveChange* change) {
    const std::vector<char> before = copyChartRecord(change->chart);
    exchangeCurves(change, change->copy);
    const bool same = matchesChartRecord(before, change->chart);
    exchangeCurves(change, change->copy);
    return !same;
}

// The undone or redone state is drawn with the parameters it holds: no
// spectrum's or periodogram's dialog is asked again.
void recalculateUndone(QplWindow* view, Chart* chart, int16_t mode) {
    if (mode == 1 || mode == 2) updateCharts(view, chart, nullptr, nullptr, kRecomputeKeepingParameters);
}

// Applies a saved step (mode 1 undo, 2 redo) or releases it (-1). An undo
// leaves the step its saved state and pushes the redo step with the state
// it replaced; `exchangeValues` and `storeValues` do the same for the values
// of a settings change (null for a curve change).
struct StepKind {
    int32_t (*sizeOf)(const void* step);
    CurveChange* (*curvesOf)(void* step);
    bool hasCurves;
    void (*exchangeValues)(void* step);
    bool (*storeValues)(void* step);
    void (*releaseValues)(void* step);
    GraphUndoHandler handler;
    StringId (*menuTextOf)(void* step);
};

// Exchanges the step's saved state with the chart's. Forward (a commit, a
// redo) takes the curves first and then the values; backward (an undo)
// the values first, so that a value saved beside the curves that lives in
// a saved curve as well (a field of the template) comes back as it was.
void exchangeStep(void* step, const StepKind& kind, bool forward) {
    CurveChange* curves = kind.curvesOf(step);
    if (!forward && kind.exchangeValues) kind.exchangeValues(step);
    if (kind.hasCurves) exchangeCurves(curves, curves->copy);
    if (forward && kind.exchangeValues) kind.exchangeValues(step);
}

int16_t runStep(QplWindow* view, void* step, int16_t type, const StepKind& kind) {
    GraphDocument* d = graphDocumentOf(view);
    CurveChange* curves = kind.curvesOf(step);
    const int32_t size = kind.sizeOf(step);
    if (type == -1) {
        if (d) releaseUndoSize(d, curves->byteSize + size);
        if (kind.hasCurves) freeCurves(curves, curves->copy);
        if (kind.releaseValues) kind.releaseValues(step);
        freeMem(step);
        return 1;
    }
    if (!d) return 0;
    void* redo = nullptr;
    if (type == 1) {
        redo = allocMem(size);
        if (!redo) {
            abandonUndo(d, 0);
            return 0;
        }
    }
    exchangeStep(step, kind, type != 1);
    if (type == 1) {
        // The redo step takes the state just replaced; this step makes a
        // fresh copy of the state it restored, so that it can be undone
        // again after a redo.
        std::memcpy(redo, step, static_cast<size_t>(size));
        int32_t bytes = 0;
        void* fresh = kind.hasCurves ? copyCurves(curves, &bytes) : nullptr;
        bool ok = !kind.hasCurves || fresh;
        if (ok && kind.storeValues && !kind.storeValues(step)) ok = false;
        if (!ok) {
            freeCurves(curves, fresh);
            exchangeStep(step, kind, true);
            freeMem(redo);
            abandonUndo(d, 0);
            return 0;
        }
        const int32_t redoBytes = curves->byteSize;
        if (kind.hasCurves) {
            curves->copy = fresh;
            curves->byteSize = bytes;
            // The undo total counted the step's former copy.
            addUndoSize(d, bytes - redoBytes);
        }
        kind.curvesOf(redo)->byteSize = redoBytes;
    }
    recalculateUndone(view, curves->chart, type);
    if (type != 1) return 1;
    if (!pushUndoRecord(d, redo, kind.handler, 1, kind.menuTextOf(redo))) {
        freeCurves(curves, kind.curvesOf(redo)->copy);
        if (kind.releaseValues) kind.releaseValues(redo);
        freeMem(redo);
        abandonUndo(d, 0);
        return 0;
    }
    addUndoSize(d, kind.curvesOf(redo)->byteSize + size);
    return 1;
}

int16_t undoCurveStep(QplWindow* view, void* data, int16_t type);
int16_t undoSettingsStep(QplWindow* view, void* data, int16_t type);

SettingsChange* settingsOf(void* step) { return static_cast<SettingsChange*>(step); }
StringId settingsMenuText(const SettingsChange* s) {
    return s->menuText ? s->menuText : StringId{ids::grapheditor::undoCurveSettings};
}

constexpr StepKind kCurveStep{
    .sizeOf = [](const void*) { return kCurveStepSize; },
    .curvesOf = [](void* step) { return static_cast<CurveChange*>(step); },
    .hasCurves = true,
    .exchangeValues = nullptr,
    .storeValues = nullptr,
    .releaseValues = nullptr,
    .handler = undoCurveStep,
    .menuTextOf = [](void*) { return StringId{ids::grapheditor::undoCurveSettings}; },
};

int16_t undoCurveStep(QplWindow* view, void* data, int16_t type) { return runStep(view, data, type, kCurveStep); }

void exchangeSettings(void* step) {
    SettingsChange* s = settingsOf(step);
    if (s->exchange) s->exchange(s, s->curves.chart, 1);
}
bool storeSettings(void* step) {
    SettingsChange* s = settingsOf(step);
    return !s->exchange || s->exchange(s, s->curves.chart, 0);
}
void releaseSettings(void* step) {
    SettingsChange* s = settingsOf(step);
    if (s->release) s->release(s);
}

int16_t undoSettingsStep(QplWindow* view, void* data, int16_t type) {
    const StepKind kind{
        .sizeOf = [](const void* step) { return static_cast<const SettingsChange*>(step)->recordSize; },
        .curvesOf = [](void* step) { return &settingsOf(step)->curves; },
        .hasCurves = settingsOf(data)->hasCurves != 0,
        .exchangeValues = exchangeSettings,
        .storeValues = storeSettings,
        .releaseValues = releaseSettings,
        .handler = undoSettingsStep,
        .menuTextOf = [](void* step) { return settingsMenuText(settingsOf(step)); },
    };
    return runStep(view, data, type, kind);
}

} // namespace

ChartCurve* workingCurve(CurveChange* change) {
    if (!change->copy) return change->target;
    if (change->wholeSet) return &static_cast<CurveSet*>(change->copy)->templateCurve;
    return static_cast<ChartCurve*>(change->copy);
}

ChartCurve* workingSlot(CurveChange* change, int32_t n) {
    if (!change->wholeSet || n < 0 || n >= kChartSlotCount) return nullptr;
    if (!change->copy) return &change->chart->slots[n];
    return &static_cast<CurveSet*>(change->copy)->slots[n];
}

int16_t beginCurveChange(QplWindow* window, CurveChange* change, Chart* chart, ChartCurve* target, int16_t wholeSet) {
    change->chart = chart;
    change->wholeSet = wholeSet ? 1 : 0;
    change->target = wholeSet ? &chart->templateCurve : target;
    change->copy = nullptr;
    change->byteSize = 0;
    if (!undoOn(window)) return 1;
    change->copy = copyCurves(change, &change->byteSize);
    if (change->copy) return 1;
    change->byteSize = 0;
    abandonUndo(graphDocumentOf(window), 0);
    return 0;
}

int16_t commitCurveChange(QplWindow* window, CurveChange* change, int16_t mode) {
    if (mode != 0) {
        dropCurveChange(change);
        return 1;
    }
    GraphDocument* d = graphDocumentOf(window);
    if (!change->copy) return 1;
    if (!d || !d->undoEnabled) {
        // Undo was switched off meanwhile: the edit still goes to the chart.
        exchangeCurves(change, change->copy);
        dropCurveChange(change);
        return 1;
    }
    // An OK that changed nothing leaves the chart and the undo list alone.
    if (!changesCurves(change)) {
        dropCurveChange(change);
        return 1;
    }
    auto* step = static_cast<CurveChange*>(allocMem(kCurveStepSize));
    if (!step) {
        dropCurveChange(change);
        abandonUndo(d, 0);
        return 0;
    }
    exchangeCurves(change, change->copy);
    *step = *change;
    change->copy = nullptr;
    if (!pushUndoRecord(d, step, undoCurveStep, 0, ids::grapheditor::undoCurveSettings)) {
        freeCurves(step, step->copy);
        freeMem(step);
        abandonUndo(d, 0);
        return 0;
    }
    addUndoSize(d, step->byteSize + kCurveStepSize);
    return 1;
}

void dropCurveChange(CurveChange* change) {
    freeCurves(change, change->copy);
    change->copy = nullptr;
    change->byteSize = 0;
}

int16_t beginSettingsChange(QplWindow* window, SettingsChange* change, Chart* chart, ChartCurve* target,
                            int16_t wholeSet) {
    change->hasCurves = (target || wholeSet) ? 1 : 0;
    if (change->hasCurves) return beginCurveChange(window, &change->curves, chart, target, wholeSet);
    change->curves = CurveChange{chart, nullptr, 0, nullptr, 0};
    return 1;
}

// The values and curves are put in (the curves first, as a commit does)
// and taken out again in the opposite order.
bool changesChartSettings(SettingsChange* change) {
    Chart* chart = change->curves.chart;
    const bool curves = change->hasCurves && change->curves.copy;
    const std::vector<char> before = copyChartRecord(chart);
    if (curves) exchangeCurves(&change->curves, change->curves.copy);
    if (change->exchange) change->exchange(change, chart, 1);
    const bool same = matchesChartRecord(before, chart);
    if (change->exchange) change->exchange(change, chart, 1);
    if (curves) exchangeCurves(&change->curves, change->curves.copy);
    return !same;
}

int16_t commitSettingsChange(QplWindow* window, SettingsChange* change, int16_t mode) {
    if (mode != 0) {
        dropSettingsChange(change);
        return 1;
    }
    GraphDocument* d = graphDocumentOf(window);
    Chart* chart = change->curves.chart;
    if (!d || !d->undoEnabled) {
        // The chart takes the values; the record keeps the former ones,
        // which go now.
        if (change->hasCurves && change->curves.copy) exchangeCurves(&change->curves, change->curves.copy);
        if (change->exchange) change->exchange(change, chart, 1);
        dropSettingsChange(change);
        return 1;
    }
    // An OK that changed nothing leaves the chart and the undo list alone.
    if (!changesChartSettings(change)) {
        dropSettingsChange(change);
        return 1;
    }
    // A change that cannot be recorded is refused: the chart stays as it
    // was, and so does the undo list, which still matches it.
    auto* step = static_cast<SettingsChange*>(allocMem(change->recordSize));
    if (!step) {
        dropSettingsChange(change);
        abandonUndo(d, 1);
        return 0;
    }
    if (change->hasCurves) exchangeCurves(&change->curves, change->curves.copy);
    if (change->exchange) change->exchange(change, chart, 1);
    // The step owns the former state from here on; the caller's record
    // owns nothing.
    std::memcpy(static_cast<void*>(step), change, static_cast<size_t>(change->recordSize));
    change->curves.copy = nullptr;
    change->release = nullptr;
    if (!pushUndoRecord(d, step, undoSettingsStep, 0, settingsMenuText(step))) {
        // Both exchanges swap: doing them again puts the former state back.
        if (step->hasCurves) exchangeCurves(&step->curves, step->curves.copy);
        if (step->exchange) step->exchange(step, chart, 1);
        if (step->hasCurves) freeCurves(&step->curves, step->curves.copy);
        if (step->release) step->release(step);
        freeMem(step);
        abandonUndo(d, 1);
        return 0;
    }
    addUndoSize(d, step->curves.byteSize + step->recordSize);
    return 1;
}

void dropSettingsChange(SettingsChange* change) {
    if (change->hasCurves) dropCurveChange(&change->curves);
    if (change->release) change->release(change);
    change->release = nullptr;
}

int16_t applyCurveStyleCommand(QplWindow* window, Chart* chart, int16_t curveId, int32_t commandId) {
    if (!chart) return 0;
    ChartCurve* target = getChartCurve(chart, curveId);
    if (!target) return 0;
    const bool all = target == &chart->templateCurve;
    CurveChange change{};
    if (!beginCurveChange(window, &change, chart, target, all ? 1 : 0)) return 0;
    applyCurveCommand(chart, workingCurve(&change), commandId);
    if (all)
        for (int n = 0; n < kChartSlotCount; ++n) applyCurveCommand(chart, workingSlot(&change, n), commandId);
    commitCurveChange(window, &change, 0);
    return 1;
}
