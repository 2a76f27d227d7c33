// Reinsch's smoothing spline: the cubic spline g of least roughness with
// sum ((g(x_i) − y_i)/dy_i)^2 <= S.
#pragma once

namespace analysis {

// Fits the spline to x[1..n] (ascending, distinct), y[1..n] with the standard
// deviations dy[1..n] (all 1 when dy is null) and the smoothing factor f in
// percent (100: interpolation; 0: about one standard deviation of y per
// point). The piece from x_j to x_(j+1) is a + b·t + c·t^2 + d·t^3, t = x − x_j,
// with its coefficients at index j + 1 of the caller's arrays a, b, c, d (at
// least n + 2 doubles each; a at index n + 1 holds the value at x_n). Returns
// 1, or 0 when memory runs out or n < 2 (no output then).
int smoothingSpline(int n, const double* x, const double* y, const double* dy, double* a, double* b, double* c,
                    double* d, double f);

} // namespace analysis
