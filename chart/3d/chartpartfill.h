// The chart modules' side of the graph editor's chart questions: charts of a
// document through their chart-part elements, their rescaling, copies and
// binding, names and data links, the graph window's chart commands and the
// selection of one chart part.
#pragma once
#include <cstdint>

struct Chart;
struct ChartPartOps;
struct QplWindow;

// The table the program installs.
const ChartPartOps* programChartPartOps();
// Installs it into the graph editor; the shell calls this at start-up.
void installChartPartOps();
// Selects (with handles) the first part of the chart with that part id in
// the view's document; 0 when there is none.
int16_t selectChartPart(QplWindow* view, Chart* chart, int16_t partId);
