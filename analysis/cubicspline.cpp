// Clamped cubic spline: tridiagonal solve for the second derivatives and
// evaluation by bisection.
#include "analysis/cubicspline.h"

namespace analysis {

namespace {
// Replaces only an exact zero; tiny and negative differences pass unchanged.
double divisor(double d) { return d == 0.0 ? 1e-30 : d; }
} // namespace

// The forward sweep keeps elimination factors in y2 and reduced right-hand sides in u; the final
// loop then turns y2 into the second derivatives. Index 0 of the arrays is not touched.
void splineSecondDerivatives(double startSlope, double endSlope, const double* x, const double* y, double* y2,
                             double* u, int n) {
    if (n < 2) {
        if (n == 1) y2[1] = 0.0;
        return;
    }
    double h1 = divisor(x[2] - x[1]);
    y2[1] = -0.5;
    u[1] = (3.0 / h1) * ((y[2] - y[1]) / h1 - startSlope);
    // With even spacing sig is 0.5, so at i = 2 p is 0.5 * -0.5 + 2 = 1.75 and y2[2] is -0.5 /
    // 1.75, about -0.286.
    for (int i = 2; i <= n - 1; ++i) {
        double span = divisor(x[i + 1] - x[i - 1]);
        double hl = divisor(x[i] - x[i - 1]);
        double hr = divisor(x[i + 1] - x[i]);
        double sig = (x[i] - x[i - 1]) / span;
        double p = sig * y2[i - 1] + 2.0;
        y2[i] = (sig - 1.0) / p;
        u[i] = (y[i + 1] - y[i]) / hr - (y[i] - y[i - 1]) / hl;
        u[i] = (6.0 * u[i] / span - sig * u[i - 1]) / p;
    }
    double hn = divisor(x[n] - x[n - 1]);
    double qn = 0.5;
    double un = (3.0 / hn) * (endSlope - (y[n] - y[n - 1]) / hn);
    y2[n] = (un - qn * u[n - 1]) / (qn * y2[n - 1] + 1.0);
    // Runs downwards because each step needs the finished y2[k + 1].
    for (int k = n - 1; k >= 1; --k) y2[k] = y2[k] * y2[k + 1] + u[k];
}

void splineValue(double xv, const double* x, const double* y, const double* y2, double* value, int n) {
    if (n < 2) {
        *value = n == 1 ? y[1] : 0.0;
        return;
    }
    int klo = 1, khi = n;
    // Ends with khi = klo + 1; an xv before x[1] leaves the first pair, one past x[n] the last.
    while (khi - klo > 1) {
        int k = (khi + klo) >> 1;
        if (x[k] > xv)
            khi = k;
        else
            klo = k;
    }
    double h = divisor(x[khi] - x[klo]);
    double a = (x[khi] - xv) / h;
    double b = (xv - x[klo]) / h;
    *value = a * y[klo] + b * y[khi] + ((a * a * a - a) * y2[klo] + (b * b * b - b) * y2[khi]) * (h * h) / 6.0;
}

} // namespace analysis
