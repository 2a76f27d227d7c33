// Least-absolute-deviation line: median intercept, slope by bracketing and
// bisection of a sign sum, medians by quickselect.
#include "analysis/medianline.h"

#include <cmath>
#include <limits>
#include <new>
#include <utility>
#include <vector>

#include "analysis/floatguard.h"

namespace analysis {

namespace {
constexpr double kZeroResidual = 1e-12;
constexpr double kStartSteps = 3.0;
constexpr double kExpansion = 1.6;
// The bisection runs down to the rounding of the slope: a stop at a fixed
// share of the least-squares slope error (large when there are outliers) would
// leave the line visibly off the points that lie on it.
constexpr double kResolution = 4.0 * std::numeric_limits<double>::epsilon();
// The sign sum changes sign between slopes of opposite infinities, so the
// bracket is found; the cap only guards against values that never compare.
constexpr int kMaxBracketSteps = 2000;
} // namespace

double quickSelect(int k, int n, double* arr) {
    int l = 1;
    int ir = n;
    for (;;) {
        if (ir <= l + 1) {
            if (ir == l + 1 && arr[ir] < arr[l]) std::swap(arr[l], arr[ir]);
            return arr[k];
        }
        int mid = (l + ir) >> 1;
        std::swap(arr[mid], arr[l + 1]);
        if (arr[l] > arr[ir]) std::swap(arr[l], arr[ir]);
        if (arr[l + 1] > arr[ir]) std::swap(arr[l + 1], arr[ir]);
        if (arr[l] > arr[l + 1]) std::swap(arr[l], arr[l + 1]);
        int i = l + 1;
        int j = ir;
        double pivot = arr[l + 1];
        for (;;) {
            do ++i;
            while (arr[i] < pivot);
            do --j;
            while (arr[j] > pivot);
            if (j < i) break;
            std::swap(arr[i], arr[j]);
        }
        arr[l + 1] = arr[j];
        arr[j] = pivot;
        if (j >= k) ir = j - 1;
        if (j <= k) l = i;
    }
}

double medianLineSlopeFunction(double* sum, double b, int n, const double* x, const double* y, double* intercept,
                               double* absDev) {
    std::vector<double> r;
    try {
        r.assign(n + 1, 0.0);
    } catch (const std::bad_alloc&) {
        return 0.0;
    }
    for (int i = 1; i <= n; ++i) r[i] = y[i] - b * x[i];
    double aa;
    if (n & 1) {
        aa = quickSelect((n + 1) >> 1, n, r.data());
    } else {
        int j = n >> 1;
        aa = 0.5 * (quickSelect(j, n, r.data()) + quickSelect(j + 1, n, r.data()));
    }
    double s = 0.0, dev = 0.0;
    for (int i = 1; i <= n; ++i) {
        double d = y[i] - (b * x[i] + aa);
        dev += std::fabs(d);
        if (y[i] != 0.0) d /= std::fabs(y[i]);
        if (std::fabs(d) > kZeroResidual) s += d >= 0.0 ? x[i] : -x[i];
    }
    *sum = s;
    *intercept = aa;
    *absDev = dev;
    return 1.0;
}

namespace {

struct MedianLineResult {
    double a, b, dev;
};

// Returns false when memory runs out.
bool searchMedianLine(const double* x, const double* y, int n, double b0, double sigb, MedianLineResult& out) {
    double aa = 0.0, dev = 0.0;
    double b1 = b0, f1 = 0.0;
    if (medianLineSlopeFunction(&f1, b1, n, x, y, &aa, &dev) == 0.0) return false;
    double b2 = b0 + (f1 >= 0.0 ? std::fabs(kStartSteps * sigb) : -std::fabs(kStartSteps * sigb));
    double f2 = 0.0;
    if (medianLineSlopeFunction(&f2, b2, n, x, y, &aa, &dev) == 0.0) return false;
    if (b2 == b1) {
        out = {aa, b0, dev / n};
        return true;
    }
    for (int step = 0; f1 * f2 > 0.0 && step < kMaxBracketSteps; ++step) {
        double bb = b2 + kExpansion * (b2 - b1);
        b1 = b2;
        f1 = f2;
        b2 = bb;
        if (medianLineSlopeFunction(&f2, b2, n, x, y, &aa, &dev) == 0.0) return false;
    }
    double b = b2;
    double scale = std::fmax(sigb, std::fmax(std::fabs(b1), std::fabs(b2)));
    while (std::fabs(b2 - b1) > kResolution * scale) {
        double bb = b1 + 0.5 * (b2 - b1);
        if (bb == b1 || bb == b2) break;
        b = bb;
        double f = 0.0;
        if (medianLineSlopeFunction(&f, b, n, x, y, &aa, &dev) == 0.0) return false;
        if (f * f1 >= 0.0) {
            f1 = f;
            b1 = b;
        } else {
            f2 = f;
            b2 = b;
        }
    }
    out = {aa, b, dev / n};
    return true;
}

} // namespace

int fitMedianLine(const double* x, const double* y, int n, double* a, double* b, double* meanAbsDev) {
    if (n < 2 || !allFinite(x, 1, n) || !allFinite(y, 1, n)) {
        reportFloatError();
        return 0;
    }
    bool allEqual = true;
    for (int i = 2; i <= n && allEqual; ++i) allEqual = x[i] == x[1];
    // All x equal: no slope to find (the start fit would divide by zero).
    if (allEqual) {
        reportFloatError();
        return 0;
    }
    FloatGuard guard;
    double sx = 0.0, sy = 0.0, sxy = 0.0, sxx = 0.0;
    for (int i = 1; i <= n; ++i) {
        sx += x[i];
        sy += y[i];
        sxy += x[i] * y[i];
        sxx += x[i] * x[i];
    }
    double del = n * sxx - sx * sx;
    if (!(del > 0.0)) {
        reportFloatError();
        return 0;
    }
    double a0 = (sxx * sy - sx * sxy) / del;
    double b0 = (n * sxy - sx * sy) / del;
    double chisq = 0.0;
    for (int i = 1; i <= n; ++i) {
        double r = y[i] - (a0 + b0 * x[i]);
        chisq += r * r;
    }
    double sigb = std::sqrt(chisq / del);
    MedianLineResult r{};
    if (!searchMedianLine(x, y, n, b0, sigb, r)) return 0;
    if (guard.failed() || !std::isfinite(r.a) || !std::isfinite(r.b) || !std::isfinite(r.dev)) {
        reportFloatError();
        return 0;
    }
    *a = r.a;
    *b = r.b;
    *meanAbsDev = r.dev;
    return 1;
}

} // namespace analysis
