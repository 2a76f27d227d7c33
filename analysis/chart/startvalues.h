// Start values of the built-in fit models, estimated from a curve's own
// points: the points are loaded, pre-filtered for the peak models, binned,
// and the rule of the model turns peaks, half widths and level crossings
// into values and steps, some refined by a short sub-fit.
#pragma once
#include <cstdint>

struct Chart;
struct ChartCurve;

namespace analysis {

// Writes start values and steps of built-in model formulaNo (1 to 29) into
// values[1..n] and steps[1..n] (1-based, at least 11 doubles each, owned by
// the caller); a parameter whose step is 0 keeps its value and its step.
// Returns 1 when done (also for formulaNo 0 and above 29, where nothing is
// written), -1 when the curve's data allow no estimate for this model, 0 on
// a failure (no memory, no points, a failed filter). Any result other than 1
// leaves values and steps as they were. The curve's filter settings and fit
// settings are the same afterwards, whatever the result.
int16_t estimateStartValues(Chart* chart, ChartCurve* curve, int16_t formulaNo, double* values, double* steps);

} // namespace analysis
