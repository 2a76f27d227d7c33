// The regression of a curve, by the method its fit options choose.
#include "analysis/chart/curveregression.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "analysis/chart/curvebits.h"
#include "analysis/chart/regressiontext.h"
#include "analysis/medianline.h"
#include "analysis/normalequations.h"
#include "analysis/orthopoly.h"
#include "analysis/polynomialframe.h"
#include "analysis/resultlines.h"
#include "analysis/svdfit.h"
#include "analysis/xyerrorline.h"
#include "chart/layout/chartnames.h"
#include "chart/layout/curvecount.h"
#include "chart/layout/emitstate.h"
#include "chart/model/chart.h"
#include "chart/model/datastore.h"
#include "chart/render/fitcurve.h"
#include "chart/render/ownedblock.h"
#include "framework/base/alert.h"
#include "framework/base/matrix.h"
#include "resources/stringids.h"

namespace analysis {

namespace {

namespace fo = fitoption;

constexpr uint16_t kCurveRegressionFitLineFlags = 0x801;
constexpr int32_t kCurveRegressionLeastPoints = 2;

// A matrix of allocMatrix owned for one scope.
struct OwnedMatrix {
    double** rows = nullptr;
    OwnedMatrix(int32_t r, int32_t c) : rows(static_cast<double**>(allocMatrix(r, c, sizeof(double)))) {}
    ~OwnedMatrix() { freeMatrix(rows); }
    OwnedMatrix(const OwnedMatrix&) = delete;
    OwnedMatrix& operator=(const OwnedMatrix&) = delete;
};

enum class Method { none, svd, errorsInBoth, medianLine, orthogonal };

Method methodOf(uint32_t options) {
    if (options & (fo::svdPolynomialFit | fo::lineFitUncertaintiesAlt)) return Method::svd;
    // The straight line of the absolute merit: bit 0x8000 alone, with the
    // merit bit.
    if (options & fo::lineFitWithUncertainties) return (options & fo::absoluteMerit) ? Method::medianLine : Method::svd;
    if (options & fo::errorsInBothFit) return Method::errorsInBoth;
    if (options & (fo::orthogonalPolynomialFit | fo::straightLineFit)) return Method::orthogonal;
    return Method::none;
}

void switchRegressionOff(ChartCurve& c) {
    c.curveMode = 0;
    c.options &= ~curvebit::polynomialFit;
}

// The uncertainties of a fit with unit weights scaled by its residual
// variance; those of a fit with given sigma as they are.
void scaleUncertainties(RegressionFit& out, int32_t n, int16_t d) {
    GoodnessOfFit fit;
    fit.chiSquare = out.uncertainties[d + 1];
    fit.points = n;
    fit.parameters = d + 1;
    fit.givenSigma = out.givenSigma;
    const double scale = standardErrorScale(fit);
    for (int i = 0; i <= d; ++i) out.uncertainties[i] *= scale;
}

// The centred series of a fit as a recurrence of the orthogonal form:
// alpha[k] = centre and beta[k] = 0 make p_k = (x - centre)^k.
bool takeCentredForm(const CentredSeries& centred, int16_t d, RegressionFit& out) {
    if (!out.orthogonal.allocate(d + 2) || !out.alpha.allocate(d + 2) || !out.beta.allocate(d + 2)) return false;
    for (int k = 0; k <= d + 1; ++k) {
        out.orthogonal[k] = k <= d ? centred.coefficients[static_cast<size_t>(k)] : 0.0;
        out.alpha[k] = centred.centre;
        out.beta[k] = 0.0;
    }
    return true;
}

// The outcome of a method: -1 lack of memory, 0 failed fit, 1 fitted.
int fitBySvd(const double* x, const double* y, const double* weights, int32_t n, int16_t d, RegressionFit& out) {
    const int m = d + 1;
    OwnedMatrix u(n + 1, m + 1), v(m + 1, m + 1), covariance(m + 1, m + 1);
    OwnedBlock<double> a, w;
    if (!u.rows || !v.rows || !covariance.rows || !a.allocate(m + 1) || !w.allocate(m + 1) ||
        !out.coefficients.allocate(d + 2) || !out.uncertainties.allocate(d + 2))
        return -1;
    double chiSquare = 0;
    CentredSeries centred;
    if (!svdFit(x, y, weights, n, a.get(), m, u.rows, v.rows, w.get(), &chiSquare, &centred)) return 0;
    // At full rank the covariance straight from the normal equations in
    // double-double; a fit below full rank, or one whose equations do not
    // solve, takes it from the decomposition.
    bool fullRank = true;
    for (int k = 1; k <= m; ++k) fullRank = fullRank && w[k] > 0;
    bool direct = false;
    try {
        direct = fullRank && polynomialCovariance(x, y, weights, n, m, covariance.rows);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    if (!direct && !svdCovariance(v.rows, m, w.get(), covariance.rows)) return 0;
    for (int i = 0; i <= d; ++i) {
        out.coefficients[i] = a[i + 1];
        out.uncertainties[i] = std::sqrt(std::max(0.0, covariance.rows[i + 1][i + 1]));
    }
    out.coefficients[d + 1] = a[m];
    out.uncertainties[d + 1] = chiSquare;
    out.givenSigma = weights != nullptr;
    scaleUncertainties(out, n, d);
    return takeCentredForm(centred, d, out) ? 1 : -1;
}

int fitWithErrorsInBoth(const double* x, const double* y, const double* sy, const double* sx, int32_t n, int16_t d,
                        RegressionFit& out) {
    if (!out.coefficients.allocate(d + 2) || !out.uncertainties.allocate(d + 2)) return -1;
    const double* weights = sy;
    const double* extra = sx;
    // A deviation column missing counts as no error along that axis.
    std::vector<double> zeros, ones;
    if (!sx) zeros.assign(static_cast<size_t>(n) + 1, 0.0), sx = zeros.data();
    if (!sy) ones.assign(static_cast<size_t>(n) + 1, 1.0), sy = ones.data();
    double a = 0, b = 0, sa = 0, sb = 0, chiSquare = 0, q = 0;
    if (!fitLineWithXYErrors(x, y, n, sx, sy, &a, &b, &sa, &sb, &chiSquare, &q)) return 0;
    out.coefficients[0] = a;
    out.coefficients[1] = b;
    out.coefficients[d + 1] = chiSquare;
    out.uncertainties[0] = sa;
    out.uncertainties[1] = sb;
    out.uncertainties[d + 1] = chiSquare;
    out.givenSigma = weights != nullptr || extra != nullptr;
    scaleUncertainties(out, n, d);
    return 1;
}

int fitByMedianLine(const double* x, const double* y, int32_t n, int16_t d, RegressionFit& out) {
    if (!out.coefficients.allocate(d + 2)) return -1;
    double a = 0, b = 0, deviation = 0;
    if (!fitMedianLine(x, y, n, &a, &b, &deviation)) return 0;
    out.coefficients[0] = a;
    out.coefficients[1] = b;
    out.coefficients[d + 1] = deviation;
    return 1;
}

// Whether x lies farther from 0 than 256 times its half span.
bool farFromZero(const double* x, int32_t n) {
    const PolynomialFrame frame = framePolynomialData(x, n);
    return std::fabs(frame.centre) > std::ldexp(1.0, frame.exponent + 8);
}

int fitByOrthogonalPolynomials(const double* x, const double* y, int32_t n, int16_t d, RegressionFit& out) {
    OwnedBlock<double> work;
    if (!out.orthogonal.allocate(d + 2) || !out.alpha.allocate(n + 2) || !out.beta.allocate(n + 2) ||
        !out.coefficients.allocate(d + 2) || !work.allocate(orthoWorkSize(d) + 2))
        return -1;
    if (!fitOrthogonalPolynomial(d, work.get(), n, x, y, out.orthogonal.get(), out.alpha.get(), out.beta.get(),
                                 out.coefficients.get()))
        return 0;
    // The power series and its uncertainties from the same points with unit
    // weights, the same least-squares problem fitted in the centred frame:
    // the series of the orthogonal polynomials converts to powers of x in
    // double, which loses the coefficients of x far from 0 (day numbers,
    // Julian days). The curve stays that of the orthogonal polynomials.
    RegressionFit errors;
    const int outcome = fitBySvd(x, y, nullptr, n, d, errors);
    if (outcome < 0) return -1;
    if (outcome > 0) {
        if (!out.uncertainties.allocate(d + 2)) return -1;
        for (int i = 0; i <= d + 1; ++i) {
            out.uncertainties[i] = errors.uncertainties[i];
            out.coefficients[i] = errors.coefficients[i];
        }
        // The recurrence holds alpha as values of x: far from 0 against the
        // spread of x it keeps too few digits of x - alpha (a fit over hours
        // at Julian days drew 1e-9 off), and the curve takes the centred
        // series of the same polynomial.
        if (farFromZero(x, n))
            for (int k = 0; k <= d + 1; ++k) {
                out.orthogonal[k] = errors.orthogonal[k];
                out.alpha[k] = errors.alpha[k];
                out.beta[k] = errors.beta[k];
            }
    }
    return 1;
}

} // namespace

RegressionResult RegressionFit::result() const {
    const bool series = orthogonal.get() != nullptr;
    return RegressionResult{orthogonal.get(),
                            series ? alpha.get() : nullptr,
                            series ? beta.get() : nullptr,
                            uncertainties.get(),
                            coefficients.get(),
                            degree,
                            givenSigma};
}

int fitRegression(uint32_t fitOptions, int16_t d, const double* x, const double* y, const double* weights,
                  const double* extra, int32_t n, RegressionFit* out) {
    out->degree = d;
    switch (methodOf(fitOptions)) {
        case Method::svd: return fitBySvd(x, y, weights, n, d, *out);
        case Method::errorsInBoth: return fitWithErrorsInBoth(x, y, weights, extra, n, d, *out);
        case Method::medianLine: return fitByMedianLine(x, y, n, d, *out);
        case Method::orthogonal: return fitByOrthogonalPolynomials(x, y, n, d, *out);
        case Method::none: break;
    }
    return 0;
}

int16_t showPolyfit(Chart* chart, const ChartAxis* xAxis, const ChartAxis* yAxis, int32_t curve, const double* x,
                    const double* y, const double* weights, const double* extra, int32_t n, int32_t z) {
    ChartCurve& c = chart->slots[wrapCurveNumber(curve)];
    const int16_t d = c.curveMode;
    if (d <= 0) return 1;
    if (n < kCurveRegressionLeastPoints) {
        showMessage(ids::analysis::tooFewPoints, 1, tableColumnOf(chart->dataStore, c.yColumn),
                    kCurveRegressionLeastPoints);
        return 0;
    }
    setAttributes(chart, &c.line4, nullptr);
    setDrawFlags(chart, kCurveRegressionFitLineFlags);
    const Method method = methodOf(c.options6);
    if (method == Method::none) {
        debugMessage("no usable fitflag in showPolyfit() plineobj");
        c.legendSymbolWord |= 0x1;
        return 0;
    }
    RegressionFit fit;
    const int outcome = fitRegression(c.options6, d, x, y, weights, extra, n, &fit);
    if (outcome < 0) {
        chart->stateFlags |= chartstate::resultWriteFailed;
        return 0;
    }
    // A failed fit switches the regression off; it has no curve to draw
    // and nothing to write.
    if (outcome == 0) {
        if (method != Method::errorsInBoth) switchRegressionOff(c);
        return 0;
    }
    // The series of the orthogonal polynomials; the power series of the
    // other polynomial fits in powers of x - centre, where the powers of x
    // far from 0 do not cancel each other's digits; the straight lines of
    // the other methods in their coefficients.
    int16_t drawn = 0;
    if (method == Method::orthogonal)
        drawn = drawFitCurve(chart, xAxis, yAxis, curve, fit.orthogonal.get(), fit.alpha.get(), fit.beta.get(), z);
    else if (fit.orthogonal.get())
        drawn = drawFitCurve(chart, xAxis, yAxis, curve, fit.orthogonal.get(), fit.alpha.get(), nullptr, z);
    else
        drawn = drawFitCurve(chart, xAxis, yAxis, curve, fit.coefficients.get(), nullptr, nullptr, z);
    const RegressionResult result = fit.result();
    if (!writeRegressionText(chart, x, y, n, curve, result)) drawn = 0;
    c.legendSymbolWord |= 0x1;
    return drawn;
}

} // namespace analysis
