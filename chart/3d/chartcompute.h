// The chart modules' side of the chart model's computations: the column
// check and the computation of the chart layout, the element builder and
// the view of the graph editor, and the results table.
#pragma once

struct Chart;
struct ChartComputeOps;
struct GraphDocument;

// The table the program installs.
const ChartComputeOps* programChartComputeOps();
// Installs it into the chart model, and the chart view questions into the
// chart layout; the shell calls this at start-up.
void installChartCompute();

// Takes the chart's chart-part elements out of the document (the graph
// window's service when a chart leaves its page): the lowest removed position
// is remembered in the chart, the chart's former bounds are repainted.
void removeChartFromPage(GraphDocument* document, Chart* chart);
