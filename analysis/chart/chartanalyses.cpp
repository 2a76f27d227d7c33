/*
 * Connects the analyses to the chart layout through two tables of function pointers. The layout
 * calls through the installed tables, and small adapters unpack a CurveFitInput into the argument
 * lists of the fit functions. Both tables are constants with static lifetime, so the pointers
 * handed over stay valid until removal sets them to null.
 */
#include "analysis/chart/chartanalyses.h"

#include "analysis/chart/charttransform.h"
#include "analysis/chart/curveanalysis.h"
#include "analysis/chart/curvefitops.h"
#include "analysis/chart/curveinterpolation.h"
#include "analysis/chart/curveprediction.h"
#include "analysis/chart/curveregression.h"
#include "analysis/chart/lombchart.h"
#include "analysis/chart/nonlinearfittext.h"
#include "analysis/chart/powerspectrum.h"
#include "analysis/chart/tablestatistics.h"
#include "chart/layout/dataanalysisops.h"

namespace analysis {

namespace {

constexpr ChartAnalysisOps kChartAnalysisOps{
    .computePeriodogram = computeLombChart,
    .computePowerSpectrum = computeSpectrumChart,
    .computeFourierTransform = transformChartData,
};

int16_t drawRegression(Chart* chart, const CurveFitInput* in) {
    // The one adapter that hands on xDeviations, which drawFits loads for a polynomial fit with
    // errors in both coordinates.
    return showPolyfit(chart, in->xAxis, in->yAxis, in->curve, in->x, in->y, in->weights, in->xDeviations, in->n,
                       in->z);
}

int16_t drawNonlinearFit(Chart* chart, const CurveFitInput* in) {
    return showNonlinearFit(chart, in->xAxis, in->yAxis, in->curve, in->x, in->y, in->weights, in->n, in->z);
}

int16_t drawPrediction(Chart* chart, const CurveFitInput* in) {
    return predictCurve(chart, in->xAxis, in->yAxis, in->curve, in->x, in->y, in->n, in->z);
}

int16_t drawInterpolation(Chart* chart, const CurveFitInput* in) {
    return interpolateCurve(chart, in->xAxis, in->yAxis, in->curve, in->x, in->y, in->weights, in->n, in->z);
}

constexpr CurveFitOps kCurveFitOps{
    .drawRegression = drawRegression,
    .drawNonlinearFit = drawNonlinearFit,
    .drawPrediction = drawPrediction,
    .drawInterpolatedCurve = drawInterpolation,
};

} // namespace

void installChartAnalyses() {
    setChartAnalysisOps(&kChartAnalysisOps);
    setCurveFitOps(&kCurveFitOps);
    // Builds its renderer table on the first call only and reuses it later. removeChartAnalyses
    // does not undo this step, so analyseCurve stays installed.
    installCurveAnalysis();
    installSelectionStatistics();
}

void removeChartAnalyses() {
    setChartAnalysisOps(nullptr);
    setCurveFitOps(nullptr);
    removeSelectionStatistics();
}

} // namespace analysis
