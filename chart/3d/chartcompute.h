// The chart modules' side of the chart model's computations: the column
// check and the computation of the chart layout, the element builder and
// the view of the graph editor, and the results table.
#pragma once

struct ChartComputeOps;

// The table the program installs (chart-part element slots stay empty until
// that element class provides them).
const ChartComputeOps* programChartComputeOps();
// Installs it into the chart model; the shell calls this at start-up.
void installChartCompute();
