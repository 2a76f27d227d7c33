// Interpolated curves: cubic spline, smoothing spline and Akima.
#include "analysis/chart/curveinterpolation.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "analysis/akima.h"
#include "analysis/chart/curvebits.h"
#include "analysis/cubicspline.h"
#include "analysis/floatguard.h"
#include "analysis/smoothingspline.h"
#include "chart/layout/chartnames.h"
#include "chart/layout/curvecount.h"
#include "chart/layout/emitstate.h"
#include "chart/layout/emitters.h"
#include "chart/layout/resultcells.h"
#include "chart/layout/scaletransform.h"
#include "chart/layout/valuemapping.h"
#include "chart/model/chart.h"
#include "chart/model/chartdialogops.h"
#include "chart/model/datastore.h"
#include "chart/model/drawingcoord.h"
#include "chart/render/curvepolyline.h"
#include "chart/render/ownedblock.h"
#include "framework/base/alert.h"
#include "framework/base/missingvalue.h"
#include "framework/resources/reslib.h"
#include "resources/stringids.h"
#include "table/tablecells.h"

namespace analysis {

namespace {

namespace cb = curvebit;

constexpr int32_t kCurveInterpolationLeastPoints = 4;
constexpr int kCurveInterpolationFitFrom = 6; // ChartCurve::shapeValues
constexpr int kCurveInterpolationFitTo = 7;
constexpr uint16_t kCurveLineFlags = 0x800;
// Bits 1 to 8 of the mode word. kPlainValues is bit 0, so the two masks do not overlap.
constexpr int16_t kCurveInterpolationAngleUnits = 0x1FE; // ChartAxis::valueMode
constexpr int16_t kPlainValues = 0x01;
constexpr double kStepsPerCm = 30.0;
constexpr double kDrawingUnitsPerCm = 10000.0;
// An interval that would take more steps leaves the page far behind: this
// many draw it finer than any device shows.
constexpr double kMostStepsPerInterval = 100000.0;
// Ends the table loop when the step is tiny against the range: 0 to 10 by 1e-9 stops after this
// many rows.
constexpr int32_t kMostTableRows = 1000000;

enum class Kind { cubic, smoothing, akima };

// The interpolant set up over the points.
struct Interpolant {
    Kind kind;
    // Both arrays are borrowed and 1-based; they must outlive the interpolant.
    const double* x;
    const double* y;
    int32_t n;
    OwnedBlock<double> y2;         // cubic spline: second derivatives
    OwnedBlock<double> a, b, c, d; // smoothing spline: the pieces

    // The value at xv, on piece j (x[j] <= xv <= x[j+1]) where known.
    double at(double xv, int32_t j) const {
        // Only the smoothing spline uses j. The other two get the whole arrays with n and no piece
        // number, so a wrong j spoils the smoothing spline alone.
        switch (kind) {
            case Kind::cubic: {
                double v = 0;
                splineValue(xv, x, y, y2.get(), &v, n);
                return v;
            }
            case Kind::smoothing: return evalSmoothingSpline(j, xv, x, a.get(), b.get(), c.get(), d.get());
            case Kind::akima: return akimaInterpolate(x, y, n, xv);
        }
        return 0;
    }
    // The piece of xv: the last j with x[j] <= xv, 1 before the first
    // point, n from the last point on.
    int32_t pieceOf(double xv) const {
        // The negated test also sends a NaN to piece 1. With x = 1, 2, 4 (n = 3), xv = 3 finds
        // x[3] as the first larger value and gives piece 2; xv = 4 finds none and gives 3, which
        // is n.
        if (!(xv >= x[1])) return 1;
        const double* end = x + n + 1;
        return static_cast<int32_t>(std::upper_bound(x + 1, end, xv) - x) - 1;
    }
};

Kind kindOf(uint32_t options) {
    // The order of the tests decides when several bits are set: cubic before smoothing before
    // Akima. Akima is also the answer for no bit at all, so the caller has to rule that case out
    // first.
    if (options & cb::cubicSpline) return Kind::cubic;
    if (options & cb::smoothingSpline) return Kind::smoothing;
    return Kind::akima;
}

// Allocates and computes what the interpolant needs; false when memory
// runs out or the smoothing spline fails.
bool setUp(Interpolant& f, const ChartCurve& c, const double* weights) {
    const int32_t n = f.n;
    if (f.kind == Kind::cubic) {
        // Scratch space for this one computation, released on return; only y2 is kept for later
        // evaluation.
        OwnedBlock<double> work;
        if (!f.y2.allocate(n + 2) || !work.allocate(n + 2)) return false;
        // The two zeros are the end slopes, which give the spline its flat ends. No result is
        // checked here: a numeric failure shows in the caller's FloatGuard.
        splineSecondDerivatives(0.0, 0.0, f.x, f.y, f.y2.get(), work.get(), n);
        return true;
    }
    if (f.kind == Kind::smoothing) {
        if (!f.a.allocate(n + 5) || !f.b.allocate(n + 5) || !f.c.allocate(n + 5) || !f.d.allocate(n + 5)) return false;
        return smoothingSpline(n, f.x, f.y, weights, f.a.get(), f.b.get(), f.c.get(), f.d.get(),
                               getSmoothingParameter(&c)) != 0;
    }
    return true;
}

// The steps of interval j: 30 per centimetre of its length on the page
// between the values y0 and y1 at its ends (drawable values).
int32_t stepsOf(Chart* chart, const Interpolant& f, int32_t j, const ChartAxis* xAxis, const ChartAxis* yAxis,
                double y0, double y1) {
    const double x0 = f.x[j], x1 = f.x[j + 1];
    double length = 0;
    // On plain axes the length uses the straight line between the transformed end points, so a
    // logarithmic or similar scale counts as it appears on the page. On other axes both ends are
    // mapped to drawing units first; if either cannot be mapped, the length stays 0 and the
    // interval gets one step.
    if (xAxis->valueMode & kPlainValues) {
        const auto tx = static_cast<uint8_t>(xAxis->scaleTransform);
        const auto ty = static_cast<uint8_t>(yAxis->scaleTransform);
        const double dx = (transformScale(tx, x1) - transformScale(tx, x0)) * xAxis->scaleFactor;
        const double dy = (transformScale(ty, y1) - transformScale(ty, y0)) * yAxis->scaleFactor;
        length = std::hypot(dx, dy);
    } else {
        int32_t px0 = 0, py0 = 0, px1 = 0, py1 = 0;
        if (mapPolarPoint(chart, &px0, &py0, x0, y0, xAxis, yAxis, 0) &&
            mapPolarPoint(chart, &px1, &py1, x1, y1, xAxis, yAxis, 0))
            length = std::hypot(double(px1) - px0, double(py1) - py0) / kDrawingUnitsPerCm;
    }
    // An interval 2.55 cm long gives 76.5, cut to 76 steps; one of 0.02 cm gives 0.6, cut to 0 and
    // raised to 1 below.
    const double steps = std::trunc(kStepsPerCm * length);
    // The result must be at least 1 because the caller divides by it. The negated test catches a
    // NaN length too.
    if (!(steps >= 1)) return 1;
    // The cap is applied while the value is still a double, so a huge length cannot overflow the
    // conversion to an integer.
    return static_cast<int32_t>(std::min(steps, kMostStepsPerInterval));
}

// The polyline of the interpolant over [lo, hi].
int16_t drawInterpolant(Chart* chart, const Interpolant& f, const ChartAxis* xAxis, const ChartAxis* yAxis, double lo,
                        double hi, int32_t z) {
    const double yFloor = std::min(yAxis->minimum, yAxis->maximum);
    const auto polar = static_cast<int16_t>(xAxis->valueMode & kCurveInterpolationAngleUnits);
    setDrawFlags(chart, kCurveLineFlags);
    // This call with 0 as its last argument and the one with 2 after the loop bracket the points
    // of a single polyline.
    pushPolygonPoint(chart, 0, 0, 0, 0);
    // These variables carry the state from one addCurvePoint call to the next, across the
    // intervals, so they must not be reset per interval.
    int32_t previousX = 0, previousY = 0, count = 0, index = 0;
    int16_t inRange = 0, drawn = 0;
    for (int32_t j = 1; j < f.n; ++j) {
        // The ends are evaluated once, for the length and for the line.
        const double y0 = clampToAxisType(yAxis->scaleTransform, f.at(f.x[j], j), yFloor);
        const double y1 = clampToAxisType(yAxis->scaleTransform, f.at(f.x[j + 1], j), yFloor);
        const int32_t steps = stepsOf(chart, f, j, xAxis, yAxis, y0, y1);
        const double h = (f.x[j + 1] - f.x[j]) / steps;
        for (int32_t k = 0; k <= steps; ++k) {
            // The last step takes the data point itself, because x[j] + steps * h may miss it by
            // rounding.
            const double xv = k == steps ? f.x[j + 1] : f.x[j] + k * h;
            // The line begins and ends at the outermost steps inside the limits, not exactly on lo
            // and hi. Skipped steps do not advance index, so the points handed on stay numbered
            // from 1 without gaps.
            if (xv < lo || xv > hi) continue;
            const double value = k == 0       ? y0
                                 : k == steps ? y1
                                              : clampToAxisType(yAxis->scaleTransform, f.at(xv, j), yFloor);
            // An inner data point is passed twice, as the end of one interval and the start of the
            // next.
            drawn |= addCurvePoint(chart, ++index, xv, value, polar, xAxis, yAxis, &previousX, &previousY, &inRange,
                                   &count, z, 0);
        }
    }
    pushPolygonPoint(chart, 0, 0, 0, 2);
    return drawn;
}

StringId titleOf(Kind kind) {
    switch (kind) {
        case Kind::cubic: return ids::analysis::cubicSplineTitle;
        case Kind::smoothing: return ids::analysis::smoothingSplineTitle;
        case Kind::akima: return ids::analysis::akimaTitle;
    }
    return ids::analysis::akimaTitle;
}

// Turns each slash into two: "a/b" becomes "a//b".
std::string doubledSlashes(const std::string& text) {
    std::string out;
    for (char ch : text) out += ch == '/' ? std::string("//") : std::string(1, ch);
    return out;
}

double cellOf(const Chart* chart, int32_t row, int32_t column) {
    const ChartDataStore& s = chart->dataStore;
    // Rows and columns count from 1. A position outside the store reads as missing, which the
    // caller skips.
    if (!s.cells || row < 1 || row > s.rows || column < 1 || column > s.columns) return kMissingValue;
    return s.cells[row][column];
}

// The table of the interpolated values; false when a cell cannot be
// stored. A cancelled range writes nothing.
bool writeInterpolationTable(Chart* chart, const Interpolant& f, const ChartCurve& c, int32_t curve,
                             const ChartAxis* xAxis, const ChartAxis* yAxis) {
    auto* table = static_cast<TableDocument*>(chart->resultTable);
    const std::string title = getResString(titleOf(f.kind));
    const double fitFrom = c.shapeValues[kCurveInterpolationFitFrom], fitTo = c.shapeValues[kCurveInterpolationFitTo];
    // Mode 0 lists evenly spaced x values, a nonzero mode the chart's own rows. The smoothing
    // spline starts with the rows.
    int16_t mode = f.kind == Kind::smoothing ? 1 : 0;
    double from = std::min(fitFrom, fitTo), to = std::max(fitFrom, fitTo);
    double step = xAxis->majorStep;
    // Without a usable major step the range is cut into ten parts: 0 to 5 gives 0.5.
    if (!(step > 0) || !std::isfinite(step)) step = (to - from) / 10.0;
    // The call can change the mode, the range and the step, so the checks made above no longer
    // hold for them and the loop below tests the step again.
    if (!askCurveRange(chart, curve, xAxis, title.c_str(), &mode, &from, &to, &step)) return true;
    const int32_t column = chart->resultColumn;
    // Just the title has its slashes doubled; the legend text is appended as it stands.
    std::string header = doubledSlashes(title);
    if (c.legendText && *c.legendText) header += std::string("\n") + c.legendText;
    if (!setCellText(table, 0, column + 1, header.c_str(), 0) || !setCellText(table, 0, column, "X", 0)) return false;
    auto put = [&](int32_t row, double xv) {
        if (!setCellValue(table, xAxis, row, column, xv, 0, 0)) return false;
        // The chosen range may reach beyond the fit range. Such a row gets its x but no
        // interpolated value, and still counts as stored.
        if (!isInRange(xv, fitFrom, fitTo)) return true;
        // The value goes in without the clamping to the axis type that the drawn line gets, so
        // table and line can differ there.
        return setCellValue(table, yAxis, row, column + 1, f.at(xv, f.pieceOf(xv)), 0, 0) != 0;
    };
    if (!mode) {
        for (int32_t row = 1; row <= kMostTableRows; ++row) {
            // Each x is computed from the row number, so rounding does not add up along the table.
            // From 0 to 10 by 2.5 fills rows 1 to 5 with 0, 2.5, 5, 7.5 and 10.
            const double xv = from + (row - 1) * step;
            if (!(xv <= to)) break;
            if (!put(row, xv)) return false;
            // A step of 0 or less would never pass the upper end, so it writes the first row and
            // stops.
            if (!(step > 0)) break;
        }
    } else if (f.kind == Kind::smoothing) {
        // The result row equals the data row, which keeps values beside their source; a row
        // skipped below is left unwritten.
        for (int32_t row = 1; row <= chart->dataStore.rows; ++row) {
            // A curve without an x column uses the row number as x.
            const double xv = c.xColumn ? cellOf(chart, row, c.xColumn) : row;
            if (isMissingValue(xv) || std::isnan(xv) || !isInRange(xv, fitFrom, fitTo)) continue;
            if (!put(row, xv)) return false;
        }
    }
    // The next result starts after this pair of columns. A failed write returns earlier and leaves
    // the number unchanged.
    chart->resultColumn += 2;
    return true;
}

bool writesTable(const Chart* chart, const ChartCurve& c) {
    return (chart->stateFlags & chartstate::writeResultTable) && chart->resultTable &&
           (c.options5 & curvestate::copyToResultTable) && !(c.options5 & curvestate::copiedToResultTable) &&
           (c.options & (cb::cubicSpline | cb::smoothingSpline | cb::akimaSpline)) && !(c.options & cb::savitzkyGolay);
}

} // namespace

double evalSmoothingSpline(int32_t i, double x, const double* X, const double* A, const double* B, const double* C,
                           const double* D) {
    // The coefficients of piece i sit at index i + 1, while X uses i. For i = 2, x = 5, X[2] = 3
    // and A..D[3] = 1, 0.5, 0.25, 0.1: t = 2, and the nested sums run 0.45, 1.4, 3.8.
    const double t = x - X[i];
    return A[i + 1] + t * (B[i + 1] + t * (C[i + 1] + t * D[i + 1]));
}

int16_t interpolateCurve(Chart* chart, const ChartAxis* xAxis, const ChartAxis* yAxis, int32_t curve, const double* x,
                         const double* y, const double* weights, int32_t n, int32_t z) {
    ChartCurve& c = chart->slots[wrapCurveNumber(curve)];
    if (n < kCurveInterpolationLeastPoints) {
        showMessage(ids::analysis::tooFewPoints, 1, tableColumnOf(chart->dataStore, c.yColumn),
                    kCurveInterpolationLeastPoints);
        return 0;
    }
    if (!(c.options & (cb::cubicSpline | cb::smoothingSpline | cb::akimaSpline))) return 0;
    setAttributes(chart, &c.line2, nullptr);
    // Created before the set-up so that one guard covers computing, drawing and the table.
    const FloatGuard guard;
    Interpolant f{kindOf(c.options), x, y, n, {}, {}, {}, {}, {}};
    double lo = 0, hi = 0;
    // The smoothing spline is drawn over the x axis range; the other two keep to the curve's fit
    // range, whose ends may be stored in either order.
    if (f.kind == Kind::smoothing) {
        lo = std::min(xAxis->minimum, xAxis->maximum);
        hi = std::max(xAxis->minimum, xAxis->maximum);
    } else {
        lo = std::min(c.shapeValues[kCurveInterpolationFitFrom], c.shapeValues[kCurveInterpolationFitTo]);
        hi = std::max(c.shapeValues[kCurveInterpolationFitFrom], c.shapeValues[kCurveInterpolationFitTo]);
    }
    // Set before the set-up, so the bit stays on even when the curve fails below.
    c.legendSymbolWord |= 0x1;
    if (!setUp(f, c, weights)) {
        chart->stateFlags |= chartstate::resultWriteFailed;
        return 0;
    }
    // A numeric failure in the set-up ends here, before a line is drawn from bad coefficients.
    if (guard.failed()) {
        reportFloatError();
        return 0;
    }
    const double axisHigh = std::max(xAxis->minimum, xAxis->maximum);
    const double axisLow = std::min(xAxis->minimum, xAxis->maximum);
    // Only the lower limit is cut. With an angle axis from 0 to 360 a fit from -400 starts at
    // -360; with a plain axis from 2 to 10 a fit from 0 starts at 2.
    if (xAxis->valueMode & kCurveInterpolationAngleUnits)
        lo = std::max(lo, -axisHigh);
    else
        lo = std::max(lo, axisLow);
    const int16_t drawn = drawInterpolant(chart, f, xAxis, yAxis, lo, hi, z);
    // A table that cannot be stored sets the flag but leaves the result alone, since the line is
    // already drawn.
    if (writesTable(chart, c) && !writeInterpolationTable(chart, f, c, curve, xAxis, yAxis))
        chart->stateFlags |= chartstate::resultWriteFailed;
    if (guard.failed()) reportFloatError();
    return drawn;
}

} // namespace analysis
