// Reinsch's algorithm: a five-diagonal system solved for each trial of the
// Lagrange parameter p, and Newton's method on p until the residual sum
// reaches its bound. The data sit one place up (point j at index j + 1) so
// that the guard places below and above the range exist.
#include "analysis/smoothingspline.h"

#include <cmath>
#include <new>
#include <vector>

namespace analysis {

namespace {
constexpr int kMaxIterations = 10000;
}

int smoothingSpline(int n, const double* xIn, const double* yIn, const double* dyIn, double* a, double* b, double* c,
                    double* d, double factor) {
    if (n < 2) return 0;
    std::vector<double> r, r1, r2, t, t1, u, v;
    try {
        for (auto* w : {&r, &r1, &r2, &t, &t1, &u, &v}) w->assign(n + 3, 0.0);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    auto x = [&](int i) { return xIn[i - 1]; };
    auto y = [&](int i) { return yIn[i - 1]; };
    auto dy = [&](int i) { return dyIn ? dyIn[i - 1] : 1.0; };

    double mean = 0.0;
    for (int i = 1; i <= n; ++i) mean += yIn[i];
    mean /= n;
    double variance = 0.0;
    for (int i = 1; i <= n; ++i) {
        double dev = (dyIn ? dyIn[i] * yIn[i] : yIn[i]) - mean;
        variance += dev * dev;
    }
    variance /= n;
    double sigma = std::sqrt(variance) * (1.0 - factor / 100.0);
    const double s = n * sigma * sigma;

    const int n1 = 2, n2 = n + 1;
    const int m1 = n1 + 1, m2 = n2 - 1;
    double p = 0.0;
    double h = x(m1) - x(n1);
    double f = (y(m1) - y(n1)) / h;
    double g = 0.0, e = 0.0;
    for (int i = m1; i <= m2; ++i) {
        g = h;
        h = x(i + 1) - x(i);
        e = f;
        f = (y(i + 1) - y(i)) / h;
        a[i] = f - e;
        t[i] = 2.0 * (g + h) / 3.0;
        t1[i] = h / 3.0;
        r2[i] = dy(i - 1) / g;
        r[i] = dy(i + 1) / h;
        r1[i] = -dy(i) / g - dy(i) / h;
    }
    for (int i = m1; i <= m2; ++i) {
        b[i] = r[i] * r[i] + r1[i] * r1[i] + r2[i] * r2[i];
        c[i] = r[i] * r1[i + 1] + r1[i] * r2[i + 1];
        d[i] = r[i] * r2[i + 2];
    }
    double f2 = -s;
    // Newton's method ends by the tests below since f2 grows with p; the cap
    // and the NaN-safe form of the tests only keep bad data (repeated x, NaN)
    // from looping for ever.
    for (int iteration = 0; iteration < kMaxIterations; ++iteration) {
        // Factorise p·Q^T D^2 Q + T and solve for u.
        f = g = h = 0.0;
        for (int i = m1; i <= m2; ++i) {
            r1[i - 1] = f * r[i - 1];
            r2[i - 2] = g * r[i - 2];
            r[i] = 1.0 / (p * b[i] + t[i] - f * r1[i - 1] - g * r2[i - 2]);
            u[i] = a[i] - r1[i - 1] * u[i - 1] - r2[i - 2] * u[i - 2];
            f = p * c[i] + t1[i] - h * r1[i - 1];
            g = h;
            h = d[i] * p;
        }
        for (int i = m2; i >= m1; --i) u[i] = r[i] * u[i] - r1[i] * u[i + 1] - r2[i] * u[i + 2];
        e = h = 0.0;
        for (int i = n1; i <= m2; ++i) {
            g = h;
            h = (u[i + 1] - u[i]) / (x(i + 1) - x(i));
            v[i] = (h - g) * dy(i) * dy(i);
            e += v[i] * (h - g);
        }
        g = v[n2] = -h * dy(n2) * dy(n2);
        e -= g * h;
        g = f2;
        f2 = e * p * p;
        if (!(f2 < s) || !(f2 > g)) break;
        f = 0.0;
        h = (v[m1] - v[n1]) / (x(m1) - x(n1));
        for (int i = m1; i <= m2; ++i) {
            g = h;
            h = (v[i + 1] - v[i]) / (x(i + 1) - x(i));
            g = h - g - r1[i - 1] * r[i - 1] - r2[i - 2] * r[i - 2];
            f += g * r[i] * g;
            r[i] = g;
        }
        h = e - p * f;
        if (!(h > 0.0)) break;
        p += (s - f2) / ((std::sqrt(s / e) + p) * h);
    }
    for (int i = n1; i <= n2; ++i) {
        a[i] = y(i) - p * v[i];
        c[i] = u[i];
    }
    for (int i = n1; i <= m2; ++i) {
        h = x(i + 1) - x(i);
        d[i] = (c[i + 1] - c[i]) / (3.0 * h);
        b[i] = (a[i + 1] - a[i]) / h - (h * d[i] + c[i]) * h;
    }
    return 1;
}

} // namespace analysis
