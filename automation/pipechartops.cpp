// The chart modules' table for the pipe's table commands.
#include "automation/pipechartops.h"

#include "automation/pipeprotocol.h"

namespace {
constexpr PipeChartOps kNoChartOps{};
// Global: the chart modules' table, installed at start-up.
const PipeChartOps* chartOps = &kNoChartOps;
} // namespace

void setPipeChartOps(const PipeChartOps* ops) { chartOps = ops ? ops : &kNoChartOps; }
const PipeChartOps& getPipeChartOps() { return *chartOps; }

bool offersPipeChartRequest(int16_t request) {
    const PipeChartOps& ops = *chartOps;
    bool filled = false;
    switch (request) {
        case pipecmd::useStyleSheet:
        case pipecmd::useStyleSheetExtended: filled = ops.createChartsFromTemplate != nullptr; break;
        case pipecmd::statistics: filled = ops.showSelectionStatistics != nullptr; break;
        case pipecmd::histogram: filled = ops.showSelectionHistogram != nullptr; break;
        default: return false;
    }
    return filled && (!ops.offersRequest || ops.offersRequest(request));
}
