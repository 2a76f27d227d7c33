// Interpolating cubic spline with given first derivatives at both ends.
#pragma once

namespace analysis {

// Second derivatives y2[1..n] of the spline through x[1..n] (ascending),
// y[1..n] with the slopes startSlope and endSlope at the ends; u[1..n] is work
// space of the caller. A zero difference of x counts as 1e-30, so repeated x
// give steep but finite pieces. Needs n >= 2.
void splineSecondDerivatives(double startSlope, double endSlope, const double* x, const double* y, double* y2,
                             double* u, int n);

// The spline's value at xv into *value; beyond the ends the end pieces go on.
void splineValue(double xv, const double* x, const double* y, const double* y2, double* value, int n);

} // namespace analysis
