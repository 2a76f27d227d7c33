// The frame in which a polynomial is fitted: x centred on the middle of the
// data and scaled by a power of two to t = (x - centre)·2^-exponent, |t| <= 1.
//
// The powers 1, x, x², ... of x far from 0 (day numbers near 45 000, Julian
// days near 2.45e6) are nearly parallel: a cubic over a few days at Julian
// days has a design matrix of condition number 3e19 (columns scaled),
// beyond what any decomposition in double resolves. In t the same fit is as well conditioned
// as one near 0; its coefficients are then carried over to x in
// double-double, which keeps every digit a double can hold of each.
#pragma once

#include "analysis/doubledouble.h"

namespace analysis {

struct PolynomialFrame {
    double centre = 0.0;
    int exponent = 0;
};

// The frame of the points x[1..n]: the centre half-way between the least and
// the greatest value, the scale the power of two at or above half their span
// (1 when all are equal). Values that are not finite give the frame of t = x,
// and the fit's own checks then fail on them.
PolynomialFrame framePolynomialData(const double* x, int n);

// t of x, exactly (barring overflow or underflow).
DoubleDouble frameCoordinate(const PolynomialFrame& frame, double x);

// Replaces c[0..m-1], the coefficients of t^0 .. t^(m-1), by those of
// x^0 .. x^(m-1) of the same polynomial.
void convertFramedToPower(const PolynomialFrame& frame, int m, DoubleDouble* c);

// sum over k of c[k]·t^k at x by Horner's rule in double-double.
DoubleDouble evaluateFramed(const PolynomialFrame& frame, int m, const DoubleDouble* c, double x);

} // namespace analysis
