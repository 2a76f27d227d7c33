// The curve fields and bits that the fit, linear prediction, interpolation
// and smoothing panels edit, under the names of their jobs
// (chart/layout/chartnames.h gives the record field behind each), and the
// small steps the panels share: freeing and copying a curve's nonlinear fit
// record and the x range items shown in axis direction.
#pragma once
#include <cstdint>

#include "chart/model/chart.h"
#include "framework/windows/form.h"

// ChartCurve::options6 (fitOptions).
namespace fitbit {
constexpr uint32_t leastSquaresMerit = 0x1, absoluteMerit = 0x2, lorentzMerit = 0x4, useSimplex = 0x8,
                   weightedFit = 0x10, svdPolynomialFit = 0x80, errorsInBothFit = 0x800, showRegressionText = 0x2000,
                   straightLineFit = 0x4000, lineFitWithUncertainties = 0x8000, orthogonalPolynomialFit = 0x10000,
                   lineFitUncertaintiesAlt = 0x20000;
// The six regression methods together.
constexpr uint32_t regressions = 0x3C880;
} // namespace fitbit

// ChartCurve::options (curveOptions).
namespace analysisbit {
constexpr uint32_t barCurve = 0x4, pointMarkers = 0x8000, cubicSpline = 0x10000, smoothingSpline = 0x20000,
                   polynomialFit = 0x40000, nonlinearFit = 0x80000, joinPolyline = 0x100000, akimaSpline = 0x4000000,
                   linearPrediction = 0x8000000, savitzkyGolay = 0x80000000;
} // namespace analysisbit

// ChartCurve::options5 (curveState): the state bit a nonlinear fit leaves.
constexpr uint32_t kNonlinearFitState = 0x80000;
// ChartCurve::options4 (smoothOptions).
constexpr uint32_t kMovingAverage = 0x1;
// ChartCurve::legendSymbolWord: the curves a prediction of all curves takes.
constexpr uint32_t kPredictionSample = 0x8000000;
// Chart::valueBoxes[0].value1 (legendFlags): regression texts of all curves.
constexpr int32_t kAllRegressionTexts = 0x200000;

inline double& fitRangeStart(ChartCurve* c) { return c->shapeValues[6]; }
inline double& fitRangeEnd(ChartCurve* c) { return c->shapeValues[7]; }
inline double& predictionEnd(ChartCurve* c) { return c->shapeValues[11]; }
inline double& smoothingParameter(ChartCurve* c) { return c->shapeValues[8]; }
inline int32_t& smoothingWidth(ChartCurve* c) { return c->curveValue; }
inline int16_t& polynomialDegree(ChartCurve* c) { return c->curveMode; }

// Frees the curve's nonlinear fit record and switches the fit off (the
// record and the switch go together).
void dropNonlinearFit(ChartCurve* curve);
// Gives `to` the nonlinear fit record and the model text of `from` (a
// record of its own, or none when `from` has none). False when memory ran
// out; `to` then keeps what it had.
bool copyNonlinearFit(ChartCurve* to, const ChartCurve* from);

// The x range of a curve in two items, in the direction of the axis of its
// X values: the first item shows the range start unless the axis runs from
// high to low values. Numbers "%-.5g", or dates of the axis.
struct RangeItems {
    const ChartAxis* axis; // null: plain numbers
    int16_t first, second;
};
void showRangeItems(QplForm* form, const RangeItems& items, const ChartCurve* curve);
// The value of an item on the axis (null: a plain number): false when the
// item holds no number, or on a date axis no date of the axis's format.
bool readAxisItem(QplForm* form, int16_t item, const ChartAxis* axis, double* value);
// Reads both items back into the range; an item without a value shows the
// field alert once and keeps its end.
void readRangeItems(QplForm* form, const RangeItems& items, ChartCurve* curve);
