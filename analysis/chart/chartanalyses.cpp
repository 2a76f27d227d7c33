#include "analysis/chart/chartanalyses.h"

#include "analysis/chart/charttransform.h"
#include "analysis/chart/curveanalysis.h"
#include "analysis/chart/lombchart.h"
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

} // namespace

void installChartAnalyses() {
    setChartAnalysisOps(&kChartAnalysisOps);
    installCurveAnalysis();
    installSelectionStatistics();
}

void removeChartAnalyses() {
    setChartAnalysisOps(nullptr);
    removeSelectionStatistics();
}

} // namespace analysis
