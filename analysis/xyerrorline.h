// Straight line y = a + b·x fitted to points with errors in both coordinates:
// minimises sum (y_i - a - b·x_i)^2 / (sy_i^2 + b^2·sx_i^2) over the slope
// angle, the intercept following in closed form for each angle.
#pragma once
#include <vector>

namespace analysis {

// Weight cap, and the standard error of a parameter that cannot be determined.
constexpr double kXyErrorBig = 1e30;

// The state the chi-square evaluations share: the working arrays (1-based;
// y and its errors scaled), filled by fitLineWithXYErrors, and the two results
// of the last evaluation, its intercept and its weights.
struct XYErrorLineState {
    std::vector<double> x, y, sx, sy, w;
    int n = 0;
    double intercept = 0.0;
};

// Fits the line to x[1..n], y[1..n] with the standard deviations sigx[1..n]
// and sigy[1..n]. Writes intercept, slope, their standard errors (kXyErrorBig
// when the chi-square + 1 contour cannot be bracketed), the minimum chi-square
// and the probability of a chi-square at least that large. Returns 1; 0 when
// memory runs out, the start fit fails, or the data admit no such line (fewer
// than two points, all x equal, values that are not finite; these show the
// fit failure message). The outputs are written only on success.
int fitLineWithXYErrors(const double* x, const double* y, int n, const double* sigx, const double* sigy, double* a,
                        double* b, double* siga, double* sigb, double* chi2, double* q);

// Chi-square of the line with slope tan(angle) minus offset; sets the state's
// intercept and weights.
double chiSquareAtAngle(double angle, XYErrorLineState& state, double offset);

// Brackets a minimum of chiSquareAtAngle (offset 0) starting from *x1, *x2:
// on return *x2 lies between *x1 and *x3 and its value f2 is below f1 and f3.
void bracketMinimum(XYErrorLineState& state, double* x1, double* x2, double* x3, double* f1, double* f2, double* f3);

// Brent's minimisation of chiSquareAtAngle (offset 0) inside the bracket
// (x1, x2, x3) to the relative tolerance; sets *xmin and returns the minimum
// value, or returns 0 without setting *xmin after 100 iterations.
double brent(XYErrorLineState& state, double x1, double x2, double x3, double tolerance, double* xmin);

// Brent's root of chiSquareAtAngle(angle) - offset between x1 and x2; 0 after
// 100 iterations.
double zbrent(XYErrorLineState& state, double x1, double x2, double tolerance, double offset);

} // namespace analysis
