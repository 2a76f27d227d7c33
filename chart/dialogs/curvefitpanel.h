// The fit panel of a curve: the regression (a straight line, with errors
// in both coordinates, a polynomial by singular value decomposition or by
// orthogonal polynomials) or a nonlinear model fit, its x range, merit and
// weights, and where the regression text goes. The nonlinear model itself
// is chosen in the nonlinear fit dialog, which lives above the chart
// dialogs and is reached through NonlinearFitDialogOps.
#pragma once
#include <cstdint>

struct Chart;
struct ChartAxis;
struct ChartCurve;
struct QplWindow;

namespace fititem {
constexpr int16_t straightLine = 4, orthogonal = 5, degreeLabel = 6, degree = 7, nonlinear = 8, leastSquares = 10,
                  absolute = 11, lorentz = 12, ok = 13, cancel = 15, rangeLabel1 = 16, range1 = 17, range2 = 18,
                  rangeLabel2 = 19, weighted = 20, allCurves = 21, none = 23, svd = 24, writeText = 25, textWindow = 26,
                  allTexts = 27, errorsInBoth = 29, numberFormat = 31;
} // namespace fititem

// The nonlinear fit dialog on the curve record `curve` of a change (the
// template for all curves), with the axis of its X values. 1 when OK stored
// new settings (the record then has its fit record), 0 when cancelled, -1
// when it could not open. An empty slot, or no table, disables the
// nonlinear choice of the panel.
struct NonlinearFitDialogOps {
    int16_t (*editNonlinearFit)(Chart* chart, ChartCurve* curve, ChartAxis* xAxis, int16_t forAllCurves);
};
void setNonlinearFitDialogOps(const NonlinearFitDialogOps* ops);

// The panel for the curve of `curveId` (0: the template and all curves).
// 1 when confirmed and the change was made, else 0.
int16_t editCurveFit(QplWindow* window, Chart* chart, int16_t curveId);
