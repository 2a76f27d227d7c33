// Overflow-safe exponential, the two-pass mean and variance, and the
// evaluators of fitted polynomials.
#include "chart/layout/numerickernels.h"

#include <cfloat>
#include <cmath>

int safeExp(double* result, double x) {
    if (x > 700.0) {
        *result = 1e300;
        return 0;
    }
    if (x < -700.0) {
        *result = 1e-300;
        return 0;
    }
    *result = std::exp(x);
    return 1;
}

void computeMeanVariance(const double* x, int n, double* mean, double* variance) {
    if (n < 1) {
        *mean = 0.0;
        *variance = 0.0;
        return;
    }
    // The values are scaled by a power of two, largest magnitude in [1, 2),
    // so that no sum overflows ({1e308, -1e308, 1e308} gave NaN). The scaling
    // is exact: where the plain sums stay finite the results are the same.
    double big = 0.0;
    bool finite = true;
    for (int i = 1; i <= n; ++i) {
        if (!std::isfinite(x[i]))
            finite = false;
        else
            big = std::fmax(big, std::fabs(x[i]));
    }
    int e = finite && big > 0.0 ? std::ilogb(big) : 0;
    double sum = 0.0;
    for (int i = 1; i <= n; ++i) sum += std::ldexp(x[i], -e);
    double m = sum / n;
    double sumD = 0.0;
    double sumD2 = 0.0;
    for (int i = 1; i <= n; ++i) {
        double d = std::ldexp(x[i], -e) - m;
        sumD += d;
        sumD2 += d * d;
    }
    *mean = std::ldexp(m, e);
    // One value has no spread; the formula would divide 0 by 0.
    double v = n > 1 ? (sumD2 - sumD * sumD / n) / (n - 1) : 0.0;
    // A spread whose square lies beyond the doubles is given as the largest
    // double, so that finite data keep a finite variance.
    if (v > 0.0 && std::ilogb(v) + 2 * e > DBL_MAX_EXP - 1)
        *variance = DBL_MAX;
    else
        *variance = std::ldexp(v, 2 * e);
}

double evalOrthogonalSeries(int d, double x, const double* alpha, const double* beta, const double* c) {
    if (d <= 0) return c[0];
    if (d == 1) return c[0] + c[1] * (x - alpha[1]);
    double s2 = c[d];
    double s1 = c[d - 1] + (x - alpha[d]) * s2;
    for (int k = d - 2; k >= 0; --k) {
        const double s = c[k] + (x - alpha[k + 1]) * s1 - beta[k + 2] * s2;
        s2 = s1;
        s1 = s;
    }
    return s1;
}

double evalPowerSeries(int d, double x, const double* b) {
    double v = b[d < 0 ? 0 : d];
    for (int j = d - 1; j >= 0; --j) v = v * x + b[j];
    return v;
}
