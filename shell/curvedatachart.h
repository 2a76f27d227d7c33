// The chart side of the curve data tool: the curve's columns and axes, the
// cells of the chart's data store, and the conversions between a curve's
// values and page points (axisconversion.h on the chart's own axes); and
// the chart part command that starts the tool on a curve.
#pragma once
#include <cstdint>

struct Chart;
struct CurveDataChartOps;
struct GraphDocument;

// The table the program installs for the curve data tool.
const CurveDataChartOps* curveDataChartServices();
// The curve data command of a chart part: the tool on the part's curve; its
// result (0 for a part without curve).
int32_t startCurveDataOnPart(GraphDocument* document, Chart* chart, int16_t elementId);
