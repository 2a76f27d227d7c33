// The normal equations of a polynomial least-squares fit formed and solved in
// double-double arithmetic, which carry the fit by singular value
// decomposition to full double accuracy.
//
// A backward-stable decomposition in double leaves errors of the rounding
// unit times the condition number κ of the design matrix in the covariance,
// and times κ² and the size of the residuals in the coefficients: two digits
// for every hundredfold more noise. The normal equations square κ, but in
// double-double (about 32 digits) and with the columns scaled to equal length
// their solution keeps 32 − 2·log10 κ digits, every digit of a double while κ
// stays below 1e8, and 8 at the threshold of the singular values (κ = 1e12).
//
// Work is in the coordinates of svdFit: powers of t, x in the polynomial's
// frame (polynomialframe.h), with the columns of the design matrix scaled,
// A·D (D = diag(scale), powers of two), its coefficients a/scale. Vectors and
// matrices of the fit are 1-based like those of svdFit.
#pragma once
#include <vector>

#include "analysis/doubledouble.h"
#include "analysis/polynomialframe.h"

namespace analysis {

// G·a = q of the scaled problem. Owned by the caller of buildNormalEquations.
struct NormalEquations {
    int m = 0;
    PolynomialFrame frame;
    std::vector<DoubleDouble> gram; // G, m×m row-major, 0-based
    std::vector<DoubleDouble> rhs;  // q, 0-based
};

// Sums the normal equations of the fit of y = sum a_j·t^(j-1), j = 1..m,
// t the coordinate of x in frame (|t| <= 1 at every point), to the points
// 1..n weighted by 1/sig (unit weights without sig), with the column factors
// scale[1..m]. y and sig are brought near 1 by powers of two first. False
// when the data hold a value that is not finite or a zero deviation (the
// fit's own checks then fail). May throw std::bad_alloc.
bool buildNormalEquations(const double* x, const double* y, const double* sig, int n, int m,
                          const PolynomialFrame& frame, const double* scale, NormalEquations& ne);

// Solves ne by a Cholesky decomposition in double-double: the scaled
// coefficients into a[0..m-1] and the inverse of G (the scaled covariance,
// 0-based m×m) into inverse. False when G is not numerically positive
// definite; a and inverse are then unchanged. May throw std::bad_alloc.
bool solveNormalEquations(const NormalEquations& ne, std::vector<DoubleDouble>& a, std::vector<DoubleDouble>& inverse);

// The covariance of the coefficients of x^0 .. x^(m-1) into
// covariance[1..m][1..m] from inverse, the scaled covariance of the
// coefficients of t (0-based m×m, as solveNormalEquations gives it), carried
// over in double-double.
void convertScaledCovariance(const PolynomialFrame& frame, const double* scale, int m,
                             const std::vector<DoubleDouble>& inverse, double** covariance);

// The covariance (X^T·W·X)^-1 of the coefficients of the polynomial fit of
// y = sum a_j·x^(j-1), j = 1..m, to the points 1..n weighted by 1/sig^2
// (unit weights without sig) into covariance[1..m][1..m]: formed and
// inverted in double-double with the columns scaled, so that every element
// keeps as many digits as the coefficients, where the square of the
// condition number exceeds what a double holds and a decomposition of the
// covariance in double loses the small elements of the diagonal; the
// equations are those of x in its frame, so that x far from 0 loses no more
// than x near 0. False for
// n < m, data that are not finite or a matrix that is not numerically
// positive definite; covariance is then unchanged. May throw std::bad_alloc.
bool polynomialCovariance(const double* x, const double* y, const double* sig, int n, int m, double** covariance);

// Replaces v[1..m][1..m] and w[1..m] by the eigen-decomposition of the
// positive definite covariance (0-based m×m): w the singular values of the
// design matrix, v its right singular vectors, so that
// V·diag(1/w^2)·V^T gives every element of the covariance back to a few
// rounding units of the diagonal beside it (Jacobi's method keeps that
// accuracy where a decomposition of the design matrix does not). False when
// it does not converge; v and w are then unchanged. May throw std::bad_alloc.
bool takeCovarianceDecomposition(const std::vector<double>& covariance, int m, double** v, double* w);

// With v folded (unscaled coordinates), removes from a[1..m] its part in the
// null space spanned by the columns k of v whose w[k] is 0, which leaves the
// fit as it is and gives the solution of least norm. May throw std::bad_alloc.
void projectToMinimumNorm(double** v, const double* w, int m, double* a);

// sum over the points of ((y_i - sum c_k·t_i^k) / sig_i)^2 (no division
// without sig), t_i the coordinate of x_i in frame and c[0..m-1], the
// residuals formed in double-double.
double weightedChiSquare(const double* x, const double* y, const double* sig, int n, const PolynomialFrame& frame,
                         const DoubleDouble* c, int m);

} // namespace analysis
