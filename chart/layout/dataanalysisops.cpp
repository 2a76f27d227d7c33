/*
 * Forwards three data analyses of a chart to a table of functions installed from outside. The
 * table pointer is shared by all calls and never null, so each call tests just its own slot and
 * returns 0 when that is empty.
 */
#include "chart/layout/dataanalysisops.h"

namespace {
constexpr ChartAnalysisOps kNoAnalysisOps{};
const ChartAnalysisOps* gAnalysisOps = &kNoAnalysisOps;
} // namespace

void setChartAnalysisOps(const ChartAnalysisOps* ops) { gAnalysisOps = ops ? ops : &kNoAnalysisOps; }
const ChartAnalysisOps* getChartAnalysisOps() { return gAnalysisOps; }

int16_t computePeriodogram(Chart* chart, ColumnTypeCounts* counts) {
    return gAnalysisOps->computePeriodogram ? gAnalysisOps->computePeriodogram(chart, counts) : 0;
}

int16_t computePowerSpectrum(Chart* chart, const ChartDataStore* saved) {
    return gAnalysisOps->computePowerSpectrum ? gAnalysisOps->computePowerSpectrum(chart, saved) : 0;
}

int16_t computeFourierTransform(Chart* chart) {
    return gAnalysisOps->computeFourierTransform ? gAnalysisOps->computeFourierTransform(chart) : 0;
}
