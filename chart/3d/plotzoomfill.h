// The chart modules' side of the plot zoom and the chart value display: the
// chart under a page point, the axes' kinds, limits, extents and values at
// chart positions, the recalculation and the date texts of date axes.
#pragma once

// Installs the table in the graph editor's tools; the removal takes it out.
void installPlotZoomChartOps();
void removePlotZoomChartOps();
