// Golub-Reinsch SVD and the least-squares fit built on it.
#include "analysis/svdfit.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "analysis/floatguard.h"
#include "analysis/normalequations.h"
#include "analysis/polynomialframe.h"
#include "framework/base/alert.h"

namespace analysis {

// Solves weighted polynomial least-squares problems through a singular value decomposition worked
// out in place on 1-based tables. svdFit allocates the work vectors and watches the floating-point
// state; runSvdFit builds the design matrix, equalises its columns, decomposes it with svdcmp,
// cuts small singular values and back-substitutes. A full-rank result is then refined, a deficient
// one projected to least norm, and both are carried back to powers of x. The tables u, v and w are
// shared by all these stages and rewritten along the way, so the order of the steps is part of the
// result. svdCovariance reads v and w as the fit leaves them.
double hypotenuse(double a, double b) {
    double absa = std::fabs(a);
    double absb = std::fabs(b);
    // The larger magnitude is factored out so that the square stays at most 1 and cannot overflow.
    // For 3 and 4, r is 0.75 and the result 4 * sqrt(1.5625) = 5.
    if (absa > absb) {
        double r = absb / absa;
        return absa * std::sqrt(1.0 + r * r);
    }
    // Reached with both values zero; the division below would be 0 / 0.
    if (absb == 0.0) return 0.0;
    double r = absa / absb;
    return absb * std::sqrt(1.0 + r * r);
}

// Each power comes from the one before, so x = 2 and m = 4 fill values[1..4] with 1, 2, 4, 8.
// values[0] is not touched.
void polynomialBasis(double x, double* values, int m) {
    if (m < 1) return;
    values[1] = 1.0;
    for (int j = 2; j <= m; ++j) values[j] = values[j - 1] * x;
}

namespace {

// A zero b, even a negative zero, counts as positive, so the result vanishes only when a does.
double withSign(double a, double b) { return b >= 0.0 ? std::fabs(a) : -std::fabs(a); }

// Householder reduction of a to bidiagonal form: w gets the diagonal, rv1 the
// super-diagonal; returns the norm used by the negligibility tests.
double reduceToBidiagonal(double** a, int rows, int cols, double* w, double* rv1) {
    double g = 0.0, scale = 0.0, anorm = 0.0;
    for (int i = 1; i <= cols; ++i) {
        int l = i + 1;
        // scale and g still hold the row step of the previous pass, so each super-diagonal element
        // is stored one pass late. On the first pass both are zero, which makes rv1[1] zero.
        rv1[i] = scale * g;
        g = scale = 0.0;
        double s = 0.0;
        if (i <= rows) {
            // Dividing by the sum of magnitudes keeps the squares below in range. A zero sum means
            // there is nothing to eliminate: the reflection is skipped and w[i] becomes 0.
            for (int k = i; k <= rows; ++k) scale += std::fabs(a[k][i]);
            if (scale != 0.0) {
                for (int k = i; k <= rows; ++k) {
                    a[k][i] /= scale;
                    s += a[k][i] * a[k][i];
                }
                double f = a[i][i];
                // g takes the sign opposite to f, so f - g adds magnitudes and loses no digits. A
                // column (3, 4) has scale 7 and ends with w[i] = -5; diagonalise makes the signs
                // positive later.
                g = -withSign(std::sqrt(s), f);
                double h = f * g - s;
                a[i][i] = f - g;
                for (int j = l; j <= cols; ++j) {
                    double sum = 0.0;
                    for (int k = i; k <= rows; ++k) sum += a[k][i] * a[k][j];
                    double fj = sum / h;
                    for (int k = i; k <= rows; ++k) a[k][j] += fj * a[k][i];
                }
                // The reflection vector stays in the column, in its old units, for accumulateLeft
                // to read.
                for (int k = i; k <= rows; ++k) a[k][i] *= scale;
            }
        }
        w[i] = scale * g;
        g = scale = 0.0;
        s = 0.0;
        // The last column has nothing to its right, and rows past the end of the matrix do not
        // exist, so neither gets a row reflection.
        if (i <= rows && i != cols) {
            for (int k = l; k <= cols; ++k) scale += std::fabs(a[i][k]);
            if (scale != 0.0) {
                for (int k = l; k <= cols; ++k) {
                    a[i][k] /= scale;
                    s += a[i][k] * a[i][k];
                }
                double f = a[i][l];
                g = -withSign(std::sqrt(s), f);
                double h = f * g - s;
                a[i][l] = f - g;
                // rv1[l..cols] serves as scratch space here. rv1[i] is already final, and the
                // later elements are overwritten on their own passes.
                for (int k = l; k <= cols; ++k) rv1[k] = a[i][k] / h;
                for (int j = l; j <= rows; ++j) {
                    double sum = 0.0;
                    for (int k = l; k <= cols; ++k) sum += a[j][k] * a[i][k];
                    for (int k = l; k <= cols; ++k) a[j][k] += sum * rv1[k];
                }
                for (int k = l; k <= cols; ++k) a[i][k] *= scale;
            }
        }
        // The largest sum of a diagonal element and its neighbour sets the scale against which
        // diagonalise judges what is negligible.
        anorm = std::max(anorm, std::fabs(w[i]) + std::fabs(rv1[i]));
    }
    return anorm;
}

// Accumulates the right-hand transformations into v.
void accumulateRight(double** a, int cols, double** v, const double* rv1) {
    double g = 0.0;
    int l = cols + 1;
    // Runs backwards so that each reflection touches just the block of v built so far. On pass i,
    // g and l still hold rv1[i + 1] and i + 1 from the pass before; a zero g means that row had no
    // reflection.
    for (int i = cols; i >= 1; --i) {
        if (i < cols) {
            if (g != 0.0) {
                // Double division avoids a possible underflow.
                for (int j = l; j <= cols; ++j) v[j][i] = (a[i][j] / a[i][l]) / g;
                for (int j = l; j <= cols; ++j) {
                    double s = 0.0;
                    for (int k = l; k <= cols; ++k) s += a[i][k] * v[k][j];
                    for (int k = l; k <= cols; ++k) v[k][j] += s * v[k][i];
                }
            }
            for (int j = l; j <= cols; ++j) v[i][j] = v[j][i] = 0.0;
        }
        v[i][i] = 1.0;
        g = rv1[i];
        l = i;
    }
}

// Accumulates the left-hand transformations: a becomes U.
void accumulateLeft(double** a, int rows, int cols, const double* w) {
    // With fewer rows than columns, only the first rows columns have a left reflection.
    for (int i = std::min(rows, cols); i >= 1; --i) {
        int l = i + 1;
        double g = w[i];
        // Clears the row reflections that accumulateRight reads, which is why that function has to
        // run first.
        for (int j = l; j <= cols; ++j) a[i][j] = 0.0;
        if (g != 0.0) {
            g = 1.0 / g;
            for (int j = l; j <= cols; ++j) {
                double s = 0.0;
                for (int k = l; k <= rows; ++k) s += a[k][i] * a[k][j];
                double f = (s / a[i][i]) * g;
                for (int k = i; k <= rows; ++k) a[k][j] += f * a[k][i];
            }
            for (int j = i; j <= rows; ++j) a[j][i] *= g;
        } else {
            // Without a reflection the column is cleared, and the increment below turns it into a
            // unit vector.
            for (int j = i; j <= rows; ++j) a[j][i] = 0.0;
        }
        ++a[i][i];
    }
}

// Applies a plane rotation to two columns over rows 1..count. With c = 0 and s = 1, column c1
// becomes the old c2 and column c2 the negated old c1.
void rotateColumns(double** m, int count, int c1, int c2, double c, double s) {
    for (int j = 1; j <= count; ++j) {
        double y = m[j][c1];
        double z = m[j][c2];
        m[j][c1] = y * c + z * s;
        m[j][c2] = z * c - y * s;
    }
}

// Diagonalises the bidiagonal form by implicit shifted QR steps.
void diagonalise(double** a, int rows, int cols, double* w, double** v, double* rv1, double anorm) {
    // Singular values are settled from the last to the first; the columns after k are already
    // finished.
    for (int k = cols; k >= 1; --k) {
        for (int its = 1; its <= 30; ++its) {
            bool cancel = true;
            int l = k;
            int nm = 0;
            // Looks upward for the place where the matrix splits. A negligible rv1[l] splits it
            // directly; a negligible w[nm] leaves rv1[l] to be cancelled first. A term is
            // negligible when adding it to anorm changes nothing, as 1e-17 does beside 1.
            for (; l >= 1; --l) {
                nm = l - 1;
                // rv1[1] is always zero, so the loop ends by l = 1.
                if (std::fabs(rv1[l]) + anorm == anorm) {
                    cancel = false;
                    break;
                }
                if (std::fabs(w[nm]) + anorm == anorm) break;
            }
            if (cancel) {
                // These start values move the whole of rv1[l] into f and set rv1[l] to zero. The
                // rotations then push f along the rows until it is negligible or row k is done.
                double c = 0.0, s = 1.0;
                for (int i = l; i <= k; ++i) {
                    double f = s * rv1[i];
                    rv1[i] = c * rv1[i];
                    if (std::fabs(f) + anorm == anorm) break;
                    double g = w[i];
                    double h = hypotenuse(f, g);
                    w[i] = h;
                    h = 1.0 / h;
                    c = g * h;
                    s = -f * h;
                    rotateColumns(a, rows, nm, i, c, s);
                }
            }
            double z = w[k];
            // Block k stands alone, so w[k] is a singular value. A negative one is flipped
            // together with its column of v, which leaves the product U·diag(w)·V^T unchanged.
            if (l == k) {
                if (z < 0.0) {
                    w[k] = -z;
                    for (int j = 1; j <= cols; ++j) v[j][k] = -v[j][k];
                }
                break;
            }
            if (its == 30) debugMessage("no convergence in 30 svdcmp iterations");
            double x = w[l];
            nm = k - 1;
            double y = w[nm];
            double g = rv1[nm];
            double h = rv1[k];
            // The shift comes from the bottom 2 by 2 minor. Products such as (y - z) * (y + z)
            // lose fewer digits than a difference of squares when the two values are close.
            double f = ((y - z) * (y + z) + (g - h) * (g + h)) / (2.0 * h * y);
            g = hypotenuse(f, 1.0);
            // Giving the root the sign of f keeps the magnitude of the inner denominator at 1 or
            // more.
            f = ((x - z) * (x + z) + h * ((y / (f + withSign(g, f))) - h)) / x;
            double c = 1.0, s = 1.0;
            // One QR sweep from l to k: each step removes the element the previous one pushed out
            // of the bidiagonal form, rotating v for the right side and a for the left.
            for (int j = l; j <= nm; ++j) {
                int i = j + 1;
                g = rv1[i];
                y = w[i];
                h = s * g;
                g = c * g;
                z = hypotenuse(f, h);
                rv1[j] = z;
                c = f / z;
                s = h / z;
                f = x * c + g * s;
                g = g * c - x * s;
                h = y * s;
                y *= c;
                rotateColumns(v, cols, j, i, c, s);
                z = hypotenuse(f, h);
                w[j] = z;
                // With z zero any rotation will do, so c and s keep the values just used for v.
                if (z != 0.0) {
                    z = 1.0 / z;
                    c = f * z;
                    s = h * z;
                }
                f = c * g + s * y;
                x = c * y - s * g;
                rotateColumns(a, rows, j, i, c, s);
            }
            // The top of the block is now split off, and what remains at the bottom goes into
            // rv1[k] for the next pass to test.
            rv1[l] = 0.0;
            rv1[k] = f;
            w[k] = x;
        }
    }
}

} // namespace

int svdcmp(double** a, int rows, int cols, double* w, double** v) {
    std::vector<double> rv1;
    try {
        // The one allocation comes before a is changed, so a return of 0 leaves the matrix as it
        // was.
        rv1.assign(cols + 1, 0.0);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    double anorm = reduceToBidiagonal(a, rows, cols, w, rv1.data());
    // This must come before accumulateLeft, which overwrites the row reflections still kept in a.
    // The singular values come out unsorted, so callers have to search for the largest.
    accumulateRight(a, cols, v, rv1.data());
    accumulateLeft(a, rows, cols, w);
    diagonalise(a, rows, cols, w, v, rv1.data(), anorm);
    return 1;
}

int svdBackSubstitute(double** u, const double* w, double** v, int rows, int cols, const double* b, double* x) {
    std::vector<double> tmp;
    try {
        tmp.assign(cols + 1, 0.0);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    for (int j = 1; j <= cols; ++j) {
        // tmp[j] stays 0 for a cut singular value, which drops that direction instead of dividing
        // by zero. The test is for exact zero, so the caller has to zero small values beforehand.
        if (w[j] == 0.0) continue;
        double s = 0.0;
        for (int i = 1; i <= rows; ++i) s += u[i][j] * b[i];
        tmp[j] = s / w[j];
    }
    for (int j = 1; j <= cols; ++j) {
        double s = 0.0;
        for (int k = 1; k <= cols; ++k) s += v[j][k] * tmp[k];
        x[j] = s;
    }
    return 1;
}

int svdCovariance(double** v, int m, const double* w, double** cvm) {
    std::vector<double> wti;
    try {
        wti.assign(m + 1, 0.0);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    for (int i = 1; i <= m; ++i)
        if (w[i] != 0.0) wti[i] = 1.0 / (w[i] * w[i]);
    for (int i = 1; i <= m; ++i) {
        // The matrix is symmetric, so half of it is computed and mirrored.
        for (int j = 1; j <= i; ++j) {
            double sum = 0.0;
            for (int k = 1; k <= m; ++k) sum += v[i][k] * v[j][k] * wti[k];
            cvm[i][j] = cvm[j][i] = sum;
        }
    }
    return 1;
}

namespace {

// Scales every column of u[1..n][1..m] to unit length by a power of two (exact)
// and returns the factors, so that the relative singular-value threshold judges
// the shape of the problem and not the units of x. Powers of x differ by many
// orders of magnitude; unscaled, a good constant term would be cut as "small".
void equilibrateColumns(double** u, int n, int m, std::vector<double>& scale) {
    for (int j = 1; j <= m; ++j) {
        double norm = 0.0;
        // Accumulating through hypotenuse avoids squaring large powers of x.
        for (int i = 1; i <= n; ++i) norm = hypotenuse(norm, u[i][j]);
        scale[j] = 1.0;
        // A zero or non-finite length has no usable exponent; the column keeps factor 1.
        if (norm == 0.0 || !std::isfinite(norm)) continue;
        // The new length lies from 1 to just under 2. A length of 1000 has exponent 9, so the
        // factor is 1/512 and the length becomes about 1.95.
        scale[j] = std::ldexp(1.0, -std::ilogb(norm));
        for (int i = 1; i <= n; ++i) u[i][j] *= scale[j];
    }
}

// The design matrix in the polynomial's frame, t in place of x.
void fillDesign(const double* x, const double* y, const double* sig, int n, int m, const PolynomialFrame& frame,
                double** u, std::vector<double>& b, std::vector<double>& basis) {
    for (int i = 1; i <= n; ++i) {
        polynomialBasis(toDouble(frameCoordinate(frame, x[i])), basis.data(), m);
        // The row and its y value get the same weight, so a squared residual counts by 1 / sig². A
        // deviation of 0.5 gives weight 2 and counts fourfold.
        double weight = sig ? 1.0 / sig[i] : 1.0;
        for (int j = 1; j <= m; ++j) u[i][j] = basis[j] * weight;
        b[i] = y[i] * weight;
    }
}

// Rebuilds the columns of u from the scaled design matrix and the new v and
// w: u = A·D·V·diag(1/w), so that u, w and v stay one decomposition.
void rebuildLeftVectors(const double* x, const double* sig, int n, int m, const PolynomialFrame& frame, double** u,
                        double** v, const double* w, const std::vector<double>& scale, std::vector<double>& basis) {
    // The rows are computed afresh from x because svdcmp has overwritten the design matrix in u.
    for (int i = 1; i <= n; ++i) {
        polynomialBasis(toDouble(frameCoordinate(frame, x[i])), basis.data(), m);
        double weight = sig ? 1.0 / sig[i] : 1.0;
        for (int j = 1; j <= m; ++j) basis[j] *= weight * scale[j];
        for (int k = 1; k <= m; ++k) {
            double s = 0.0;
            for (int j = 1; j <= m; ++j) s += basis[j] * v[j][k];
            u[i][k] = s / w[k];
        }
    }
}

// Coefficient j of the scaled problem is that of t^(j-1) divided by
// scale[j]: the factors and the way from t to x folded into the rows of v,
// so that v·diag(1/w)·u^T·b gives the coefficients of x.
void foldIntoPowersOfX(const PolynomialFrame& frame, int m, const std::vector<double>& scale, double** v) {
    std::vector<DoubleDouble> column(m);
    for (int k = 1; k <= m; ++k) {
        // A design column multiplied by scale[j] gives a coefficient too large by 1 / scale[j]:
        // with scale 1/512, a solved 1024 stands for 2. The products stay in double-double because
        // the conversion that follows can cancel digits.
        for (int j = 1; j <= m; ++j) column[j - 1] = twoProduct(v[j][k], scale[j]);
        convertFramedToPower(frame, m, column.data());
        for (int j = 1; j <= m; ++j) v[j][k] = toDouble(column[j - 1]);
    }
}

// The fitted polynomial in powers of x - centre: coefficients of t^k scaled
// by 2^(-k·exponent).
void takeCentredSeries(const PolynomialFrame& frame, const std::vector<DoubleDouble>& c, int m,
                       CentredSeries* centred) {
    centred->centre = frame.centre;
    centred->coefficients.assign(m, 0.0);
    // With exponent 3, the coefficient of t² is multiplied by 2^-6 = 1/64.
    for (int k = 0; k < m; ++k) centred->coefficients[k] = toDouble(scaleByPowerOfTwo(c[k], -k * frame.exponent));
}

// At full rank the coefficients and the covariance of the scaled problem
// come from its normal equations in double-double; the decomposition then
// takes the covariance's own, and u follows. c (the scaled coefficients of
// t) stays as the decomposition gave it when the equations do not solve.
void refineAtFullRank(const double* x, const double* y, const double* sig, int n, int m, const PolynomialFrame& frame,
                      double** u, double** v, double* w, const std::vector<double>& scale, std::vector<double>& basis,
                      std::vector<DoubleDouble>& c) {
    NormalEquations ne;
    std::vector<DoubleDouble> solved, inverse;
    if (!buildNormalEquations(x, y, sig, n, m, frame, scale.data(), ne) || !solveNormalEquations(ne, solved, inverse))
        return;
    // Assigned only after both steps succeeded, so c never holds a partial solution.
    c = solved;
    std::vector<double> covariance(m * m);
    for (int k = 0; k < m * m; ++k) covariance[k] = toDouble(inverse[k]);
    if (takeCovarianceDecomposition(covariance, m, v, w))
        rebuildLeftVectors(x, sig, n, m, frame, u, v, w, scale, basis);
}

int runSvdFit(const double* x, const double* y, const double* sig, int n, double* a, int m, double** u, double** v,
              double* w, double* chisq, CentredSeries* centred, std::vector<double>& b, std::vector<double>& basis,
              std::vector<double>& scale) {
    const PolynomialFrame frame = framePolynomialData(x, n);
    fillDesign(x, y, sig, n, m, frame, u, b, basis);
    equilibrateColumns(u, n, m, scale);
    if (!svdcmp(u, n, m, w, v)) return 0;
    double wmax = 0.0;
    for (int j = 1; j <= m; ++j) wmax = std::max(wmax, w[j]);
    // The threshold is relative to the largest singular value: wmax = 50 cuts values below 5e-11.
    double thresh = kSingularThreshold * wmax;
    bool fullRank = true;
    for (int j = 1; j <= m; ++j) {
        if (w[j] < thresh) {
            w[j] = 0.0;
            fullRank = false;
        }
    }
    if (!svdBackSubstitute(u, w, v, n, m, b.data(), a)) return 0;
    std::vector<DoubleDouble> c(m);
    for (int j = 1; j <= m; ++j) c[j - 1] = DoubleDouble{a[j], 0.0};
    // Fewer points than coefficients cannot determine them all, so refinement is not tried then.
    if (fullRank && n >= m && allFinite(a, 1, m)) refineAtFullRank(x, y, sig, n, m, frame, u, v, w, scale, basis, c);
    // Removes the column factors. It has to follow the refinement, which works on the scaled
    // coefficients.
    for (int j = 1; j <= m; ++j) c[j - 1] = multiply(c[j - 1], scale[j]);
    foldIntoPowersOfX(frame, m, scale, v);
    // c keeps the coefficients of t, which the residuals and the centred series need below, while
    // the copy is converted to powers of x.
    std::vector<DoubleDouble> power = c;
    convertFramedToPower(frame, m, power.data());
    for (int j = 1; j <= m; ++j) a[j] = toDouble(power[j - 1]);
    if (fullRank) {
        *chisq = weightedChiSquare(x, y, sig, n, frame, c.data(), m);
        if (centred) takeCentredSeries(frame, c, m, centred);
        return 1;
    }
    // Below full rank the solution of least norm in the coefficients of x,
    // and the series and the residuals of that solution.
    projectToMinimumNorm(v, w, m, a);
    // The projection changed a, so the powers are taken from it again; c no longer describes this
    // solution.
    for (int j = 1; j <= m; ++j) power[j - 1] = DoubleDouble{a[j], 0.0};
    *chisq = weightedChiSquare(x, y, sig, n, PolynomialFrame{}, power.data(), m);
    if (centred) {
        // Negating the centre runs the conversion the other way, from powers of x to powers of x -
        // centre. With centre 5, the coefficients (0, 1) of x become (5, 1), since x = 5 + (x -
        // 5).
        const PolynomialFrame back{-frame.centre, 0};
        convertFramedToPower(back, m, power.data());
        takeCentredSeries(PolynomialFrame{frame.centre, 0}, power, m, centred);
    }
    return 1;
}

} // namespace

int svdFit(const double* x, const double* y, const double* sig, int n, double* a, int m, double** u, double** v,
           double* w, double* chisq, CentredSeries* centred) {
    if (n < 1 || m < 1) return 0;
    std::vector<double> b, basis, scale;
    try {
        b.assign(n + 1, 0.0);
        basis.assign(m + 1, 0.0);
        scale.assign(m + 1, 1.0);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    // Set up before any of the numerical work, so that the check after the fit covers all of it.
    FloatGuard guard;
    // Kept local so that *chisq is written on success alone. The arrays a, u, v and w may already
    // have changed when 0 is returned.
    double chi = 0.0;
    try {
        if (!runSvdFit(x, y, sig, n, a, m, u, v, w, &chi, centred, b, basis, scale)) return 0;
    } catch (const std::bad_alloc&) {
        return 0;
    }
    if (guard.failed() || !allFinite(a, 1, m) || !std::isfinite(chi)) {
        reportFloatError();
        return 0;
    }
    *chisq = chi;
    return 1;
}

} // namespace analysis
