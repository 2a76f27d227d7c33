/*
 * Forwards each request to draw a fitted or interpolated curve to a table of function pointers
 * reached through one shared pointer. That pointer starts at a table of empty slots and is never
 * null, so a wrapper tests just its own slot before it calls.
 */
#include "analysis/chart/curvefitops.h"

namespace analysis {

namespace {

constexpr CurveFitOps kNoFits{};
// Global: the fitted-curve analyses, installed once at start-up
// (installChartAnalyses) or by a test.
const CurveFitOps* gFits = &kNoFits;

} // namespace

// The table must outlive its use here, since later calls read it through the pointer.
void setCurveFitOps(const CurveFitOps* ops) { gFits = ops ? ops : &kNoFits; }

int16_t drawCurveRegression(Chart* chart, const CurveFitInput* input) {
    return gFits->drawRegression ? gFits->drawRegression(chart, input) : 0;
}

int16_t drawCurveNonlinearFit(Chart* chart, const CurveFitInput* input) {
    return gFits->drawNonlinearFit ? gFits->drawNonlinearFit(chart, input) : 0;
}

int16_t drawCurvePrediction(Chart* chart, const CurveFitInput* input) {
    return gFits->drawPrediction ? gFits->drawPrediction(chart, input) : 0;
}

int16_t drawCurveInterpolation(Chart* chart, const CurveFitInput* input) {
    return gFits->drawInterpolatedCurve ? gFits->drawInterpolatedCurve(chart, input) : 0;
}

} // namespace analysis
