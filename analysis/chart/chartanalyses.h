// The analyses that replace a chart's data for one computation, handed to
// the chart layout's ChartAnalysisOps.
#pragma once

namespace analysis {

// Installs the Fourier transform, power spectrum and periodogram as the
// chart layout's analyses, the regression, prediction and interpolated
// curves as the fitted curves of the per-curve analysis, that analysis into
// the layout's curve operations (start-up, chartdump, after
// installCurveRenderers), and the statistics of table selections;
// removeChartAnalyses takes the chart-level analyses, the fitted curves and
// the statistics away again.
void installChartAnalyses();
void removeChartAnalyses();

} // namespace analysis
