// Double-double normal equations of the polynomial fit, their Cholesky
// solution, and Jacobi's decomposition of the covariance.
#include "analysis/normalequations.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace analysis {

namespace {

constexpr int kMaxJacobiSweeps = 40;
// An element below this fraction of its diagonal neighbours counts as zero.
constexpr double kNegligible = DBL_EPSILON / 2;

// Exponent e with |v·2^-e| < 1 for the largest |v| of values[1..n] (0 when
// all are 0); false when one is not finite.
bool scaleExponent(const double* values, int n, int* e) {
    double big = 0.0;
    for (int i = 1; i <= n; ++i) {
        if (!std::isfinite(values[i])) return false;
        big = std::max(big, std::fabs(values[i]));
    }
    *e = big > 0.0 ? std::ilogb(big) + 1 : 0;
    return true;
}

// Exponent e with |sig·2^-e| >= 1 for every deviation; false for a zero or
// non-finite one.
bool deviationExponent(const double* sig, int n, int* e) {
    double small = INFINITY;
    for (int i = 1; i <= n; ++i) {
        if (!std::isfinite(sig[i]) || sig[i] == 0.0) return false;
        small = std::min(small, std::fabs(sig[i]));
    }
    *e = std::ilogb(small);
    return true;
}

// Cyclic Jacobi on the symmetric positive definite a (0-based m×m, destroyed):
// eigenvalues into lambda, eigenvectors into the columns of q. An element is
// annihilated while it exceeds the rounding unit relative to its two diagonal
// elements, which keeps every element of q·diag(lambda)·q^T accurate relative
// to the diagonal beside it. False when a diagonal element is not positive or
// the sweeps do not converge.
bool jacobiEigen(std::vector<double>& a, int m, std::vector<double>& lambda, std::vector<double>& q) {
    auto at = [&](int r, int c) -> double& { return a[r * m + c]; };
    std::fill(q.begin(), q.end(), 0.0);
    for (int k = 0; k < m; ++k) q[k * m + k] = 1.0;
    for (int sweep = 0; sweep < kMaxJacobiSweeps; ++sweep) {
        bool rotated = false;
        for (int p = 0; p < m; ++p) {
            for (int r = p + 1; r < m; ++r) {
                double apr = at(p, r);
                if (!(at(p, p) > 0.0) || !(at(r, r) > 0.0)) return false;
                if (std::fabs(apr) <= kNegligible * std::sqrt(at(p, p) * at(r, r))) continue;
                rotated = true;
                double theta = (at(r, r) - at(p, p)) / (2.0 * apr);
                double t = std::fabs(theta) > 1e150
                               ? 0.5 / theta
                               : std::copysign(1.0, theta) / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
                double c = 1.0 / std::sqrt(t * t + 1.0);
                double s = t * c;
                double tau = s / (1.0 + c);
                at(p, p) -= t * apr;
                at(r, r) += t * apr;
                at(p, r) = at(r, p) = 0.0;
                for (int k = 0; k < m; ++k) {
                    if (k != p && k != r) {
                        double g = at(k, p), h = at(k, r);
                        at(k, p) = at(p, k) = g - s * (h + g * tau);
                        at(k, r) = at(r, k) = h + s * (g - h * tau);
                    }
                    double g = q[k * m + p], h = q[k * m + r];
                    q[k * m + p] = g - s * (h + g * tau);
                    q[k * m + r] = h + s * (g - h * tau);
                }
            }
        }
        if (!rotated) {
            for (int k = 0; k < m; ++k) {
                lambda[k] = at(k, k);
                if (!(lambda[k] > 0.0)) return false;
            }
            return true;
        }
    }
    return false;
}

} // namespace

bool buildNormalEquations(const double* x, const double* y, const double* sig, int n, int m,
                          const PolynomialFrame& frame, const double* scale, NormalEquations& ne) {
    int ex = 0, ey = 0, es = 0;
    if (!scaleExponent(x, n, &ex) || !scaleExponent(y, n, &ey)) return false;
    if (sig && !deviationExponent(sig, n, &es)) return false;
    std::vector<DoubleDouble> powers(2 * m - 1), moments(m);
    for (int i = 1; i <= n; ++i) {
        const DoubleDouble t = frameCoordinate(frame, x[i]);
        DoubleDouble weight{1.0, 0.0};
        if (sig) {
            double s = std::ldexp(sig[i], -es);
            weight = divide(DoubleDouble{1.0, 0.0}, twoProduct(s, s));
        }
        DoubleDouble p = weight;
        for (int k = 0; k < 2 * m - 1; ++k) {
            powers[k] = add(powers[k], p);
            p = multiply(p, t);
        }
        p = multiply(weight, std::ldexp(y[i], -ey));
        for (int j = 0; j < m; ++j) {
            moments[j] = add(moments[j], p);
            p = multiply(p, t);
        }
    }
    // sum of w^2·t^p = 2^(−2·es)·powers[p]; sum of w^2·y·t^j carries
    // 2^(ey − 2·es); the column factors add their exponents.
    ne.m = m;
    ne.frame = frame;
    ne.gram.assign(m * m, DoubleDouble{});
    ne.rhs.assign(m, DoubleDouble{});
    for (int j = 0; j < m; ++j) {
        int sj = std::ilogb(scale[j + 1]);
        for (int k = 0; k < m; ++k) {
            int sk = std::ilogb(scale[k + 1]);
            ne.gram[j * m + k] = scaleByPowerOfTwo(powers[j + k], sj + sk - 2 * es);
        }
        ne.rhs[j] = scaleByPowerOfTwo(moments[j], sj + ey - 2 * es);
    }
    return true;
}

namespace {

DoubleDouble squareRoot(DoubleDouble a) {
    double s = std::sqrt(a.hi);
    DoubleDouble r = add(a, negate(twoProduct(s, s)));
    return quickTwoSum(s, r.hi / (2.0 * s));
}

// G = L·L^T into the lower triangle of l (0-based m×m); false when a pivot
// is not positive.
bool choleskyDecompose(const NormalEquations& ne, std::vector<DoubleDouble>& l) {
    const int m = ne.m;
    for (int j = 0; j < m; ++j) {
        DoubleDouble d = ne.gram[j * m + j];
        for (int k = 0; k < j; ++k) d = add(d, negate(multiply(l[j * m + k], l[j * m + k])));
        if (!(d.hi > 0.0) || !std::isfinite(d.hi)) return false;
        l[j * m + j] = squareRoot(d);
        for (int i = j + 1; i < m; ++i) {
            DoubleDouble s = ne.gram[i * m + j];
            for (int k = 0; k < j; ++k) s = add(s, negate(multiply(l[i * m + k], l[j * m + k])));
            l[i * m + j] = divide(s, l[j * m + j]);
        }
    }
    return true;
}

} // namespace

bool solveNormalEquations(const NormalEquations& ne, std::vector<DoubleDouble>& a, std::vector<DoubleDouble>& inverse) {
    const int m = ne.m;
    std::vector<DoubleDouble> l(m * m), li(m * m), y(m);
    if (!choleskyDecompose(ne, l)) return false;
    // a = L^-T·L^-1·q.
    for (int i = 0; i < m; ++i) {
        DoubleDouble s = ne.rhs[i];
        for (int k = 0; k < i; ++k) s = add(s, negate(multiply(l[i * m + k], y[k])));
        y[i] = divide(s, l[i * m + i]);
    }
    for (int i = m - 1; i >= 0; --i) {
        DoubleDouble s = y[i];
        for (int k = i + 1; k < m; ++k) s = add(s, negate(multiply(l[k * m + i], y[k])));
        y[i] = divide(s, l[i * m + i]);
    }
    // L^-1 column by column, then G^-1 = L^-T·L^-1.
    for (int c = 0; c < m; ++c) {
        for (int i = c; i < m; ++i) {
            DoubleDouble s{i == c ? 1.0 : 0.0, 0.0};
            for (int k = c; k < i; ++k) s = add(s, negate(multiply(l[i * m + k], li[k * m + c])));
            li[i * m + c] = divide(s, l[i * m + i]);
        }
    }
    inverse.assign(m * m, DoubleDouble{});
    for (int j = 0; j < m; ++j)
        for (int c = 0; c <= j; ++c) {
            DoubleDouble s;
            for (int k = j; k < m; ++k) s = add(s, multiply(li[k * m + j], li[k * m + c]));
            inverse[j * m + c] = inverse[c * m + j] = s;
        }
    a = y;
    return true;
}

bool takeCovarianceDecomposition(const std::vector<double>& covariance, int m, double** v, double* w) {
    std::vector<double> a = covariance, q(m * m), lambda(m);
    if (!jacobiEigen(a, m, lambda, q)) return false;
    for (int k = 0; k < m; ++k) {
        w[k + 1] = 1.0 / std::sqrt(lambda[k]);
        for (int j = 0; j < m; ++j) v[j + 1][k + 1] = q[j * m + k];
    }
    return true;
}

void projectToMinimumNorm(double** v, const double* w, int m, double* a) {
    std::vector<std::vector<double>> basis;
    for (int k = 1; k <= m; ++k) {
        if (w[k] != 0.0) continue;
        std::vector<double> b(m + 1);
        for (int j = 1; j <= m; ++j) b[j] = v[j][k];
        // Gram-Schmidt twice against the vectors already taken.
        for (int pass = 0; pass < 2; ++pass)
            for (const std::vector<double>& e : basis) {
                double d = 0.0;
                for (int j = 1; j <= m; ++j) d += e[j] * b[j];
                for (int j = 1; j <= m; ++j) b[j] -= d * e[j];
            }
        double norm = 0.0;
        for (int j = 1; j <= m; ++j) norm = std::hypot(norm, b[j]);
        if (!(norm > 0.0)) continue;
        for (int j = 1; j <= m; ++j) b[j] /= norm;
        basis.push_back(std::move(b));
    }
    for (const std::vector<double>& e : basis) {
        double d = 0.0;
        for (int j = 1; j <= m; ++j) d += e[j] * a[j];
        for (int j = 1; j <= m; ++j) a[j] -= d * e[j];
    }
}

double weightedChiSquare(const double* x, const double* y, const double* sig, int n, const PolynomialFrame& frame,
                         const DoubleDouble* c, int m) {
    DoubleDouble sum;
    for (int i = 1; i <= n; ++i) {
        DoubleDouble r = add(negate(evaluateFramed(frame, m, c, x[i])), y[i]);
        if (sig) r = divide(r, DoubleDouble{sig[i], 0.0});
        sum = add(sum, multiply(r, r));
    }
    return toDouble(sum);
}

} // namespace analysis

namespace analysis {

void convertScaledCovariance(const PolynomialFrame& frame, const double* scale, int m,
                             const std::vector<DoubleDouble>& inverse, double** covariance) {
    // L·C·L^T with L the way from the scaled coefficients of t to those of
    // x: L applied to every column of C, then to every row of L·C.
    std::vector<DoubleDouble> lc(m * m), vector(m);
    for (int c = 0; c < m; ++c) {
        for (int j = 0; j < m; ++j) vector[j] = multiply(inverse[j * m + c], scale[j + 1]);
        convertFramedToPower(frame, m, vector.data());
        for (int j = 0; j < m; ++j) lc[j * m + c] = vector[j];
    }
    for (int j = 0; j < m; ++j) {
        for (int c = 0; c < m; ++c) vector[c] = multiply(lc[j * m + c], scale[c + 1]);
        convertFramedToPower(frame, m, vector.data());
        for (int c = 0; c <= j; ++c) covariance[j + 1][c + 1] = covariance[c + 1][j + 1] = toDouble(vector[c]);
    }
}

bool polynomialCovariance(const double* x, const double* y, const double* sig, int n, int m, double** covariance) {
    if (n < m || m < 1) return false;
    // Column factors as the fit takes them: powers of two near the inverse
    // length of each weighted column of the design matrix in t.
    const PolynomialFrame frame = framePolynomialData(x, n);
    std::vector<double> scale(m + 1, 1.0), lengths(m + 1, 0.0);
    for (int i = 1; i <= n; ++i) {
        const double weight = sig ? 1.0 / sig[i] : 1.0;
        const double t = toDouble(frameCoordinate(frame, x[i]));
        double power = weight;
        for (int j = 1; j <= m; ++j) {
            lengths[j] = std::hypot(lengths[j], power);
            power *= t;
        }
    }
    for (int j = 1; j <= m; ++j)
        if (lengths[j] > 0 && std::isfinite(lengths[j])) scale[j] = std::ldexp(1.0, -std::ilogb(lengths[j]));
    NormalEquations ne;
    std::vector<DoubleDouble> a, inverse;
    if (!buildNormalEquations(x, y, sig, n, m, frame, scale.data(), ne) || !solveNormalEquations(ne, a, inverse))
        return false;
    std::vector<double> rows((m + 1) * (m + 1));
    std::vector<double*> result(m + 1);
    for (int i = 0; i <= m; ++i) result[i] = &rows[i * (m + 1)];
    convertScaledCovariance(frame, scale.data(), m, inverse, result.data());
    for (int i = 1; i <= m; ++i)
        for (int j = 1; j <= m; ++j)
            if (!std::isfinite(result[i][j])) return false;
    for (int i = 1; i <= m; ++i)
        for (int j = 1; j <= m; ++j) covariance[i][j] = result[i][j];
    return true;
}

} // namespace analysis
