// The curve renderers handed to the curve passes of the chart layout
// (chart/layout/curverenderers.h): bars of X-Y curves, and the plain line
// of a curve until the curve analysis takes the line drawing over.
#pragma once
#include <cstdint>

struct Chart;

// Installs the renderers' operations into the chart layout; start-up
// calls it once.
void installCurveRenderers();

// The line of a curve without analysis: its loaded rows as a polyline at
// the depth shift, one line through missing cells unless the curve asks
// for gaps (options5 0x2), then broken there; legend entry and element wanted when a
// line was drawn. A curve that asks for interpolation or a fit is not
// drawn: 0 with the chart's error bit, so the chart reports it. 1 otherwise
// (also for a curve without a line), 0 when memory ran out.
int16_t drawPlainCurveLine(Chart* chart, int32_t* depthShift, int32_t curve, int16_t* legendWanted,
                           int16_t* elementWanted);
