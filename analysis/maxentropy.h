// The maximum-entropy (all-poles) model of a sequence: Burg's coefficients,
// the spectrum estimate and linear prediction.
#pragma once

namespace analysis {

// The order-m model of values[1..n] by Burg's method: coefficients d[1..m]
// and the mean square discrepancy. Returns 1, or 0 when memory runs out
// (nothing written). n must exceed m; a sequence whose prediction errors
// vanish keeps the coefficients found so far and zeros for the rest.
int burgCoefficients(const double* values, int n, int m, double* meanSquare, double* d);

// The power spectrum estimate at fdt cycles per sample (0 to 0.5).
double memSpectrum(double fdt, const double* d, int m, double meanSquare);

// Predicts `count` values following values[n] into future[1..count]. Returns
// 1, or 0 when memory runs out.
int predictValues(const double* values, int n, const double* d, int m, double* future, int count);

} // namespace analysis
