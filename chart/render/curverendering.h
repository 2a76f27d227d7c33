// The curve renderers handed to the curve passes of the chart layout
// (chart/layout/curverenderers.h): bars, stacked curves, boxes, pairs and
// ribbons. The analysis of line curves and the band of two columns are
// added by the curve analysis (analysis/chart/curveanalysis.h).
#pragma once
#include <cstdint>

struct Chart;
struct CurveRendererOps;

// Installs the renderers' operations into the chart layout; start-up
// calls it once.
void installCurveRenderers();

// The renderers' own operations, for the curve analysis to complete with
// its slots before it installs the table.
const CurveRendererOps& getChartRendererTable();
