// The legend state of a chart as the legend dialog's undo step keeps it:
// taken, written back and freed.
#include <algorithm>
#include <cstring>

#include "chart/dialogs/legenddialog.h"
#include "chart/model/chart.h"
#include "framework/base/memory.h"

namespace {

// Takes, restores and releases the part of a chart that belongs to its legend. A state is flat
// apart from its entry array, which is a separate block that the state owns, so states can be
// written back without being used up. Taking and restoring must cover the same fields; one added
// to a single side would be lost on undo.
constexpr int kScaleAxis = 21;

// Axis numbers count from 1 while the array counts from 0, so axis 21 is axes[20].
ChartAxis& scaleAxis(Chart* chart) { return chart->axes[kScaleAxis - 1]; }

} // namespace

void* snapshotLegend(void*, void* target, int32_t* counter, int16_t allocate) {
    if (!allocate || !target) return nullptr;
    auto* chart = static_cast<Chart*>(target);
    auto* state = static_cast<LegendState*>(allocMem(sizeof(LegendState)));
    if (!state) return nullptr;
    // A missing array or a negative count becomes 0, which keeps the size computed below from
    // wrapping to a huge value.
    const int16_t count = chart->places ? std::max<int16_t>(chart->placeCount, 0) : int16_t{0};
    ChartPlace* entries = nullptr;
    if (count > 0) {
        entries = static_cast<ChartPlace*>(allocMem(sizeof(ChartPlace) * static_cast<size_t>(count)));
        // The half-built state is given back here, and the counter has not been touched yet, so a
        // failure leaves no trace.
        if (!entries) {
            freeMem(state);
            return nullptr;
        }
        std::memcpy(entries, chart->places, sizeof(ChartPlace) * static_cast<size_t>(count));
    }
    state->box = chart->valueBoxes[0];
    state->colourScale =
        ColourScaleState{chart->legendFlags, chart->legendFrame, chart->legendFill, chart->legendOption};
    const ChartAxis& axis = scaleAxis(chart);
    state->scaleStartX = axis.originX;
    state->scaleStartY = axis.originY;
    state->scaleEndX = axis.values[2];
    state->scaleEndY = axis.values[3];
    state->font = chart->legendStyle;
    state->entryCount = count;
    state->entries = entries;
    // Bytes are added after everything has succeeded, for the record and its entries together.
    if (counter)
        *counter += static_cast<int32_t>(sizeof(LegendState) + sizeof(ChartPlace) * static_cast<size_t>(count));
    return state;
}

int16_t applyLegend(void* target, const void* data) {
    auto* chart = static_cast<Chart*>(target);
    const auto* state = static_cast<const LegendState*>(data);
    chart->valueBoxes[0] = state->box;
    chart->legendStyle = state->font;
    chart->legendFlags = state->colourScale.flags;
    chart->legendFrame = state->colourScale.frame;
    chart->legendFill = state->colourScale.fill;
    chart->legendOption = state->colourScale.layoutReset;
    ChartAxis& axis = scaleAxis(chart);
    axis.originX = state->scaleStartX;
    axis.originY = state->scaleStartY;
    axis.values[2] = state->scaleEndX;
    axis.values[3] = state->scaleEndY;
    // The chart may hold more entries than the state was taken with: only
    // the entries the state holds are written.
    const int16_t count = chart->places ? std::min(chart->placeCount, state->entryCount) : int16_t{0};
    // With 5 entries in the state and 8 in the chart, the first 5 are overwritten and the last 3
    // stay.
    if (count > 0 && state->entries)
        std::memcpy(chart->places, state->entries, sizeof(ChartPlace) * static_cast<size_t>(count));
    return 1;
}

void freeLegendState(void* data, int16_t freeRecord) {
    if (!freeRecord || !data) return;
    auto* state = static_cast<LegendState*>(data);
    // The entries go first, since their pointer is read from the record freed next.
    freeMem(state->entries);
    freeMem(state);
}
