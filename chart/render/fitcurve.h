// Fitted curves: the polynomial or model that a fit gave a curve, drawn as
// a smooth line over the curve's fit range, sampled evenly in the X axis's
// scale, and with the chart's result table its values as two columns.
//
// Curve fields under the names of this code: polyDegree = curveMode,
// modelNumber = fit->model (0 without a fit), modelFormula = curveText
// (the model's formula in parameter mode), fitFrom, fitTo = shapeValues[6],
// [7], fitOptions = options6, resultExponentForm =
// valueLabels.exponentForm (getStatsForceExponent). Axis:
// segmentLength = length, transform = scaleTransform, polarMode =
// valueMode. Chart: coordinateMode = layoutMode, dataToTable = stateFlags
// 0x800000, tableColumnCounter = resultColumn.
#pragma once
#include <cstdint>

struct Chart;
struct ChartAxis;
struct ChartCurve;

namespace fitform {
constexpr uint32_t power = 0x00028880; // ChartCurve::options6: any of these bits
constexpr uint32_t orthogonal = 0x00014000;
} // namespace fitform

// How the fitted function is sampled: from lo to hi in steps of `step`,
// transformed units of the X axis (`transformed`) or plain X units; n is
// the number of steps the plot's size asks for, and no line has more than
// n + 2 points.
struct FitSampling {
    double lo;
    double hi;
    double step;
    int32_t n;
    int16_t transform;
    int16_t transformed;
    int16_t polar;
};

// The sampling of the curve's fit over the plot of the two axes.
FitSampling planFitSampling(const Chart* chart, const ChartAxis* xAxis, const ChartAxis* yAxis,
                            const ChartCurve* curve);
// The i-th sample (i from 0) and whether it is the last one: the samples
// start at lo, end at hi, and never exceed n + 2.
double fitSampleAt(const FitSampling& sampling, int32_t i, bool* last);

// The fitted function at x in the form the fit gave (power series, in
// powers of x - alpha[0] when alpha comes without beta; orthogonal series;
// or the compiled model with the coefficients as its parameters; a failed
// model evaluation gives 0).
struct FormulaCode;
double evaluateFit(const ChartCurve* curve, const FormulaCode* model, const double* coefficients, const double* alpha,
                   const double* beta, double x);

// Draws the fit of curve `curve` over its fit range at depth z, then, with
// the chart's result table and the curve's curveToTable, writes its table
// columns over the range the curve range dialog gives (a cancel writes
// none). 1 when a line of more than one point was drawn; 0 when the model
// does not compile (its error is shown) or a table cell cannot be stored
// (the chart's error bit set).
int16_t drawFitCurve(Chart* chart, const ChartAxis* xAxis, const ChartAxis* yAxis, int32_t curve,
                     const double* coefficients, const double* alpha, const double* beta, int32_t z);
