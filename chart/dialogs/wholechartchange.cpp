// Undo steps that save whole charts.
#include "chart/dialogs/wholechartchange.h"

#include <algorithm>
#include <cstring>

#include "chart/layout/scene3dwork.h"
#include "chart/model/chart.h"
#include "chart/model/chartcopy.h"
#include "chart/model/chartdialogops.h"
#include "chart/model/chartrecalc.h"
#include "framework/base/alert.h"
#include "framework/base/dynarray.h"
#include "framework/base/memory.h"
#include "graph/editor/graphwindow.h"
#include "graph/model/graphdocument.h"
#include "graph/model/graphundo.h"
#include "resources/stringids.h"

namespace {

// One step: the charts in the document and, entry by entry, the copy that
// holds their other state. An undo step and the redo step it pushes share
// the two lists through `shareRef`; the last of them frees the copies.
struct ChartStep {
    DynArray charts; // Chart*
    DynArray copies; // Chart*, owned
    int32_t byteSize;
    int32_t shareRef;
    int16_t kindChange; // 1: the kind of one chart
};

constexpr int32_t kWholeChartChangeStepSize = static_cast<int32_t>(sizeof(ChartStep));

Chart* chartAt(const DynArray* list, int32_t i) { return *static_cast<Chart**>(getArrayItem(list, i)); }

void freeCopies(ChartStep* step) {
    for (int32_t i = 0; i < step->copies.count; ++i) freeChart(chartAt(&step->copies, i), 1);
    freeArray(&step->copies);
    freeArray(&step->charts);
}

// What a step adds to the window's undo total.
int32_t accountedSize(const ChartStep* step) {
    return step->byteSize + (step->kindChange ? kWholeChartChangeStepSize : 0);
}

StringId menuTextOf(const ChartStep* step) {
    return step->kindChange ? ids::grapheditor::undoChartKind : ids::grapheditor::undoCharts;
}

// An undo brings back the charts as they were, parameters and all: the
// dialog of a spectrum or a periodogram is not asked again.
void recalculateWholeChartChange(QplWindow* window, const ChartStep* step) {
    if (step->charts.count > 0) updateCharts(window, nullptr, &step->charts, nullptr, kRecomputeKeepingParameters);
}

int16_t undoChartStep(QplWindow* view, void* data, int16_t type);

// Pushes `step` (copied into a heap record) as the first step of its
// copies (shared 0) or as the redo step of an undo (shared 1).
bool pushStep(GraphDocument* d, const ChartStep* step, int16_t shared) {
    auto* record = static_cast<ChartStep*>(allocMem(kWholeChartChangeStepSize));
    if (!record) return false;
    *record = *step;
    if (shared) {
        addSelectionRef(d, record->shareRef);
    } else {
        record->shareRef = newSelectionRef(d);
        if (record->shareRef < 0) {
            freeMem(record);
            return false;
        }
    }
    if (!pushUndoRecord(d, record, undoChartStep, shared, menuTextOf(record))) {
        if (shared)
            dropSelectionRef(d, record->shareRef);
        else
            freeSelectionRef(d, record->shareRef);
        freeMem(record);
        return false;
    }
    addUndoSize(d, accountedSize(record));
    return true;
}

int16_t undoChartStep(QplWindow* view, void* data, int16_t type) {
    auto* step = static_cast<ChartStep*>(data);
    GraphDocument* d = graphDocumentOf(view);
    if (type == -1) {
        if (d) {
            dropSelectionRef(d, step->shareRef);
            if (!isSelectionRefUsed(d, step->shareRef)) {
                freeSelectionRef(d, step->shareRef);
                freeCopies(step);
            }
            releaseUndoSize(d, accountedSize(step));
        }
        freeMem(step);
        return 1;
    }
    if (!d) return 0;
    for (int32_t i = 0; i < step->charts.count; ++i)
        exchangeChartContents(chartAt(&step->charts, i), chartAt(&step->copies, i));
    recalculateWholeChartChange(view, step);
    if (type != 1) return 1;
    if (!pushStep(d, step, 1)) {
        abandonUndo(d, 0);
        return 0;
    }
    return 1;
}

// The scene work of `from` (its 3-D scene's box, the frame of its turned
// views) copied beside `to`, the copy that keeps the chart's state: the
// state and the scene it was drawn from go back together. false when memory
// ran out.
bool copySceneWork(const Chart* from, Chart* to) {
    const SceneWork* work = findSceneWork(from);
    if (!work) return true;
    SceneWork* copy = getSceneWork(to);
    if (!copy) return false;
    *copy = *work;
    return true;
}

// The undo state of a diagram change between begin and commit.
ChartStep* stateOfWholeChartChange(DiagramChange* change) { return static_cast<ChartStep*>(change->undoState); }

void dropState(DiagramChange* change) {
    if (ChartStep* step = stateOfWholeChartChange(change)) {
        for (int32_t i = 0; i < step->copies.count; ++i) freeChart(chartAt(&step->copies, i), 1);
        freeArray(&step->copies);
        freeMem(step);
    }
    change->undoState = nullptr;
    freeArray(&change->charts);
}

void failChange(GraphDocument* d, DiagramChange* change) {
    dropState(change);
    if (d) abandonUndo(d, 0);
}

int16_t beginChange(QplWindow* window, DiagramChange* change, const DynArray* charts) {
    GraphDocument* d = graphDocumentOf(window);
    if (!copyArray(&change->charts, charts)) {
        initArray(&change->charts, sizeof(Chart*));
        alertMessage(ids::graph::outOfMemory);
        if (d) abandonUndo(d, 0);
        return 0;
    }
    if (!d || !d->undoEnabled) return 1;
    // Every copy is made here, before the caller changes anything: a lack of
    // memory fails the change with the charts as they were.
    auto* step = static_cast<ChartStep*>(allocMem(kWholeChartChangeStepSize));
    if (!step) {
        failChange(d, change);
        return 0;
    }
    *step = ChartStep{};
    initArray(&step->charts, sizeof(Chart*));
    initArrayStep(&step->copies, sizeof(Chart*), std::max<int32_t>(1, change->charts.count));
    step->byteSize = kWholeChartChangeStepSize;
    step->shareRef = -1;
    change->undoState = step;
    for (int32_t i = 0; i < change->charts.count; ++i) {
        Chart* copy = cloneChart(chartAt(&change->charts, i), &step->byteSize);
        if (!copy) {
            failChange(d, change);
            return 0;
        }
        if (!copySceneWork(chartAt(&change->charts, i), copy)) {
            freeChart(copy, 1);
            failChange(d, change);
            return 0;
        }
        if (!appendArrayItem(&step->copies, &copy)) {
            freeChart(copy, 1);
            failChange(d, change);
            return 0;
        }
    }
    step->byteSize += change->charts.count * static_cast<int32_t>(sizeof(Chart*));
    return 1;
}

int16_t commitChange(QplWindow* window, DiagramChange* change, int16_t mode) {
    GraphDocument* d = graphDocumentOf(window);
    if (mode == -1) {
        dropState(change);
        return 1;
    }
    if (change->charts.count == 0) {
        dropState(change);
        if (d) abandonUndo(d, 0);
        return 1;
    }
    ChartStep* step = stateOfWholeChartChange(change);
    updateCharts(window, nullptr, &change->charts, nullptr, 0);
    if (!step || !d || !d->undoEnabled) {
        dropState(change);
        return 1;
    }
    // The charts hold the edited state, the copies the state before: the
    // step's undo exchanges them.
    step->charts = change->charts;
    initArray(&change->charts, sizeof(Chart*));
    if (!pushStep(d, step, 0)) {
        freeCopies(step);
        freeMem(step);
        change->undoState = nullptr;
        abandonUndo(d, 0);
        return 0;
    }
    freeMem(step);
    change->undoState = nullptr;
    return 1;
}

void abandonChange(QplWindow*, DiagramChange* change) { dropState(change); }

// The kind change keeps its step in the transaction's dialog data.
ChartStep* kindStepOf(ChartTransaction* t) { return static_cast<ChartStep*>(t->dialogData); }

void dropKindStep(ChartTransaction* t) {
    ChartStep* step = kindStepOf(t);
    if (step) {
        freeArray(&step->charts);
        freeArray(&step->copies);
        freeMem(step);
    }
    t->dialogData = nullptr;
    if (t->working && t->working != t->chart) freeChart(t->working, 1);
    t->working = nullptr;
}

} // namespace

const DiagramChangeOps kUndoableDiagramChanges{
    .begin = beginChange,
    .commit = commitChange,
    .abandon = abandonChange,
};

void exchangeChartContents(Chart* live, Chart* saved) {
    if (live == saved) return;
    // Byte by byte through a small buffer: nothing to allocate, nothing to fail.
    auto* a = reinterpret_cast<unsigned char*>(live);
    auto* b = reinterpret_cast<unsigned char*>(saved);
    unsigned char buffer[512];
    for (size_t at = 0; at < sizeof(Chart); at += sizeof buffer) {
        const size_t n = std::min(sizeof buffer, sizeof(Chart) - at);
        std::memcpy(buffer, a + at, n);
        std::memcpy(a + at, b + at, n);
        std::memcpy(b + at, buffer, n);
    }
    // What belongs to the chart in the document goes back to it. The scene
    // work (workPointer2) goes with the state it was drawn from.
    std::swap(live->headerValue, saved->headerValue);
    std::swap(live->owner, saved->owner);
    std::swap(live->statisticsWindow, saved->statisticsWindow);
    std::swap(live->resultTable, saved->resultTable);
    for (int i = 0; i < kChartCurveObjectCount; ++i) std::swap(live->curveObjects[i], saved->curveObjects[i]);
    std::swap(live->layoutCache, saved->layoutCache);
    std::swap(live->primitives, saved->primitives);
    std::swap(live->workPointer, saved->workPointer);
    std::swap(live->registry, saved->registry);
    std::swap(live->registryCapacity, saved->registryCapacity);
    std::swap(live->registryCount, saved->registryCount);
    std::swap(live->pointCount, saved->pointCount);
    std::swap(live->pointCapacity, saved->pointCapacity);
    std::swap(live->points, saved->points);
    std::swap(live->userSymbols, saved->userSymbols);
    std::swap(live->wordList, saved->wordList);
    std::swap(live->legendWork, saved->legendWork);
}

int16_t beginKindChange(ChartTransaction* t) {
    GraphDocument* d = graphDocumentOf(t->window);
    t->dialogData = nullptr;
    t->working = t->chart;
    if (!d || !d->undoEnabled) return 1;
    t->working = nullptr;
    auto* step = static_cast<ChartStep*>(allocMem(kWholeChartChangeStepSize));
    if (!step) {
        abandonUndo(d, 0);
        return 0;
    }
    *step = ChartStep{};
    step->kindChange = 1;
    step->shareRef = -1;
    initArray(&step->charts, sizeof(Chart*));
    initArray(&step->copies, sizeof(Chart*));
    t->dialogData = step;
    // The lists get their one entry now, so that the commit needs no memory
    // for them.
    Chart* none = nullptr;
    if (!appendArrayItem(&step->charts, &t->chart) || !appendArrayItem(&step->copies, &none)) {
        dropKindStep(t);
        abandonUndo(d, 0);
        return 0;
    }
    t->working = cloneChart(t->chart, &step->byteSize);
    if (!t->working || !copySceneWork(t->chart, t->working)) {
        dropKindStep(t);
        abandonUndo(d, 0);
        return 0;
    }
    return 1;
}

int16_t commitKindChange(ChartTransaction* t, int16_t step) {
    ChartStep* state = kindStepOf(t);
    if (step == -1 || !t->working) {
        dropKindStep(t);
        return step == -1 ? 1 : 0;
    }
    GraphDocument* d = graphDocumentOf(t->window);
    if (!state || !d) {
        // Undo off: the kind was set on the chart itself.
        t->working = nullptr;
        return 1;
    }
    // The chart takes the new kind; the working copy keeps the former state.
    exchangeChartContents(t->chart, t->working);
    *static_cast<Chart**>(getArrayItem(&state->copies, 0)) = t->working;
    t->working = nullptr;
    t->dialogData = nullptr;
    if (!pushStep(d, state, 0)) {
        freeCopies(state);
        freeMem(state);
        abandonUndo(d, 0);
        return 0;
    }
    freeMem(state);
    return 1;
}
