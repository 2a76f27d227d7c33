// Binding loaded, pasted and duplicated chart parts to their charts.
#include "chart/model/loadedcharts.h"

#include <vector>

#include "chart/model/chart.h"
#include "chart/model/chartcollect.h"
#include "chart/model/chartkey.h"
#include "framework/base/alert.h"
#include "framework/windows/crossthread.h"
#include "framework/windows/window.h"
#include "framework/windows/windowmessages.h"
#include "graph/model/elements/chartpartelement.h"
#include "graph/model/elements/chartpartlookup.h"
#include "graph/model/graphdocument.h"
#include "resources/stringids.h"

namespace {

constexpr int16_t kElementPartsWhole = 0x02; // groupSwitches: part 20000 exists as an element
constexpr int16_t kRecalculateCommand = 137;

// Asks about recalculating the document's only chart when it is older than
// the current layout; posts the command to the view when it is to be done.
void offerRecalculation(GraphDocument* d) {
    if (d->charts.count != 1 || !d->viewWindow) return;
    const auto* chart = static_cast<const Chart*>(getArrayPtr(&d->charts, 0));
    if (!chart || chart->version >= kCurrentLayoutVersion) return;
    const bool user = !d->frameWindow || d->frameWindow->ownerTag == 0;
    if (user && showMessage(ids::analysis::oldChartRecalculate, 0, int32_t(chart->version)) != 0) return;
    postWindowMessage(d->viewWindow, qplmsg::command, kRecalculateCommand, 0);
}

} // namespace

int16_t bindLoadedCharts(GraphDocument* d, int16_t askOld) {
    if (!d) return 1;
    const ChartKeyIndex waiting = indexDocumentCharts(d, true);
    // The parts bound to a waiting chart, with it: they take its new key.
    std::vector<std::pair<ChartPartElement*, Chart*>> bound;
    for (ChartPartElement* part : listChartParts(d)) {
        if (part->chartKey > 0) continue;
        // Key 0 names no chart: no file, paste or duplicate gives it.
        Chart* chart = part->chartKey < 0 ? findIndexedChart(waiting, part->chartKey) : nullptr;
        if (!chart) {
            makePlainGroup(&part->group.header);
            continue;
        }
        if (part->partId == chartpartid::wholeChart && chart->version < 22) chart->groupSwitches |= kElementPartsWhole;
        bound.emplace_back(part, chart);
    }
    for (const auto& entry : waiting.byKey) renewChartKey(entry.second);
    for (const auto& [part, chart] : bound) part->chartKey = chart->headerValue;
    if (askOld) offerRecalculation(d);
    return 1;
}
