// The regression of a curve: a polynomial by singular value decomposition
// with the uncertainties of its coefficients, a straight line with errors in
// both coordinates or by least absolute deviations, or a polynomial by
// orthogonal polynomials, chosen by the curve's fit options; its curve is
// drawn and its result text written.
#pragma once
#include <cstdint>

#include "analysis/chart/regressiontext.h"
#include "chart/render/ownedblock.h"

struct Chart;
struct ChartAxis;

namespace analysis {

// The results of a regression of degree d, owned (0-based arrays of
// RegressionResult).
struct RegressionFit {
    OwnedBlock<double> coefficients;
    OwnedBlock<double> uncertainties;
    OwnedBlock<double> orthogonal;
    OwnedBlock<double> alpha;
    OwnedBlock<double> beta;
    int16_t degree = 0;
    bool givenSigma = false;
    RegressionResult result() const;
};

// Fits a polynomial of degree d >= 1 to x[1..n], y[1..n] by the method
// that the fit options (ChartCurve::options6) choose: singular value
// decomposition with the standard deviations `weights` (null: unit
// weights), a straight line with errors in both coordinates (X deviations
// `extra`), a straight line by least absolute deviations (bit 0x8000 with
// the absolute merit 0x2), or orthogonal polynomials. The uncertainties of
// a fit with unit weights (all but the least absolute deviations give them)
// are scaled by its residual variance, chi-square / (n - d - 1), as R's lm
// gives them; those of a fit with given deviations are not. 1 fitted; 0
// when the fit failed or the options name no method; -1 when memory ran
// out.
int fitRegression(uint32_t fitOptions, int16_t d, const double* x, const double* y, const double* weights,
                  const double* extra, int32_t n, RegressionFit* out);

// Fits curve `curve` (numbers above 32 fold) to x[1..n], y[1..n] with the
// standard deviations `weights` (null: unit weights) and, for errors in
// both coordinates, the X deviations `extra`; draws the fitted curve at
// depth z and writes the regression text. Nonzero when the fitted curve
// was drawn; 1 for degree 0 (nothing to do); 0 for fewer than 2 points
// (message 0x0EA10028), lack of memory, a failed fit (the regression is
// then switched off for the curve) or a failed text.
int16_t showPolyfit(Chart* chart, const ChartAxis* xAxis, const ChartAxis* yAxis, int32_t curve, const double* x,
                    const double* y, const double* weights, const double* extra, int32_t n, int32_t z);

} // namespace analysis
