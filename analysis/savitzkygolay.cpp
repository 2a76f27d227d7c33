// Savitzky-Golay weights from polynomials orthonormal over the window, the
// smoothing pass with one-sided windows at the ends, and the LU decomposition
// of the classic construction.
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

namespace {

// Orthonormal polynomials over the points of a window (Vandermonde with
// Arnoldi): column j of q holds p_j at the points t = k/s, k = −nl..nr, and
// t·p_(j−1) = sum over i <= j of h(i, j−1)·p_i. Every new column is
// orthogonalised twice against all before it, so that the basis stays
// orthonormal to the rounding unit for every order, where the powers of k
// and the normal equations built on them lose digits with the order.
struct WindowBasis {
    int points = 0;
    int degree = 0;
    std::vector<double> q; // q[j·points + i], i = k + nl
    std::vector<double> h; // h[i·(degree + 1) + j]
    double at(int j, int i) const { return q[j * points + i]; }
    double hessenberg(int i, int j) const { return h[i * (degree + 1) + j]; }
};

void buildWindowBasis(WindowBasis& b, int nl, double s) {
    const int n = b.points, m = b.degree + 1;
    b.q.assign(static_cast<size_t>(m) * n, 0.0);
    b.h.assign(static_cast<size_t>(m) * m, 0.0);
    for (int i = 0; i < n; ++i) b.q[i] = 1.0 / std::sqrt(static_cast<double>(n));
    for (int j = 1; j < m; ++j) {
        double* v = &b.q[j * n];
        for (int i = 0; i < n; ++i) v[i] = (i - nl) / s * b.q[(j - 1) * n + i];
        for (int pass = 0; pass < 2; ++pass)
            for (int l = 0; l < j; ++l) {
                const double* ql = &b.q[l * n];
                double d = 0.0;
                for (int i = 0; i < n; ++i) d += ql[i] * v[i];
                b.h[l * m + j - 1] += d;
                for (int i = 0; i < n; ++i) v[i] -= d * ql[i];
            }
        double norm = 0.0;
        for (int i = 0; i < n; ++i) norm = std::hypot(norm, v[i]);
        b.h[j * m + j - 1] = norm;
        for (int i = 0; i < n; ++i) v[i] /= norm;
    }
}

// The derivative-th derivative at t = 0 of every p_j, divided by
// derivative!: from t·p_(j−1) = sum h(i, j−1)·p_i, the r-th derivative at 0
// of t·p_(j−1) is r times the (r−1)-th of p_(j−1).
std::vector<double> taylorCoefficientsAtZero(const WindowBasis& b, int derivative) {
    const int m = b.degree + 1;
    // value[j·(derivative + 1) + r] = p_j^(r)(0) / r!
    std::vector<double> value(static_cast<size_t>(m) * (derivative + 1), 0.0);
    auto at = [&](int j, int r) -> double& { return value[j * (derivative + 1) + r]; };
    at(0, 0) = b.at(0, 0);
    for (int j = 1; j < m; ++j)
        for (int r = 0; r <= derivative; ++r) {
            // (t·f)^(r)(0)/r! is f^(r−1)(0)/(r−1)!.
            double sum = r > 0 ? at(j - 1, r - 1) : 0.0;
            for (int i = 0; i < j; ++i) sum -= b.hessenberg(i, j - 1) * at(i, r);
            at(j, r) = sum / b.hessenberg(j, j - 1);
        }
    std::vector<double> result(m);
    for (int j = 0; j < m; ++j) result[j] = at(j, derivative);
    return result;
}

} // namespace

int savitzkyGolayCoefficients(double* c, int np, int nl, int nr, int derivative, int order) {
    if (np < nl + nr + 1 || nl < 0 || nr < 0 || derivative > order || nl + nr < order)
        debugMessage("bad args in savgol");
    if (np < 1) return 1;
    for (int k = 1; k <= np; ++k) c[k] = 0.0;
    // A window that does not fit in np places has no weights to give; a
    // derivative above the order is 0 for every polynomial of the window.
    if (order < 0 || derivative < 0 || nl < 0 || nr < 0 || np < nl + nr + 1 || derivative > order) return 1;
    WindowBasis basis;
    basis.points = nl + nr + 1;
    // More coefficients than points: the polynomial through all of them.
    basis.degree = order < nl + nr ? order : nl + nr;
    if (derivative > basis.degree) return 1;
    // Abscissae k/s in [−1, 1]; the weight of k^derivative is that of
    // t^derivative divided by s^derivative.
    double s = nl > nr ? nl : nr;
    if (s < 1) s = 1;
    std::vector<double> taylor;
    try {
        buildWindowBasis(basis, nl, s);
        taylor = taylorCoefficientsAtZero(basis, derivative);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    double unit = std::pow(s, -derivative);
    // The weights of the least-squares value: the projection on the basis,
    // read at t = 0 (or its derivative there).
    for (int k = -nl; k <= nr; ++k) {
        double sum = 0.0;
        for (int j = 0; j <= basis.degree; ++j) sum += taylor[j] * basis.at(j, k + nl);
        c[((np - k) % np) + 1] = sum * unit;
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
