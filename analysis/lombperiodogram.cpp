/*
 * Computes a normalised periodogram of unevenly spaced samples with fast transforms. The samples
 * are spread onto an even grid in wk1 and unit weights at doubled positions onto one in wk2; after
 * a real transform of each, every frequency combines one complex value from both into a power. The
 * same two arrays then receive the results, frequencies in wk1 and powers in wk2. The count
 * functions give the number of frequencies and the grid size that the workspace has to match.
 */
#include "analysis/lombperiodogram.h"

#include <algorithm>
#include <cmath>

#include "analysis/fft.h"
#include "chart/layout/numerickernels.h"
#include "framework/base/alert.h"

namespace analysis {

namespace {

// Entry m holds (m−1)!, so entry 4 is 6; this limits extirpolate to m = 10.
constexpr double kFactorials[11] = {0, 1, 1, 2, 6, 24, 120, 720, 5040, 40320, 362880};

constexpr double kMaxGrid = kLombMostGrid;

} // namespace

int countLombFrequencies(int n, double ofac, double hifac) {
    // For n = 100, ofac = 4 and hifac = 1 this is 200. The range test comes before the cast, and
    // NaN fails it and gives 0.
    const double nout = 0.5 * ofac * hifac * n;
    return nout >= 1 && nout < kMaxGrid ? static_cast<int>(nout) : 0;
}

int countLombGrid(int n, double ofac, double hifac) {
    const double target = std::trunc(ofac * hifac * n * kLombSpread);
    if (!(target < kMaxGrid)) return 0;
    // The smallest power of two from 64 up that reaches the target: 100 gives 128.
    int grid = 64;
    while (grid < target) grid <<= 1;
    return grid;
}

// Spreads a value over m neighbouring cells with Lagrange weights. For m = 4 and position 5.5 the
// cells 4..7 get −0.0625, 0.5625, 0.5625 and −0.0625 of it, which add up to 1.
void extirpolate(double value, double* array, int size, double position, int m) {
    if (m > 10) {
        debugMessage("factorial table too small in spread");
        return;
    }
    const int whole = static_cast<int>(position);
    // A position on a cell would divide by zero below, so that cell takes the whole value.
    if (position == whole) {
        if (whole >= 1 && whole <= size) array[whole] += value;
        return;
    }
    // Clamped so that all m cells lie in 1..size; this needs size of at least m.
    const int ilo = std::min(std::max(static_cast<int>(position - 0.5 * m + 1.0), 1), size - m + 1);
    const int ihi = ilo + m - 1;
    double denominator = kFactorials[m];
    double product = position - ilo;
    for (int j = ilo + 1; j <= ihi; ++j) product *= position - j;
    array[ihi] += value * product / (denominator * (position - ihi));
    for (int j = ihi - 1; j >= ilo; --j) {
        // Steps the denominator from one cell to the next without new factorials: 6, −2, 2, −6 for
        // m = 4.
        denominator = (denominator / (j + 1 - ilo)) * (j - ihi);
        array[j] += value * product / (denominator * (position - j));
    }
}

void lombPeriodogram(const double* x, const double* y, int n, double ofac, double hifac, double* wk1, double* wk2,
                     int nwk, int* nout, int* jmax, double* prob) {
    *nout = countLombFrequencies(n, ofac, hifac);
    *jmax = 0;
    *prob = 1.0;
    const int grid = countLombGrid(n, ofac, hifac);
    const int ndim = 2 * grid;
    if (nwk < ndim || grid == 0) {
        debugMessage("workspaces too small in fasper");
        *nout = std::min(*nout, nwk / 2 - 1);
        if (*nout < 1 || nwk < 2 * kLombSpread) {
            *nout = 0;
            return;
        }
    }
    const int size = std::min(ndim, nwk);
    double mean = 0.0, variance = 0.0;
    computeMeanVariance(y, n, &mean, &variance);
    // Keeps the normalisation below from dividing by zero.
    variance = std::max(variance, 1e-300);
    double xmin = x[1], xmax = x[1];
    for (int j = 2; j <= n; ++j) {
        xmin = std::min(xmin, x[j]);
        xmax = std::max(xmax, x[j]);
    }
    const double span = xmax - xmin;
    // Index 0 is cleared as well, so both arrays need size + 1 elements.
    std::fill(wk1, wk1 + size + 1, 0.0);
    std::fill(wk2, wk2 + size + 1, 0.0);
    // Equal values have no periodic part: their rounding about the mean
    // must not show as power against a variance of 1e-300.
    const bool constant = std::all_of(y + 1, y + n + 1, [&](double v) { return v == y[1]; });
    const double scale = size / (span * ofac);
    for (int j = 1; j <= n; ++j) {
        const double position = std::fmod((x[j] - xmin) * scale, static_cast<double>(size));
        // Doubling the position doubles the phase, so wk2 yields the sums of cosines and sines at
        // twice each frequency.
        const double doubled = std::fmod(2.0 * position, static_cast<double>(size));
        extirpolate(constant ? 0.0 : y[j] - mean, wk1, size, position + 1.0, kLombSpread);
        extirpolate(1.0, wk2, size, doubled + 1.0, kLombSpread);
    }
    realFft(wk1, size / 2, 1);
    realFft(wk2, size / 2, 1);
    const double step = 1.0 / (span * ofac);
    double largest = -1.0;
    for (int j = 1, k = 3; j <= *nout; ++j, k += 2) {
        const double a = wk2[k], b = wk2[k + 1], u = wk1[k], v = wk1[k + 1];
        const double h = std::sqrt(a * a + b * b);
        // A vanishing sum of the doubled phases leaves the time offset at 0.
        const double c2 = h > 0 ? 0.5 * a / h : 0.5;
        const double s2 = h > 0 ? 0.5 * b / h : 0.0;
        // Half-angle formulas: c2 and s2 are half the cosine and sine of the doubled phase, and
        // the sign of s2 goes to sw.
        const double cw = std::sqrt(0.5 + c2);
        const double sw = std::copysign(std::sqrt(std::max(0.5 - c2, 0.0)), s2 >= 0 ? 1.0 : -1.0);
        // The sum of the squared cosines, (n + h)/2; n − den is that of the squared sines. For n =
        // 10 and h = 4 they are 7 and 3.
        const double den = 0.5 * n + c2 * a + s2 * b;
        const double cosTerm = den > 0 ? (cw * u + sw * v) * (cw * u + sw * v) / den : 0.0;
        const double sinTerm = n - den > 0 ? (cw * v - sw * u) * (cw * v - sw * u) / (n - den) : 0.0;
        // Overwriting is possible because index j is below k, so only entries already read are
        // lost.
        wk1[j] = j * step;
        wk2[j] = (cosTerm + sinTerm) / (2.0 * variance);
        if (wk2[j] > largest) {
            largest = wk2[j];
            *jmax = j;
        }
    }
    const double tail = std::exp(-largest);
    const double independent = 2.0 * *nout / ofac;
    *prob = independent * tail;
    // The product is the small-probability approximation, used up to 0.01, where the full formula
    // would lose digits. With tail 0.001 and 100 independent frequencies it gives 0.1, replaced by
    // 1 − 0.999^100, about 0.095.
    if (*prob > 0.01) *prob = 1.0 - std::pow(1.0 - tail, independent);
}

// Natural logarithm of the quotient; arguments of opposite sign give NaN.
double logRatio(double a, double b) { return std::log(a / b); }

} // namespace analysis
