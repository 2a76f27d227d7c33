// The special functions of the analyses: log gamma, incomplete gamma and beta
// functions, the chi-square probability and an approximate t probability.
// None stops the caller: bad arguments and series that do not converge are
// written to the debug log and the function goes on with the value it has.
#pragma once
#include <cstdint>

namespace analysis {

// ln Gamma(x) for x > 0.
double logGamma(double x);

// P(a, x) by its series into *gamser, ln Gamma(a) into *gln. Returns 1 when the
// final exponential had to be clamped, else 0.
int16_t gser(double* gamser, double a, double x, double* gln);

// Q(a, x) by its continued fraction into *gammcf, ln Gamma(a) into *gln.
// Returns 1 when the final exponential had to be clamped, else 0.
int16_t gcf(double* gammcf, double a, double x, double* gln);

// Q(a, x) = 1 - P(a, x). With half the degrees of freedom and half the
// chi-square value: the probability that chi-square exceeds the value.
double getChiProb(double a, double x);

// ln Q(df/2, chiSquare/2): the natural logarithm of the probability that a
// chi-square of df degrees of freedom exceeds chiSquare (scipy's
// chi2.logsf), finite wherever the tail is, far below the smallest double:
// no exponential is taken. 0 for chiSquare <= 0, -infinity for an infinite
// chiSquare, NaN for df <= 0 or a NaN.
double logChiSquareTail(double df, double chiSquare);

// The continued fraction of the incomplete beta function.
double BETACF(double a, double b, double x);

// I_x(a, b), the regularised incomplete beta function.
double BETAI(double a, double b, double x);

// Approximate two-tailed error probability of t with df degrees of freedom,
// by a normal approximation of F = t^2.
double tProbability(double df, double t);

} // namespace analysis
