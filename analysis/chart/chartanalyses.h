// The analyses that replace a chart's data for one computation, handed to
// the chart layout's ChartAnalysisOps.
#pragma once

namespace analysis {

// Installs the Fourier transform, power spectrum and periodogram as the
// chart layout's analyses, and the per-curve analysis into its curve
// operations (start-up, chartdump, after installCurveRenderers), and the
// statistics of table selections; removeChartAnalyses takes the chart-level
// analyses and the statistics away again.
void installChartAnalyses();
void removeChartAnalyses();

} // namespace analysis
