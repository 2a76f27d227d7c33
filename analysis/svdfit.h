// General linear least squares by singular value decomposition.
//
// Vectors are 1-based arrays of doubles (element 0 unused); matrices are tables
// of row pointers, 1-based in both indices (as made by allocMatrix with one row
// and column more than used). The caller owns every array.
#pragma once
#include <vector>

namespace analysis {

// Relative threshold below which a singular value counts as zero.
constexpr double kSingularThreshold = 1e-12;

// A fitted polynomial as sum c_k·(x - centre)^k, k = 0..m-1 (coefficients
// 0-based), the form that keeps its values where the powers of x far from 0
// cancel each other's digits. Owned by the caller of svdFit.
struct CentredSeries {
    double centre = 0.0;
    std::vector<double> coefficients;
};

// Fits y = sum a[j]·x^(j-1), j = 1..m, to the points x[1..n], y[1..n] with the
// standard deviations sig[1..n] (or unit weights when sig is null).
// u: n + 1 rows by m + 1 columns, v: m + 1 by m + 1, w: m + 1 doubles.
// The fit is made in powers of x centred on the data and scaled
// (polynomialframe.h) and carried over to powers of x in double-double.
// On return u, w and v hold the decomposition of the weighted design matrix
// in the centred powers after its columns were scaled to equal length; v is
// folded back so that svdBackSubstitute and svdCovariance give the
// coefficients a and their covariance directly. At full rank the coefficients and the covariance come
// from the normal equations in double-double (normalequations.h), and w and
// v from the covariance, so that svdCovariance gives it to full accuracy;
// below full rank a is the solution of least norm. *chisq is the weighted
// sum of squared residuals (the plain sum without sig), formed in
// double-double. With centred, the same polynomial in powers of x - centre
// goes there too.
// Returns 1; 0 when memory runs out or n or m is below 1 (no message), or after
// a floating-point failure (message shown).
int svdFit(const double* x, const double* y, const double* sig, int n, double* a, int m, double** u, double** v,
           double* w, double* chisq, CentredSeries* centred = nullptr);

// Decomposes a[1..rows][1..cols] = U·diag(w)·V^T in place (a becomes U).
// Returns 1, or 0 when memory runs out.
int svdcmp(double** a, int rows, int cols, double* w, double** v);

// x = V·diag(1/w)·U^T·b, a zero w contributing nothing. Returns 1, or 0 when
// memory runs out.
int svdBackSubstitute(double** u, const double* w, double** v, int rows, int cols, const double* b, double* x);

// cvm[i][j] = sum over k of v[i][k]·v[j][k]/w[k]^2 (0 for w[k] = 0), i, j = 1..m.
// Returns 1, or 0 when memory runs out.
int svdCovariance(double** v, int m, const double* w, double** cvm);

// values[1..m] = 1, x, x^2, ..., x^(m-1).
void polynomialBasis(double x, double* values, int m);

// sqrt(a^2 + b^2) without destructive overflow or underflow.
double hypotenuse(double a, double b);

} // namespace analysis
