// The fitted and interpolated curves of the per-curve analysis: the
// regression, the nonlinear fit, the linear prediction and the interpolated
// curves, each drawn by the analysis that computes it. Until an analysis
// fills its slot, a curve that asks for it gets "nothing drawn": the pass
// then draws the curve's own data as a polyline, and the chart computes
// without error.
#pragma once
#include <cstdint>

struct Chart;
struct ChartAxis;

namespace analysis {

// The loaded points of one fit: x, y and the weights (or null) 1-based,
// the X deviations of a fit with errors in both coordinates (or null), and
// the chart row of each point.
struct CurveFitInput {
    const ChartAxis* xAxis;
    const ChartAxis* yAxis;
    int32_t curve;
    double* x;
    double* y;
    double* weights;
    double* xDeviations;
    const int32_t* rows;
    int32_t n;
    int32_t z;
};

struct CurveFitOps {
    // Each: 1 when it drew its curve, 0 when it drew nothing (too few
    // points, a failure it reported itself).
    int16_t (*drawRegression)(Chart* chart, const CurveFitInput* input);
    int16_t (*drawNonlinearFit)(Chart* chart, const CurveFitInput* input);
    int16_t (*drawPrediction)(Chart* chart, const CurveFitInput* input);
    int16_t (*drawInterpolatedCurve)(Chart* chart, const CurveFitInput* input);
};

// Installs the operations (kept, not copied); null removes them.
void setCurveFitOps(const CurveFitOps* ops);

// The wrappers: 0 (nothing drawn) for an empty slot.
int16_t drawCurveRegression(Chart* chart, const CurveFitInput* input);
int16_t drawCurveNonlinearFit(Chart* chart, const CurveFitInput* input);
int16_t drawCurvePrediction(Chart* chart, const CurveFitInput* input);
int16_t drawCurveInterpolation(Chart* chart, const CurveFitInput* input);

} // namespace analysis
