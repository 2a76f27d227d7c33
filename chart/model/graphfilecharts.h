// The chart records of graph files: the chart model's side of the chunks that
// hold a document's charts (6) and their user symbols (12), installed into
// the graph file code at start-up.
#pragma once

struct GraphChartOps;

// The table the program installs.
const GraphChartOps* programGraphChartOps();
// Installs it into the graph file code; the shell calls this at start-up.
void installGraphFileCharts();
