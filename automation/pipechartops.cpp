// The chart modules' table for the pipe's table commands.
#include "automation/pipechartops.h"

namespace {
constexpr PipeChartOps kNoChartOps{};
// Global: the chart modules' table, installed at start-up.
const PipeChartOps* chartOps = &kNoChartOps;
} // namespace

void setPipeChartOps(const PipeChartOps* ops) { chartOps = ops ? ops : &kNoChartOps; }
const PipeChartOps& getPipeChartOps() { return *chartOps; }
