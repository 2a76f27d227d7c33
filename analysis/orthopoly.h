// Polynomial regression with polynomials orthogonal over the data points
// (Forsythe), and the evaluators of fitted curves.
//
// p_0 = 1, p_1 = x - alpha[1], p_k = (x - alpha[k])·p_(k-1) - beta[k]·p_(k-2).
// Data arrays x and y are 1-based with n points; c and b are 0-based with d + 1
// entries; alpha and beta hold at least d + 1 doubles. The caller owns all.
#pragma once
#include <cstdint>

#include "chart/layout/numerickernels.h"

struct FormulaCode;

namespace analysis {

// Doubles of the work array of a fit of degree d: the Gram-Schmidt triangle
// T(j, k) at j(j + 1)/2 + k, followed by d + 1 scratch places.
constexpr int orthoWorkSize(int d) { return (d + 1) * (d + 2) / 2 + d + 1; }

// Fits a polynomial of degree d: series coefficients c[0..d] of the p_k,
// recurrence coefficients alpha[1..d], beta[2..d], and the power-series
// coefficients b[0..d] (b[j] belongs to x^j). work holds orthoWorkSize(d).
// Returns 1, or 0 after a floating-point failure such as a degree that reaches
// the number of distinct x values (message shown; the outputs partly filled),
// or for d < 0 or n < 1.
int fitOrthogonalPolynomial(int d, double* work, int n, const double* x, const double* y, double* c, double* alpha,
                            double* beta, double* b);

// The sums of the fit over the points 1..n for polynomial k: mode 1 returns
// gamma_k = sum p_k(x_i)^2 and fills column k of the triangle in work; mode 2
// returns sum y_i·p_k(x_i); mode 3 returns sum x_i·p_k(x_i)^2.
double orthoPolySums(int d, double* work, int k, int n, int mode, const double* x, const double* y, const double* alpha,
                     const double* beta);

// p_k(x).
double orthoPolyValue(int k, double x, const double* alpha, const double* beta);

// The evaluators of the fitted series live with the chart's numeric kernels,
// which draw the fitted curves too.
using ::evalOrthogonalSeries;
using ::evalPowerSeries;

// The value of a compiled model formula for x and the fit parameters
// (parameters[k] is parameter k). A failed evaluation never stops the
// caller: errno becomes 1, *errorId is what the formula machine reported and
// the value is 0.
double evaluateFormulaAt(const FormulaCode* code, const double* parameters, double x, int32_t* errorId);

} // namespace analysis
