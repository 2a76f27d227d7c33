// Akima interpolation with parabolic extra points beyond both ends.
#include "analysis/akima.h"

#include <cmath>

namespace analysis {

double determinant2(double a, double b, double c, double d) { return a * d - b * c; }

double determinant3(double a, double b, double c, double d, double e, double f, double g, double h, double i) {
    return a * determinant2(e, f, h, i) - b * determinant2(d, f, g, i) + c * determinant2(d, e, g, h);
}

namespace {

// y of the parabola through (x1, y1), (x2, y2), (x3, y3) at xv, its
// coefficients by Cramer's rule. The parabola is solved in x shifted to x1:
// in absolute x the squares of large abscissae (time stamps, years times
// days) swallow the differences between them, and the end pieces lost up to
// all their digits.
double parabolaAt(double x1, double y1, double x2, double y2, double x3, double y3, double xv) {
    double d2 = x2 - x1, d3 = x3 - x1, dv = xv - x1;
    double det = determinant3(1, 0, 0, 1, d2, d2 * d2, 1, d3, d3 * d3);
    double c0 = determinant3(y1, 0, 0, y2, d2, d2 * d2, y3, d3, d3 * d3) / det;
    double c1 = determinant3(1, y1, 0, 1, y2, d2 * d2, 1, y3, d3 * d3) / det;
    double c2 = determinant3(1, 0, y1, 1, d2, y2, 1, d3, y3) / det;
    return c0 + c1 * dv + c2 * dv * dv;
}

} // namespace

double akimaInterpolate(const double* x, const double* y, int n, double xv) {
    if (n < 1) return 0.0;
    if (n == 1) return y[1];
    if (n == 2) {
        if (xv == x[1]) return y[1];
        return y[1] + (y[2] - y[1]) * (xv - x[1]) / (x[2] - x[1]);
    }
    int klo = 1, khi = n;
    while (khi - klo > 1) {
        int k = (khi + klo) >> 1;
        if (x[k] > xv)
            khi = k;
        else
            klo = k;
    }
    // Points klo − 2 .. klo + 3, with two extra points on each side (index
    // offset 2: px[j + 2] is point j, j = −1 .. n + 2).
    // The extra abscissae x1 + x2 − x3 and so on, written as a point minus a
    // difference, so that shifting every x shifts them exactly as well.
    auto pointX = [&](int j) {
        if (j == 0) return x[1] - (x[3] - x[2]);
        if (j == -1) return x[1] - (x[3] - x[1]);
        if (j == n + 1) return x[n] + (x[n - 1] - x[n - 2]);
        if (j == n + 2) return x[n] + (x[n] - x[n - 2]);
        return x[j];
    };
    auto pointY = [&](int j) {
        if (j <= 0) return parabolaAt(x[1], y[1], x[2], y[2], x[3], y[3], pointX(j));
        if (j > n) return parabolaAt(x[n - 2], y[n - 2], x[n - 1], y[n - 1], x[n], y[n], pointX(j));
        return y[j];
    };
    double px[6], py[6];
    for (int j = 0; j < 6; ++j) {
        px[j] = pointX(klo - 2 + j);
        py[j] = pointY(klo - 2 + j);
    }
    double m[6];
    for (int j = 1; j <= 5; ++j) m[j] = (py[j] - py[j - 1]) / (px[j] - px[j - 1]);
    double w1 = std::fabs(m[4] - m[3]);
    double w2 = std::fabs(m[2] - m[1]);
    double w3 = std::fabs(m[5] - m[4]);
    double w4 = std::fabs(m[3] - m[2]);
    double t1 = (w1 == 0.0 && w2 == 0.0) ? 0.5 * (m[2] + m[3]) : (m[2] * w1 + m[3] * w2) / (w1 + w2);
    double t2 = (w3 == 0.0 && w4 == 0.0) ? 0.5 * (m[3] + m[4]) : (m[3] * w3 + m[4] * w4) / (w3 + w4);
    double h = x[khi] - x[klo];
    double p2 = (3.0 * m[3] - 2.0 * t1 - t2) / h;
    double p3 = (t1 + t2 - 2.0 * m[3]) / (h * h);
    double d = xv - x[klo];
    return y[klo] + t1 * d + p2 * d * d + p3 * d * d * d;
}

} // namespace analysis
