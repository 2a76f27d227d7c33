// Fitted curves and their table columns.
#include "chart/render/fitcurve.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <string>

#include "chart/layout/chartnames.h"
#include "chart/layout/curvecount.h"
#include "chart/layout/emitstate.h"
#include "chart/layout/emitters.h"
#include "chart/layout/numerickernels.h"
#include "chart/layout/numbertext.h"
#include "chart/layout/scaletransform.h"
#include "chart/model/chart.h"
#include "chart/model/chartdialogops.h"
#include "chart/model/drawingcoord.h"
#include "chart/render/curvepolyline.h"
#include "framework/base/memory.h"
#include "framework/base/missingvalue.h"
#include "framework/base/numbers.h"
#include "framework/resources/reslib.h"
#include "resources/stringids.h"
#include "table/formulacode.h"
#include "table/formulaeval.h"
#include "table/tablecells.h"
#include "table/tablewindowops.h"

namespace {

// Bits 1 to 8. Bit 0 is kCartesian, so on layoutMode the two tests never answer for the same bit.
constexpr int16_t kPolarBits = 0x1FE;                  // ChartAxis::valueMode, Chart::layoutMode
constexpr int16_t kCartesian = 0x01;                   // Chart::layoutMode
constexpr uint32_t kFitCurveCurveToTable = 0x1000000;  // ChartCurve::options5
constexpr uint32_t kFitCurveCurveInTable = 0x40000000; // ChartCurve::options5
constexpr int kFitFrom = 6;                            // ChartCurve::shapeValues
constexpr int kFitTo = 7;
constexpr uint16_t kFitCurveLineDrawFlags = 0x0800;
constexpr double kTwoPi = 6.283185307179586;
// No plot asks for more: a line of a million points is finer than any device.
constexpr int32_t kMostSteps = 1000000;
constexpr int32_t kMostTableRows = 1000000;
constexpr size_t kTitleLength = 80;

// Zero means a polynomial. The rest of the code uses the result as a yes or no to choose the
// header, the number of steps and whether a formula is compiled.
int32_t modelOf(const ChartCurve* curve) { return curve->fit ? curve->fit->model : 0; }

// The upper comparison also turns away positive infinity and anything above the missing value
// mark.
bool isFitCurveValue(double v) { return v < kMissingValue && !std::isnan(v); }

// Rows and columns count from 1. Anything outside the store reads as missing, so a curve whose
// column number is 0 needs no test of its own in the callers.
double cellOfFitCurve(const Chart* chart, int32_t row, int32_t column) {
    const ChartDataStore& s = chart->dataStore;
    if (!s.cells || row < 1 || row > s.rows || column < 1 || column > s.columns) return kMissingValue;
    return s.cells[row][column];
}

std::string numberText(double value, int16_t exponent) {
    char text[kNumberTextSize];
    formatDouble(text, value, 12, 0, exponent);
    return text;
}

// The column header: the kind of fit, the degree of a polynomial, and the
// curve's legend; slashes doubled, as table texts take them.
std::string headerOf(const ChartCurve* curve) {
    std::string header;
    if (modelOf(curve)) {
        header = std::string(getResString(ids::analysis::fitModelHeader)) + "\n";
    } else {
        header = getResString(ids::analysis::fitPolynomialHeader);
        header += std::to_string(curve->curveMode);
        header += getResString(ids::analysis::fitPolynomialHeaderEnd);
    }
    if (curve->legendText && *curve->legendText) header += std::string("\n") + curve->legendText;
    std::string escaped;
    // The doubling runs over the finished text, so slashes in the legend are covered too: "a/b"
    // becomes "a//b".
    for (char ch : header) {
        escaped += ch;
        if (ch == '/') escaped += '/';
    }
    return escaped;
}

// The table columns of the fit; 0 when a cell cannot be stored.
int16_t writeFitColumns(Chart* chart, const ChartAxis* xAxis, int32_t curveNumber, const FormulaCode* model,
                        const double* coefficients, const double* alpha, const double* beta) {
    ChartCurve* curve = &chart->slots[wrapCurveNumber(curveNumber)];
    auto* table = static_cast<TableDocument*>(chart->resultTable);
    std::string title =
        getResString(modelOf(curve) ? ids::analysis::fitModelHeader : ids::analysis::fitPolynomialHeader);
    // Only the dialog's title is cut. The column header comes from headerOf and keeps its full
    // length.
    if (title.size() > kTitleLength) title.resize(kTitleLength);
    // The stored limits may come in either order. The ordered copies below are what the dialog may
    // change, while the stored pair still decides which data rows get a fitted value.
    const double fitFrom = curve->shapeValues[kFitFrom], fitTo = curve->shapeValues[kFitTo];
    int16_t mode = 1;
    double from = std::min(fitFrom, fitTo), to = std::max(fitFrom, fitTo);
    // The axis's tick step, else a tenth of the range.
    double step = xAxis->majorStep;
    if (!(step > 0) || !std::isfinite(step)) step = (to - from) / 10.0;
    // A cancel counts as success: the caller still reports the drawn line, and resultColumn stays
    // where it was.
    if (!askCurveRange(chart, curveNumber, xAxis, title.c_str(), &mode, &from, &to, &step)) return 1;
    const int16_t exponent = getStatsForceExponent(curve);
    const int32_t c = chart->resultColumn;
    auto put = [&](int32_t line, int32_t column, const std::string& text) {
        if (setCellText(table, line, column, text.c_str(), 0)) return true;
        chart->stateFlags |= chartstate::error;
        return false;
    };
    const std::string header = headerOf(curve);
    auto f = [&](double x) { return evaluateFit(curve, model, coefficients, alpha, beta, x); };
    // A nonzero mode gives the fit at the chart's own data rows, with residuals beside it. Zero
    // gives a fresh X column from the dialog's range and step, with the fit beside it.
    if (mode) {
        if (!put(0, c, header) || !put(0, c + 1, getResString(ids::analysis::fitResidualHeader))) return 0;
        for (int32_t r = 1; r <= chart->dataStore.rows; ++r) {
            // Without an X column the row number serves as X.
            const double x = curve->xColumn ? cellOfFitCurve(chart, r, curve->xColumn) : r;
            // A skipped row leaves its cells unwritten, so results stay on the same row number as
            // their data.
            if (!isFitCurveValue(x) || !isInRange(x, fitFrom, fitTo)) continue;
            const double y = f(x);
            if (!put(r, c, numberText(y, exponent))) return 0;
            const double observed = cellOfFitCurve(chart, r, curve->yColumn);
            // The residual is fit minus observation: a fit of 5 against an observed 4.5 gives 0.5.
            // A missing observation still leaves the fitted value in its column.
            if (isFitCurveValue(observed) && !put(r, c + 1, numberText(y - observed, exponent))) return 0;
        }
    } else {
        if (!put(0, c, "X") || !put(0, c + 1, header)) return 0;
        // The dialog allows no step of 0 or less; one that comes all the
        // same gives the first row alone.
        for (int32_t row = 1; row <= kMostTableRows; ++row) {
            // X is computed from the row number, not by repeated adding, so rounding errors do not
            // pile up. From 0 to 10 with a step of 2.5, rows 1 to 5 are filled.
            const double x = from + (row - 1) * step;
            if (!(x <= to)) break;
            if (!put(row, c, numberText(x, exponent)) || !put(row, c + 1, numberText(f(x), exponent))) return 0;
            if (!(step > 0)) break;
        }
    }
    // The counter moves only after both columns are complete. An early return on a failed cell
    // leaves it on the column where this fit began.
    chart->resultColumn += 2;
    return 1;
}

} // namespace

FitSampling planFitSampling(const Chart* chart, const ChartAxis* xAxis, const ChartAxis* yAxis,
                            const ChartCurve* curve) {
    FitSampling s{};
    s.lo = std::min(curve->shapeValues[kFitFrom], curve->shapeValues[kFitTo]);
    s.hi = std::max(curve->shapeValues[kFitFrom], curve->shapeValues[kFitTo]);
    s.polar = (xAxis->valueMode & kPolarBits) ? 1 : 0;
    double length = 1.0;
    // The length is the plot's diagonal, or the full circle with the Y axis as radius. Axes of 3
    // and 4 give 5, hence 150 steps for a model and, for a polynomial of degree 2, trunc(9/7 *
    // 150) = 192.
    if (chart->layoutMode & kCartesian)
        length = std::hypot(xAxis->length, yAxis->length);
    else if (chart->layoutMode & kPolarBits)
        length = kTwoPi * yAxis->length;
    // An unusable length becomes 0, which the clamp below turns into a single step.
    if (!std::isfinite(length) || length < 0) length = 0;
    length = std::min(length, 1.0e6);
    double steps = 0;
    // A model truncates the length before multiplying, a polynomial afterwards: a length of 5.5
    // gives 150 steps for a model but 165 for degree 0.
    if (modelOf(curve))
        steps = 30.0 * std::trunc(length);
    else
        steps = std::trunc((std::max<int16_t>(curve->curveMode, 0) / 7.0 + 1.0) * length * 30.0);
    // At least one step: a plot under a centimetre still shows its model.
    s.n = static_cast<int32_t>(std::clamp(steps, 1.0, static_cast<double>(kMostSteps)));
    // The axis may run backwards, with its minimum above its maximum.
    const double xLow = std::min(xAxis->minimum, xAxis->maximum);
    const double xHigh = std::max(xAxis->minimum, xAxis->maximum);
    // A polar plot keeps negative X down to minus the upper axis limit. With an axis from 0 to 10
    // and a fit from -5, lo stays -5 here but becomes 0 on a plot that is not polar.
    if (s.polar && s.lo < -xHigh) s.lo = -xHigh;
    // A fit range wholly below the axis leaves lo above hi. fitSampleAt then returns hi as its
    // first sample and ends there.
    if (!s.polar && s.lo < xLow) s.lo = xLow;
    s.transform = xAxis->scaleTransform;
    if (s.transform != 0 && s.transform != 4) {
        s.transformed = 1;
        if (s.lo <= 0) s.lo = xAxis->minimum;
        const double span = transformScale(static_cast<uint8_t>(s.transform), s.hi) -
                            transformScale(static_cast<uint8_t>(s.transform), s.lo);
        // If the transform is a base 10 logarithm, a span of 2 with n = 150 gives log10(1.04),
        // about 0.017. That needs about 118 steps, within the n + 1 allowed, so it is kept.
        s.step = std::fabs(std::fmod(transformScale(static_cast<uint8_t>(s.transform), 1.0 + 3.0 * span / s.n), 1.0));
        // A step that would take more than n + 1 points (0 among them, which
        // never reached the end) becomes the plain division of the range.
        if (!(s.step > 0) || !std::isfinite(s.step) || span / s.step > s.n + 1.0) s.step = span / s.n;
    } else {
        s.step = (s.hi - s.lo) / s.n;
    }
    return s;
}

// Each sample depends on i alone, so no state is carried between calls.
double fitSampleAt(const FitSampling& s, int32_t i, bool* last) {
    double x = 0;
    if (i >= s.n + 1) {
        // Rounding can leave sample n just short of hi. This extra index makes the line end
        // exactly on it.
        x = s.hi;
    } else if (s.transformed) {
        const auto t = static_cast<uint8_t>(s.transform);
        x = inverseTransformScale(t, transformScale(t, s.lo) + i * s.step);
    } else {
        x = s.lo + i * s.step;
    }
    // The outer min lets hi win when lo lies above it. A NaN passes through both calls, and the
    // negated comparison below then ends the sampling.
    x = std::min(std::max(x, s.lo), s.hi);
    *last = !(x < s.hi) || i >= s.n + 1 || !(x >= s.lo - 1e-300);
    return x;
}

double evaluateFit(const ChartCurve* curve, const FormulaCode* model, const double* coefficients, const double* alpha,
                   const double* beta, double x) {
    const int d = std::max<int16_t>(curve->curveMode, 0);
    double y = 0;
    // The order of the tests matters: a power bit wins even when orthogonal bits are set too.
    // Orthogonal bits without both alpha and beta fall through to the model, and with no model y
    // stays 0.
    if (curve->options6 & fitform::power) {
        // A centre without recurrence: the series in powers of x - alpha[0].
        y = alpha && !beta ? evalPowerSeries(d, x - alpha[0], coefficients) : evalPowerSeries(d, x, coefficients);
    } else if ((curve->options6 & fitform::orthogonal) && alpha && beta) {
        y = evalOrthogonalSeries(d, x, alpha, beta, coefficients);
    } else if (modelOf(curve) && model) {
        // Parameter k of the model is coefficients[k - 1].
        double parameters[12] = {};
        // The clamp keeps the writes within parameters[1] to parameters[10]; slots not filled stay
        // 0. The caller must supply at least this many coefficients.
        const int count = std::clamp<int>(curve->fit->termCount, 0, 10);
        for (int k = 0; k < count; ++k) parameters[k + 1] = coefficients[k];
        int32_t errorId = 0;
        errno = 0;
        // Resets y because the failed call was given its address and may have written to it.
        if (!evaluateCompiledFormula(model, parameters, x, &y, &errorId)) y = 0;
    }
    // One bad point spoils nothing after it.
    errno = 0;
    return y;
}

int16_t drawFitCurve(Chart* chart, const ChartAxis* xAxis, const ChartAxis* yAxis, int32_t curveNumber,
                     const double* coefficients, const double* alpha, const double* beta, int32_t z) {
    ChartCurve* curve = &chart->slots[wrapCurveNumber(curveNumber)];
    // The model pointer refers into this holder, so it must live until the table columns are
    // written.
    FormulaCodeHolder compiled;
    const FormulaCode* model = nullptr;
    if (modelOf(curve)) {
        int16_t error = 0;
        const char* text = curve->curveText ? curve->curveText : "";
        // Compiling comes before any drawing, so a bad formula returns with no polygon started.
        if (!compileFormula(text, &compiled.code, &error, 1)) {
            showFormulaError(text, compiled.code.pos, error);
            return 0;
        }
        model = &compiled.code;
    }
    const FitSampling s = planFitSampling(chart, xAxis, yAxis, curve);
    const double yFloor = std::min(yAxis->minimum, yAxis->maximum);
    setAttributes(chart, &curve->line4, nullptr);
    setDrawFlags(chart, kFitCurveLineDrawFlags);
    pushPolygonPoint(chart, 0, 0, 0, 0);
    int32_t previousX = 0, previousY = 0, count = 0;
    int16_t inRange = 0, drawn = 0;
    bool last = false;
    // The loop ends only through last, which fitSampleAt sets at index n + 1 at the latest.
    for (int32_t i = 0; !last; ++i) {
        const double x = fitSampleAt(s, i, &last);
        double y = evaluateFit(curve, model, coefficients, alpha, beta, x);
        // Infinite or NaN results become the missing value and bypass the axis clamp.
        y = std::isfinite(y) ? clampToAxisType(yAxis->scaleTransform, y, yFloor) : kMissingValue;
        // Point 1 starts the line: on a polar chart no piece runs in to it.
        drawn |=
            addCurvePoint(chart, i + 1, x, y, s.polar, xAxis, yAxis, &previousX, &previousY, &inRange, &count, z, 0);
    }
    pushPolygonPoint(chart, 0, 0, 0, 2);
    // The table comes after the line is closed. A polynomial of degree 0 writes no columns, nor
    // does a curve with the in-table bit set. A failed cell returns 0 even though the line has
    // been drawn.
    if ((chart->stateFlags & chartstate::resultsToTable) && chart->resultTable &&
        (curve->options5 & kFitCurveCurveToTable) && !(curve->options5 & kFitCurveCurveInTable) &&
        (modelOf(curve) || curve->curveMode) &&
        !writeFitColumns(chart, xAxis, curveNumber, model, coefficients, alpha, beta))
        return 0;
    return drawn;
}
