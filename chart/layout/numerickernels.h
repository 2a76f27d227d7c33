// Small numeric kernels shared by the chart code and the data analysis.
#pragma once

// exp(x) with limits: x > 700 gives 1e300 and x < -700 gives 1e-300 in *result.
// Returns 1 when exp was computed, 0 when a limit was used. A NaN takes the
// exp branch.
int safeExp(double* result, double x);

// Mean and sample variance (divisor n - 1, corrected two-pass formula) of the
// 1-based values x[1..n]. With n = 1 the variance is 0; n < 1 gives 0 and 0.
// Finite values give a finite mean and variance: a variance beyond the range
// of doubles is given as DBL_MAX.
void computeMeanVariance(const double* x, int n, double* mean, double* variance);
