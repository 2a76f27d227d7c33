// The undo step of a prepared chart part state.
#include "chart/dialogs/snapshotchange.h"

#include <vector>

#include "chart/model/chartrecalc.h"
#include "chart/model/chartrecordcompare.h"
#include "framework/base/memory.h"
#include "graph/editor/graphwindow.h"
#include "graph/model/graphdocument.h"
#include "graph/model/graphundo.h"

namespace {

constexpr int32_t kStepSize = static_cast<int32_t>(sizeof(SnapshotChange));

int16_t runSnapshotStep(QplWindow* window, SnapshotChange* change, int16_t mode);

int16_t undoSnapshotStep(QplWindow* view, void* data, int16_t type) {
    return runSnapshotStep(view, static_cast<SnapshotChange*>(data), type);
}

int16_t fail(GraphDocument* d, SnapshotChange* change, int16_t mode) {
    if (mode == 0 && change->state) {
        change->freeState(change->state, 1);
        change->state = nullptr;
    }
    if (d) abandonUndo(d, 0);
    return 0;
}

int16_t runSnapshotStep(QplWindow* window, SnapshotChange* change, int16_t mode) {
    GraphDocument* d = graphDocumentOf(window);
    if (mode == -1) {
        if (d) releaseUndoSize(d, change->byteSize + kStepSize);
        if (change->state) change->freeState(change->state, 1);
        freeMem(change);
        return 1;
    }
    // Without undo the caller has written its state itself: nothing to do.
    if (!d || !d->undoEnabled) return 1;
    if (!change->state && mode == 0) {
        updateCharts(window, change->chart, nullptr, nullptr, 1);
        abandonUndo(d, 0);
        return 1;
    }
    if (!change->state) return fail(d, change, mode);
    // Everything that can fail comes before the part changes.
    SnapshotChange* step = nullptr;
    if (mode == 0 || mode == 1) {
        step = static_cast<SnapshotChange*>(allocMem(kStepSize));
        if (!step) return fail(d, change, mode);
    }
    // A redo needs no copy of what it replaces: its step goes afterwards.
    int32_t bytes = 0;
    void* former = mode == 2 ? nullptr : change->snapshot(nullptr, change->target, &bytes, 1);
    if (mode != 2 && !former) {
        freeMem(step);
        return fail(d, change, mode);
    }
    const std::vector<char> before = mode == 0 ? copyChartRecord(change->chart) : std::vector<char>{};
    if (!change->apply(change->target, change->state)) {
        if (former) change->freeState(former, 1);
        freeMem(step);
        return fail(d, change, mode);
    }
    // An OK that changed nothing leaves the undo list alone.
    if (mode == 0 && matchesChartRecord(before, change->chart)) {
        change->freeState(former, 1);
        freeMem(step);
        change->freeState(change->state, 1);
        change->state = nullptr;
        return 1;
    }
    if (mode == 1 || mode == 2) updateCharts(window, change->chart, nullptr, nullptr, kRecomputeKeepingParameters);
    if (mode == 2) return 1;
    *step = *change;
    step->state = former;
    step->byteSize = bytes;
    if (!pushUndoRecord(d, step, undoSnapshotStep, mode == 1 ? 1 : 0, change->menuTextId)) {
        // A change that cannot be undone is not made: the part gets back
        // what it had.
        change->apply(change->target, former);
        change->freeState(former, 1);
        freeMem(step);
        return fail(d, change, mode);
    }
    addUndoSize(d, bytes + kStepSize);
    if (mode == 0) {
        change->freeState(change->state, 1);
        change->state = nullptr;
    }
    return 1;
}

} // namespace

int16_t commitSnapshotChange(QplWindow* window, SnapshotChange* change, int16_t mode) {
    if (mode != 0) return 0;
    return runSnapshotStep(window, change, mode);
}
