// The nonlinear fit dialog of a curve: the model (a built-in one or a
// formula of the model library), start values and steps of its parameters,
// tolerance, iteration limit, minimiser, repeated fitting and the estimate
// of start values, with a preview of the model over the curve's data.
#pragma once
#include <cstdint>

struct Chart;
struct ChartAxis;
struct ChartCurve;
struct CurveFit;

namespace nonlinearitem {
constexpr int16_t ok = 2, cancel = 3, addEntry = 5, deleteEntry = 6, builtinList = 8, modelText = 9, estimate = 46,
                  estimateAlways = 47, takeOver = 48, marquardt = 50, simplex = 51, repeat = 52, tolerance = 56,
                  iterations = 57, preview = 58, previewButton = 59, rangeStart = 60, rangeEnd = 61, libraryList = 65,
                  fromLibrary = 67, builtin = 68;
// Value and step items of the parameters a to j.
constexpr int16_t values[10] = {29, 34, 37, 40, 43, 11, 17, 20, 23, 26};
constexpr int16_t steps[10] = {28, 33, 36, 39, 42, 12, 16, 19, 22, 25};
} // namespace nonlinearitem

// Runs the dialog on `curve`, the record a change of the curve fit panel
// edits (the template when forAllCurves, which has no data of its own),
// with the axis of its X values. 1 when OK stored new settings (the curve
// then has its fit record and nonlinearFitOn), 0 when cancelled (the curve
// as it was), -1 when the form could not open or memory ran out. The
// model library is read at the start and written back when it changed,
// whatever the ending.
int16_t editNonlinearFit(Chart* chart, ChartCurve* curve, ChartAxis* xAxis, int16_t forAllCurves);

// The estimate of the start values and steps of built-in model
// settings->converged (formulaNo) from the curve's data into the settings,
// when the curve's nonlinear fit is switched on. The estimate's result (1
// when done); any other result leaves the settings as they were and
// writes a debug line.
int16_t estimateFromDialog(Chart* chart, ChartCurve* curve, CurveFit* settings);
