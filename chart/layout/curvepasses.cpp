#include "chart/layout/curvepasses.h"

// The passes draw nothing yet: every curve counts as drawn.
int16_t drawChartCurves(Chart*, ChartAxis*, int32_t*) { return 1; }
int16_t writeResultXColumn(Chart*) { return 1; }
void barSizeMaxima(Chart*, double* widthMaximum, double* depthMaximum) {
    *widthMaximum = 0;
    *depthMaximum = 0;
}
int16_t drawCurve(Chart*, int32_t*, double, double, int32_t) { return 1; }
int16_t drawCurveOverYChain(Chart*, int32_t*, double, double, int32_t, ChartAxis*) { return 1; }
int16_t drawCurveOnAxes(Chart*, int32_t*, double, double, int32_t) { return 1; }
int16_t showStatisticsText(Chart*) { return 1; }
