// The chart modules' answers to the chart-part class of the graph model.
#pragma once

struct ChartPartClassOps;

// The table the program installs.
const ChartPartClassOps* programChartPartClassOps();
// Installs it (start-up, beside installChartCompute).
void installChartPartClass();
