// Overflow-safe exponential and the two-pass mean and variance.
#include "chart/layout/numerickernels.h"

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
    double sum = 0.0;
    for (int i = 1; i <= n; ++i) sum += x[i];
    double m = sum / n;
    double sumD = 0.0;
    double sumD2 = 0.0;
    for (int i = 1; i <= n; ++i) {
        double d = x[i] - m;
        sumD += d;
        sumD2 += d * d;
    }
    *mean = m;
    // One value has no spread; the formula would divide 0 by 0.
    *variance = n > 1 ? (sumD2 - sumD * sumD / n) / (n - 1) : 0.0;
}
