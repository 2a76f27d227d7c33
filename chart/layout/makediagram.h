// The computation of one chart: charts of special kinds go whole to their
// renderer (chartkinds.h); every other chart runs the standard passes:
// the data that replaces the store for spectra and periodograms, the
// curves and their column roles, stacked values, the axis ranges and
// placement, the axes, the curves, the category labels of row-number axes
// and the legend. The data store leaves the computation as it came in,
// whether it succeeded or not.
#pragma once
#include <cstdint>

struct Chart;
struct ColumnTypeCounts;

// 1 when the chart was computed, 0 when it failed (most failures set the
// chart's error bit; messages come from the failing step). For special
// kinds the renderer's result. A stacked chart with an empty Y cell gives
// its message and 1 with nothing drawn. `window` is handed to renderers
// that need the calling window. The chart's output must have begun
// (beginChartOutput).
int16_t makeDiagram(void* window, Chart* chart, ColumnTypeCounts* counts);
