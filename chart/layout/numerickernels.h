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

// The evaluators of fitted polynomials. Coefficient arrays are 0-based with
// d + 1 entries; alpha and beta hold at least d + 1 doubles.
//
// sum of c[k]·p_k(x), k = 0..d, by Clenshaw's recurrence, with the
// polynomials orthogonal over the data points of the fit: p_0 = 1,
// p_1 = x - alpha[1], p_k = (x - alpha[k])·p_(k-1) - beta[k]·p_(k-2).
double evalOrthogonalSeries(int d, double x, const double* alpha, const double* beta, const double* c);
// sum of b[j]·x^j, j = 0..d, by Horner's rule.
double evalPowerSeries(int d, double x, const double* b);
