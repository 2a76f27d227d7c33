// The result texts of fits, built line by line in a growing heap text, and
// the block of goodness-of-fit statistics that closes a regression text.
#pragma once
#include <cstdint>

struct Chart;
struct ChartCurve;

namespace analysis {

// Appends the line and a line feed to the owned heap text (null: empty). A
// null or empty line appends nothing. 1, or 0 (text unchanged) when memory
// runs out.
int16_t appendResultLine(char** text, const char* line);

// Appends label + variance label + "  = " + the variance, and label +
// deviation label + "  = " + its square root, both in the chart's result
// number format. 1, or 0 when a line cannot be appended.
int16_t appendVarianceLines(const Chart* chart, const char* label, char** text, double variance);

// Appends the statistics of a fit of n points with df degrees of freedom,
// correlation coefficient r and mean square of the residuals: the residual
// variance and deviation with the divisors n and (when n - df > 0) n - k,
// r, df, the error probability of r and the coefficients of determination.
// Nothing when df < 1 or n < 2. 1, or 0 when a line cannot be appended (the
// lines appended so far stay; the caller discards the text).
int16_t appendRegressionStatistics(const Chart* chart, const ChartCurve* curve, char** text, int32_t n, int32_t df,
                                   double r, double meanSquare);

} // namespace analysis
