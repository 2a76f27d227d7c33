// The analyses that replace a chart's data for one computation (power
// spectrum, Fourier transform, periodogram) live above the chart layout and
// reach it through ChartAnalysisOps.
#pragma once
#include <cstdint>

struct Chart;
struct ChartDataStore;
struct ColumnTypeCounts;

// Each slot returns 1 on success and 0 on failure (after its own message).
// An empty slot (or no table) fails: such charts cannot be computed.
struct ChartAnalysisOps {
    // Replaces the store's values by the periodogram of the curves.
    int16_t (*computePeriodogram)(Chart* chart, ColumnTypeCounts* counts);
    // The power spectrum of the curves, from the saved copy of the store.
    int16_t (*computePowerSpectrum)(Chart* chart, const ChartDataStore* saved);
    int16_t (*computeFourierTransform)(Chart* chart);
};
// Installs `ops` (kept, not copied); null takes the empty table.
void setChartAnalysisOps(const ChartAnalysisOps* ops);
// The installed table (the empty one when none is).
const ChartAnalysisOps* getChartAnalysisOps();

int16_t computePeriodogram(Chart* chart, ColumnTypeCounts* counts);
int16_t computePowerSpectrum(Chart* chart, const ChartDataStore* saved);
int16_t computeFourierTransform(Chart* chart);
