// The statistics operations of a table selection.
#include "analysis/chart/tablestatistics.h"

#include "analysis/chart/selectionhistogram.h"
#include "analysis/chart/selectionstatistics.h"
#include "analysis/chart/twosampletests.h"
#include "chart/model/chartneighbourops.h"

namespace analysis {

namespace {

int16_t descriptiveStatistics(Chart* scratch, int16_t) { return statisticsTable(scratch, 0); }
// A table window of a macro or pipe session gets its histogram without the
// options form.
int16_t frequencyDistribution(Chart* scratch, int16_t session) { return histogramTable(scratch, session); }
// Nor does such a window get the panel of the tests.
int16_t twoSampleReport(QplWindow* table, Chart* scratch, int16_t session) {
    return runTwoSampleTests(table, scratch, session);
}

constexpr SelectionStatisticsOps kSelectionStatistics{
    .computeDescriptiveStatistics = descriptiveStatistics,
    .computeFrequencyDistribution = frequencyDistribution,
    .computeStatisticsSummary = twoSampleReport,
};

} // namespace

void installSelectionStatistics() { setSelectionStatisticsOps(&kSelectionStatistics); }
void removeSelectionStatistics() { setSelectionStatisticsOps(nullptr); }

} // namespace analysis
