// The release of a chart that a benchmark built and computed: its output,
// its work lists and the chart itself.
#pragma once

#include "chart/layout/emitstate.h"
#include "chart/model/chart.h"
#include "chart/model/chartcopy.h"
#include "framework/base/dynarray.h"

inline void releaseComputedChart(Chart* chart) {
    endChartOutput(chart);
    freeArray(&chart->wordList);
    freeArray(&chart->userSymbols);
    freeChart(chart, 1);
}
