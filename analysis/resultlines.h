// The result texts of fits, built line by line in a growing heap text, and
// the block of goodness-of-fit statistics that closes a regression text.
#pragma once
#include <cstdint>
#include <string>

struct Chart;
struct ChartCurve;

namespace analysis {

// Appends the line and a line feed to the owned heap text (null: empty). A
// null or empty line appends nothing. 1, or 0 (text unchanged) when memory
// runs out.
int16_t appendResultLine(char** text, const char* line);

// Appends label + variance label + "  = " + the variance, and label +
// deviation label + "  = " + its square root, both in the chart's result
// number format. 1, or 0 when a line cannot be appended.
int16_t appendVarianceLines(const Chart* chart, const char* label, char** text, double variance);

// The goodness of a least-squares fit of `points` points with `parameters`
// free parameters: its chi-square (the sum of the squared residuals, each
// divided by its point's sigma when the points gave one), whether they did,
// and R² of the fitted values.
struct GoodnessOfFit {
    double chiSquare = 0;
    int32_t points = 0;
    int32_t parameters = 0;
    bool givenSigma = false;
    double rSquare = 0;
};

// The factor of the standard errors of a fit with unit weights: the root of
// the residual variance chi-square / (points - parameters), by which the
// errors from the inverse curvature are scaled (as R's lm and nls and
// scipy's curve_fit do). 1 for a fit with given sigma; 0 without degrees
// of freedom, where the residuals tell nothing of the points' scatter.
double standardErrorScale(const GoodnessOfFit& fit);

// Appends "Goodness of Fit:", the line of chi-square, the degrees of freedom
// and chi-square per degree of freedom, then with given sigma the
// probability p of a chi-square at least as large (its upper tail; a p below
// 1E-5 in exponent form, however small), with unit weights R² and the
// residual standard error instead. Without degrees of freedom only
// chi-square. 1, or 0 when a line cannot be appended.
int16_t appendGoodnessOfFit(const Chart* chart, char** text, const GoodnessOfFit& fit);

// Appends the line that says where the parameters' errors come from: the
// given sigma, or the residual variance.
int16_t appendErrorSourceLine(char** text, bool givenSigma);

// "p = " and a probability from its natural logarithm: 5 decimals from
// 1E-5 on, below in exponent form with 4 decimals ("p = 3.2146E-12", also
// far below the smallest double; never 0); `comma` writes a decimal comma.
std::string probabilityText(double logP, bool comma);

// Appends the statistics of a fit of n points with df degrees of freedom,
// correlation coefficient r and mean square of the residuals: the residual
// variance and deviation with the divisors n and (when n - df > 0) n - k,
// r, df, the error probability of r and the coefficients of determination.
// Nothing when df < 1 or n < 2. 1, or 0 when a line cannot be appended (the
// lines appended so far stay; the caller discards the text).
int16_t appendRegressionStatistics(const Chart* chart, const ChartCurve* curve, char** text, int32_t n, int32_t df,
                                   double r, double meanSquare);

} // namespace analysis
