// Akima's interpolation, evaluated at one abscissa from the raw points.
#pragma once

namespace analysis {

// The interpolated value at xv of the points x[1..n] (ascending), y[1..n].
// Beyond the ends the first or last piece goes on. Repeated x values divide
// by zero; callers guard against that.
double akimaInterpolate(const double* x, const double* y, int n, double xv);

double determinant2(double a, double b, double c, double d);
// Rows (a, b, c), (d, e, f), (g, h, i).
double determinant3(double a, double b, double c, double d, double e, double f, double g, double h, double i);

} // namespace analysis
