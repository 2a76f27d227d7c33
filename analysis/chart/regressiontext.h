// The result text of a curve's regression: goodness of fit over the curve's
// fit range, the equation, the parameters with their uncertainties and the
// statistics block, as a block of the chart's result text, and with the
// chart's result table the equation and the parameters as table columns.
#pragma once
#include <cstdint>

struct Chart;
struct ChartCurve;

namespace analysis {

// ChartCurve::options6 (fitOptions): the regression methods and the text.
namespace fitoption {
constexpr uint32_t absoluteMerit = 0x2;
constexpr uint32_t svdPolynomialFit = 0x80;
constexpr uint32_t errorsInBothFit = 0x800;
constexpr uint32_t showRegressionText = 0x2000;
constexpr uint32_t straightLineFit = 0x4000;
constexpr uint32_t lineFitWithUncertainties = 0x8000;
constexpr uint32_t orthogonalPolynomialFit = 0x10000;
constexpr uint32_t lineFitUncertaintiesAlt = 0x20000;
// The methods whose fits give uncertainties and a power series.
constexpr uint32_t uncertaintyKinds = 0x28880;
} // namespace fitoption

// The results of a regression of degree d as the text takes them. Arrays
// are 0-based and borrowed. A power-series fit gives `coefficients`
// (d + 2 entries, entry d + 1 chi-square or the highest coefficient again)
// and `uncertainties` (d + 2 entries, the last one chi-square; null for a
// fit without them); an orthogonal fit gives in addition `orthogonal`
// (d + 1 entries) and its recurrence arrays `alpha` and `beta`, and the
// uncertainties of its power series. A polynomial fitted by singular value
// decomposition gives the same series in powers of x - centre (alpha all the
// centre, beta all 0), in which its values are taken.
struct RegressionResult {
    const double* orthogonal;
    const double* alpha;
    const double* beta;
    const double* uncertainties;
    const double* coefficients;
    int16_t degree;
    // The uncertainties come from the points' given sigma; without it they
    // are scaled by the residual variance.
    bool givenSigma = false;
};

// The goodness of fit over the points of x[1..n] inside the curve's fit
// range: their count m, the degrees of freedom m - (d + 1), the correlation
// coefficient r (negative for a line of negative slope; 0 and a mean
// square of 0 without degrees of freedom) and the mean square of the
// residuals' deviations from their mean.
struct RegressionQuality {
    int32_t m = 0;
    int32_t df = 0;
    double r = 0;
    double meanSquare = 0;
};
RegressionQuality measureRegression(const ChartCurve& curve, const RegressionResult& fit, const double* x,
                                    const double* y, int32_t n);

// Writes the text of the regression of curve `curve` (numbers above 32
// write nothing) fitted to x[1..n], y[1..n]. 1 when written or not wanted;
// 0 for a degree above 26, and when a line or a cell cannot be stored (the
// chart's resultWriteFailed set, the text left as it was; cells already
// written stay).
int16_t writeRegressionText(Chart* chart, const double* x, const double* y, int32_t n, int32_t curve,
                            const RegressionResult& result);

} // namespace analysis
