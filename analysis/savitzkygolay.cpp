// Savitzky-Golay weights from the normal equations of the window polynomial,
// solved by LU decomposition, and the smoothing pass with one-sided windows at
// the ends.
#include "analysis/savitzkygolay.h"

#include <cmath>
#include <new>
#include <utility>
#include <vector>

#include "framework/base/alert.h"

namespace analysis {

int luDecompose(double** a, int n, int* index, double* parity) {
    std::vector<double> scale;
    try {
        scale.assign(n + 1, 0.0);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    *parity = 1.0;
    for (int i = 1; i <= n; ++i) {
        double big = 0.0;
        for (int j = 1; j <= n; ++j) big = std::fmax(big, std::fabs(a[i][j]));
        if (big == 0.0) {
            debugMessage("Singular matrix in routine ludcmp");
            // An all-zero row: any scale keeps the arithmetic finite.
            big = 1.0;
        }
        scale[i] = 1.0 / big;
    }
    for (int j = 1; j <= n; ++j) {
        for (int i = 1; i < j; ++i) {
            double sum = a[i][j];
            for (int k = 1; k < i; ++k) sum -= a[i][k] * a[k][j];
            a[i][j] = sum;
        }
        double big = 0.0;
        int imax = j;
        for (int i = j; i <= n; ++i) {
            double sum = a[i][j];
            for (int k = 1; k < j; ++k) sum -= a[i][k] * a[k][j];
            a[i][j] = sum;
            double scaled = scale[i] * std::fabs(sum);
            if (scaled >= big) {
                big = scaled;
                imax = i;
            }
        }
        if (j != imax) {
            for (int k = 1; k <= n; ++k) std::swap(a[imax][k], a[j][k]);
            *parity = -*parity;
            std::swap(scale[imax], scale[j]);
        }
        index[j] = imax;
        if (a[j][j] == 0.0) a[j][j] = 1e-300;
        if (j != n) {
            double inv = 1.0 / a[j][j];
            for (int i = j + 1; i <= n; ++i) a[i][j] *= inv;
        }
    }
    return 1;
}

void luBackSubstitute(double** a, int n, const int* index, double* b) {
    int first = 0;
    for (int i = 1; i <= n; ++i) {
        int ip = index[i];
        double sum = b[ip];
        b[ip] = b[i];
        if (first) {
            for (int j = first; j < i; ++j) sum -= a[i][j] * b[j];
        } else if (sum != 0.0) {
            first = i;
        }
        b[i] = sum;
    }
    for (int i = n; i >= 1; --i) {
        double sum = b[i];
        for (int j = i + 1; j <= n; ++j) sum -= a[i][j] * b[j];
        b[i] = sum / a[i][i];
    }
}

int savitzkyGolayCoefficients(double* c, int np, int nl, int nr, int derivative, int order) {
    if (np < nl + nr + 1 || nl < 0 || nr < 0 || derivative > order || nl + nr < order)
        debugMessage("bad args in savgol");
    if (order < 0 || derivative < 0 || np < 1) return 1;
    int size = order + 1;
    std::vector<double> data, b;
    std::vector<double*> rows;
    std::vector<int> index;
    try {
        data.assign((size + 1) * (size + 1), 0.0);
        rows.assign(size + 1, nullptr);
        b.assign(size + 1, 0.0);
        index.assign(size + 1, 0);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    for (int i = 0; i <= size; ++i) rows[i] = &data[i * (size + 1)];
    double** a = rows.data();
    for (int p = 0; p <= 2 * order; ++p) {
        double s = p == 0 ? 1.0 : 0.0;
        for (int k = 1; k <= nr; ++k) s += std::pow(static_cast<double>(k), p);
        for (int k = 1; k <= nl; ++k) s += std::pow(static_cast<double>(-k), p);
        int mm = p < 2 * order - p ? p : 2 * order - p;
        for (int imj = -mm; imj <= mm; imj += 2) a[1 + (p + imj) / 2][1 + (p - imj) / 2] = s;
    }
    double parity = 0.0;
    if (!luDecompose(a, size, index.data(), &parity)) return 0;
    // A derivative above the order is 0 for every polynomial of the window:
    // all weights stay 0 (and the unit vector would lie outside b).
    if (derivative <= order) b[derivative + 1] = 1.0;
    luBackSubstitute(a, size, index.data(), b.data());
    for (int k = 1; k <= np; ++k) c[k] = 0.0;
    for (int k = -nl; k <= nr; ++k) {
        double sum = b[1];
        double fac = 1.0;
        for (int m = 1; m <= order; ++m) {
            fac *= k;
            sum += b[m + 1] * fac;
        }
        int slot = ((np - k) % np) + 1;
        c[slot] = sum;
    }
    return 1;
}

int savitzkyGolaySmooth(int width, int order, double* values, int count) {
    if (count < 1) return 1;
    int half = (width - 1) / 2;
    if (half < 0) half = 0;
    std::vector<double> result, c;
    try {
        result.assign(count + 1, 0.0);
        c.assign(2 * half + 2, 0.0);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    int nl = 0, nr = 0, np = 1;
    bool haveSymmetric = false;
    for (int i = 1; i <= count; ++i) {
        bool fresh = true;
        if (i <= half) {
            nl = i - 1;
            nr = half;
        } else if (i == half + 1) {
            nl = nr = half;
        } else if (i > count - half) {
            nl = half;
            nr = count - i;
        } else if (haveSymmetric && nl == half && nr == half) {
            fresh = false;
        } else {
            nl = nr = half;
        }
        if (fresh) {
            np = nl + nr + 1;
            // A cut window with fewer points than the polynomial has
            // coefficients would make the normal equations singular: the
            // polynomial through all its points keeps the value as it is.
            int windowOrder = order < nl + nr ? order : nl + nr;
            if (!savitzkyGolayCoefficients(c.data(), np, nl, nr, 0, windowOrder)) return 0;
            haveSymmetric = nl == half && nr == half;
        }
        double sum = c[1] * values[i];
        for (int j = 1; j <= nl && i - j >= 1; ++j) sum += c[j + 1] * values[i - j];
        for (int j = 1; j <= nr && i + j <= count; ++j) sum += c[np - j + 1] * values[i + j];
        result[i] = sum;
    }
    for (int i = 1; i <= count; ++i) values[i] = result[i];
    return 1;
}

} // namespace analysis
