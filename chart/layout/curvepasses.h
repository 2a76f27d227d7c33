// The curve passes of a chart computation: after the axes are drawn,
// drawChartCurves decides in which passes the curves are drawn (column
// boxes, X-Y pairs, stacked curves, stacked bars, a leading two-column
// curve, then every remaining curve from the last to the first) and walks
// each curve over the chains of its X and Y axes.
#pragma once
#include <cstdint>

struct Chart;
struct ChartAxis;

// 1 on success, 0 on failure (the chart's error bit set where memory ran
// out). `bottomX` and the depth shift (drawing units, moved on as curves
// are placed one behind another in 3-D charts) are handed to the renderers.
int16_t drawChartCurves(Chart* chart, ChartAxis* bottomX, int32_t* depthShift);
// Writes the X column into the result table once per computation when the
// chart writes its curve data there; 0 on failure.
int16_t writeResultXColumn(Chart* chart);
// For bar curves with sized bars: the largest non-negative value of their
// width and depth columns over the rows with a Y value.
void barSizeMaxima(Chart* chart, double* widthMaximum, double* depthMaximum);
// One curve over the chain of its X axis, over the chain of its Y axis, and
// on one axis pair. 1 when drawn, 0 on failure.
int16_t drawCurve(Chart* chart, int32_t* depthShift, double widthMaximum, double depthMaximum, int32_t curve);
int16_t drawCurveOverYChain(Chart* chart, int32_t* depthShift, double widthMaximum, double depthMaximum, int32_t curve,
                            ChartAxis* xAxis);
int16_t drawCurveOnAxes(Chart* chart, int32_t* depthShift, double widthMaximum, double depthMaximum, int32_t curve);
