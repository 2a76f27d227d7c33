/*
 * Carries a change of all the chart's axes from a working copy into the chart. The copy is made
 * first, together with the answer whether undo is kept, and both are handed back at the commit.
 * Three small adapters let the general snapshot change apply, copy and free an axis set without
 * knowing its type.
 */
#include "chart/dialogs/axissetchange.h"

#include <utility>

#include "chart/dialogs/snapshotchange.h"
#include "chart/model/chart.h"
#include "chart/model/chartcopy.h"
#include "framework/base/alert.h"
#include "graph/editor/graphwindow.h"
#include "graph/model/graphdocument.h"
#include "graph/model/graphundo.h"
#include "resources/stringids.h"

namespace {

int16_t applyAxisSet(void* target, const void* state) {
    // Turns the result into the 1 or 0 the callback has to answer.
    return assignAxisSet(static_cast<ChartAxis*>(target), static_cast<const AxisSet*>(state)) ? 1 : 0;
}
void* snapshotAxisSet(void*, void* target, int32_t* counter, int16_t allocate) {
    return copyAxisSet(nullptr, static_cast<const ChartAxis*>(target), counter, allocate);
}
void freeAxisSetState(void* block, int16_t freeRecord) { freeAxisSet(static_cast<AxisSet*>(block), freeRecord); }

} // namespace

AxisSet* copyAxesForChange(QplWindow* window, Chart* chart, int32_t* bytes, bool* undo) {
    GraphDocument* d = graphDocumentOf(window);
    *undo = d && d->undoEnabled;
    AxisSet* set = copyAxisSet(nullptr, chart->axes, bytes, 1);
    if (set) return set;
    if (*undo)
        abandonUndo(d, 0);
    else
        alertMessage(ids::framework::outOfMemory);
    return nullptr;
}

int16_t commitAxisSetChange(QplWindow* window, Chart* chart, AxisSet* set, int32_t bytes, bool undo,
                            StringId menuText) {
    SnapshotChange change{
        .chart = chart,
        .target = chart->axes,
        .state = set,
        .apply = applyAxisSet,
        .snapshot = snapshotAxisSet,
        .freeState = freeAxisSetState,
        .byteSize = bytes,
        .menuTextId = menuText,
    };
    if (!undo) {
        // The axes change places with the snapshot's: nothing can fail.
        for (int32_t i = 0; i < kChartAxisCount; ++i) std::swap(chart->axes[i], set->axes[i]);
        // After the exchange the set holds the chart's former axes, and these are what is freed.
        // The state is then cleared so that the commit below is not handed a freed block.
        freeAxisSet(set, 1);
        change.state = nullptr;
    }
    return commitSnapshotChange(window, &change, 0);
}
