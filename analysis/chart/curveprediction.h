// The linear prediction of a curve: the values inside its fit range taken
// as an equidistant series, continued by Burg's maximum-entropy predictor
// up to the curve's prediction end, drawn after the data and, with the
// chart's result table, written below a header that names the order and
// the x range used.
#pragma once
#include <cstdint>

struct Chart;
struct ChartAxis;
struct ChartCurve;

namespace analysis {

// The x up to which a curve's prediction runs (the field that holds a
// table column's width or a pie's size in other charts).
double getPredictionEnd(const ChartCurve* curve);
void setPredictionEnd(ChartCurve* curve, double x);

// Predicts curve `curve` (numbers above 32 fold) from x[1..n], y[1..n]
// (ascending x) and draws the prediction at depth z. Nonzero when the
// predicted polyline drew something; 0 for 5 points or fewer (message
// 0x0EA10028) or in the range, or used x values that are all equal
// (message 0x0EA1002B), for an end at or before the last used x, and when
// memory runs out. The curve's order is lowered to the used count - 1 and
// stays lowered.
int16_t predictCurve(Chart* chart, const ChartAxis* xAxis, const ChartAxis* yAxis, int32_t curve, const double* x,
                     const double* y, int32_t n, int32_t z);

} // namespace analysis
