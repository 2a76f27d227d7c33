// The legend entries of a cell map coloured by level.
#include "chart/render/cellmaplegend.h"

#include <algorithm>
#include <string>

#include "chart/layout/legendentry.h"
#include "chart/layout/ticklabel.h"
#include "chart/layout/ticklist.h"
#include "chart/model/chart.h"
#include "chart/render/levellegend.h"

namespace {

constexpr uint32_t kUserTickList = 0x200; // ChartAxis::flags

// Returns 0 so that a caller can set the error bit and leave in one statement.
int16_t fail(Chart* chart) {
    chart->stateFlags |= chartstate::error;
    return 0;
}

} // namespace

int16_t addCellMapLevelEntries(Chart* chart, const ChartAxis* levelAxis, const double* levels, int32_t count) {
    TickListHolder ticks;
    if (levelAxis->flags & kUserTickList) {
        ticks.list = parseTickList(levelAxis->tickListText);
        if (!ticks.list) return fail(chart);
    }
    // Kept across the loop, so the search for a label goes on from the tick entry used last and
    // two levels do not share one.
    int16_t index = -1;
    int16_t entries = 0;
    // Stops at 31 because slots repeat from there; up to that point i + 1 is the slot the cells
    // used.
    for (int32_t i = 0; i < std::min<int32_t>(count, 31); ++i) {
        const int16_t s = static_cast<int16_t>(i + 1);
        ChartCurve& slot = chart->slots[s];
        std::string label;
        // Below zero means failure, zero that the level has no label of its own and shows its
        // number, above zero that label is filled.
        const int16_t labelled = takeTickListLabel(levelAxis, ticks.list, &index, &label);
        if (labelled < 0) return fail(chart);
        if (!labelled) {
            int32_t w = 0, h = 0;
            formatNumberLabel(chart, levelAxis, levels[i], 0, label, &w, &h,
                              levelLabelFormat(slot.valueLabels, levels[i]), 0);
            if (chart->stateFlags & chartstate::error) return fail(chart);
        }
        if (!emitLegendEntry(chart, s, slot.legendSymbolWord, label.c_str())) return fail(chart);
        ++entries;
    }
    return entries;
}
