// Forsythe's orthogonal-polynomial fit, its power series and its evaluators.
#include "analysis/orthopoly.h"

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <new>
#include <vector>

#include "analysis/floatguard.h"
#include "table/formulacode.h"
#include "table/formulaeval.h"

namespace analysis {

namespace {

int triangleIndex(int j, int k) { return j * (j + 1) / 2 + k; }

double* scratch(double* work, int d) { return work + triangleIndex(d, d) + 1; }

} // namespace

double orthoPolyValue(int k, double x, const double* alpha, const double* beta) {
    if (k == 0) return 1.0;
    double prev = 1.0;
    double cur = x - alpha[1];
    for (int j = 2; j <= k; ++j) {
        double next = (x - alpha[j]) * cur - beta[j] * prev;
        prev = cur;
        cur = next;
    }
    return cur;
}

double orthoPolySums(int d, double* work, int k, int n, int mode, const double* x, const double* y, const double* alpha,
                     const double* beta) {
    double sum = 0.0;
    if (mode == 1) {
        double* s = scratch(work, d);
        for (int j = k; j <= d; ++j) s[j] = 0.0;
        for (int i = 1; i <= n; ++i) {
            double p = orthoPolyValue(k, x[i], alpha, beta);
            sum += p * p;
            double xp = std::pow(x[i], k);
            for (int j = k; j <= d; ++j) {
                s[j] += p * xp;
                xp *= x[i];
            }
        }
        for (int j = k; j <= d; ++j) work[triangleIndex(j, k)] = -s[j] / sum;
        return sum;
    }
    for (int i = 1; i <= n; ++i) {
        double p = orthoPolyValue(k, x[i], alpha, beta);
        sum += mode == 2 ? y[i] * p : x[i] * p * p;
    }
    return sum;
}

namespace {

// b[a] = sum over i = a..d of c[i]·q_i(a), q_i(a) being the coefficient of x^a
// in p_i; q_a(a) = 1 and q_i(a) = sum over j = a..i-1 of T(i, j)·q_j(a).
void toPowerSeries(int d, double* work, const double* c, double* b) {
    double* q = scratch(work, d);
    for (int a = d; a >= 0; --a) {
        q[a] = 1.0;
        double sum = c[a];
        for (int i = a + 1; i <= d; ++i) {
            double qi = 0.0;
            for (int j = a; j < i; ++j) qi += work[triangleIndex(i, j)] * q[j];
            q[i] = qi;
            sum += c[i] * qi;
        }
        b[a] = sum;
    }
}

// One step of iterative refinement of the power series: the residuals of b,
// formed in extended precision, are projected on the p_k and the correction
// converted and added. The conversion alone loses the digits of the small
// coefficients to the rounding of the large values of y.
void refinePowerSeries(int d, double* work, int n, const double* x, const double* y, const double* alpha,
                       const double* beta, const std::vector<double>& gamma, double* b, std::vector<double>& correction,
                       std::vector<double>& delta) {
    for (int k = 0; k <= d; ++k) correction[k] = 0.0;
    std::vector<long double> sums(d + 1, 0.0L);
    for (int i = 1; i <= n; ++i) {
        long double fit = b[d];
        for (int j = d - 1; j >= 0; --j) fit = fit * x[i] + b[j];
        double r = static_cast<double>(y[i] - fit);
        for (int k = 0; k <= d; ++k) sums[k] += r * orthoPolyValue(k, x[i], alpha, beta);
    }
    for (int k = 0; k <= d; ++k) correction[k] = static_cast<double>(sums[k] / gamma[k]);
    toPowerSeries(d, work, correction.data(), delta.data());
    for (int j = 0; j <= d; ++j) b[j] += delta[j];
}

// Running bound of the rounding error of p_k(x) computed by the recurrence:
// each step adds the error carried from the two previous values and the
// rounding of x − alpha[j] (relative to |x| + |alpha[j]|), of the products,
// the difference and the result.
double roundingBound(int k, double x, const double* alpha, const double* beta) {
    constexpr double u = DBL_EPSILON / 2;
    double p0 = 1.0, p1 = x - alpha[1];
    double e0 = 0.0, e1 = u * (std::fabs(x) + std::fabs(alpha[1]));
    for (int j = 2; j <= k; ++j) {
        double t = x - alpha[j];
        double p = t * p1 - beta[j] * p0;
        double e = std::fabs(t) * e1 + std::fabs(beta[j]) * e0 +
                   u * ((std::fabs(x) + std::fabs(alpha[j])) * std::fabs(p1) + std::fabs(t * p1) +
                        std::fabs(beta[j] * p0) + std::fabs(p));
        p0 = p1;
        p1 = p;
        e0 = e1;
        e1 = e;
    }
    return k == 0 ? 0.0 : e1;
}

// True when gamma_k is rounding noise: the degree has reached the number of
// distinct x values, where p_k vanishes at every point and only the rounding
// of the recurrence is left. An exact zero is rare; the computed values are
// judged against their rounding bounds, widened by the count of points for
// the rounding of alpha and beta, which are sums over all of them.
bool negligibleGamma(int k, double gamma, int n, const double* x, const double* alpha, const double* beta) {
    double bound = 0.0;
    for (int i = 1; i <= n; ++i) {
        double e = roundingBound(k, x[i], alpha, beta);
        bound += e * e;
    }
    double widen = 2.0 * n;
    return !(gamma > widen * widen * bound);
}

// The fit; false when a gamma is negligible (the outputs partly filled).
bool runFit(int d, double* work, int n, const double* x, const double* y, double* c, double* alpha, double* beta,
            double* b, std::vector<double>& gamma, std::vector<double>& correction, std::vector<double>& delta) {
    double sumX = 0.0;
    for (int i = 1; i <= n; ++i) sumX += x[i];
    alpha[1] = sumX / n;
    gamma[0] = orthoPolySums(d, work, 0, n, 1, x, y, alpha, beta);
    c[0] = orthoPolySums(d, work, 0, n, 2, x, y, alpha, beta) / gamma[0];
    if (d == 0) {
        b[0] = c[0];
        return true;
    }
    gamma[1] = orthoPolySums(d, work, 1, n, 1, x, y, alpha, beta);
    if (negligibleGamma(1, gamma[1], n, x, alpha, beta)) return false;
    c[1] = orthoPolySums(d, work, 1, n, 2, x, y, alpha, beta) / gamma[1];
    for (int k = 2; k <= d; ++k) {
        alpha[k] = orthoPolySums(d, work, k - 1, n, 3, x, y, alpha, beta) / gamma[k - 1];
        beta[k] = gamma[k - 1] / gamma[k - 2];
        gamma[k] = orthoPolySums(d, work, k, n, 1, x, y, alpha, beta);
        if (negligibleGamma(k, gamma[k], n, x, alpha, beta)) return false;
        c[k] = orthoPolySums(d, work, k, n, 2, x, y, alpha, beta) / gamma[k];
    }
    toPowerSeries(d, work, c, b);
    refinePowerSeries(d, work, n, x, y, alpha, beta, gamma, b, correction, delta);
    return true;
}

} // namespace

int fitOrthogonalPolynomial(int d, double* work, int n, const double* x, const double* y, double* c, double* alpha,
                            double* beta, double* b) {
    if (d < 0 || n < 1) return 0;
    std::vector<double> gamma, correction, delta;
    try {
        gamma.assign(d + 1, 0.0);
        correction.assign(d + 1, 0.0);
        delta.assign(d + 1, 0.0);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    FloatGuard guard;
    bool fitted = false;
    try {
        fitted = runFit(d, work, n, x, y, c, alpha, beta, b, gamma, correction, delta);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    // A degree at the number of distinct x values leaves a gamma of rounding
    // noise (or zero, which divides by zero); NaN or infinite data shows up
    // as a failed flag or a value that is not finite.
    if (!fitted || guard.failed() || !allFinite(c, 0, d) || !allFinite(b, 0, d)) {
        reportFloatError();
        return 0;
    }
    return 1;
}

double evaluateFormulaAt(const FormulaCode* code, const double* parameters, double x, int32_t* errorId) {
    double value = 0;
    if (evaluateCompiledFormula(code, parameters, x, &value, errorId)) return value;
    errno = 1;
    return 0;
}

} // namespace analysis
