// The analyses that replace a chart's data for one computation, handed to
// the chart layout's ChartAnalysisOps.
#pragma once

namespace analysis {

// Installs the Fourier transform, power spectrum and periodogram as the
// chart layout's analyses (start-up, chartdump); removeChartAnalyses takes
// them away again.
void installChartAnalyses();
void removeChartAnalyses();

} // namespace analysis
