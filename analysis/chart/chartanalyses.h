// The analyses that replace a chart's data for one computation, handed to
// the chart layout's ChartAnalysisOps.
#pragma once

namespace analysis {

// Installs the Fourier transform, power spectrum and periodogram as the
// chart layout's analyses, the regression, prediction and interpolated
// curves as the fitted curves of the per-curve analysis, and that analysis
// into the layout's curve operations (start-up, chartdump, after installCurveRenderers);
// removeChartAnalyses takes the chart-level analyses and the fitted
// curves away again.
void installChartAnalyses();
void removeChartAnalyses();

} // namespace analysis
