// The linear prediction of a curve by Burg's method.
#include "analysis/chart/curveprediction.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "chart/layout/axisdatetext.h"
#include "analysis/chart/curvebits.h"
#include "analysis/maxentropy.h"
#include "chart/layout/chartnames.h"
#include "chart/layout/curvecount.h"
#include "chart/layout/emitstate.h"
#include "chart/layout/emitters.h"
#include "chart/layout/numbertext.h"
#include "chart/layout/resultcells.h"
#include "chart/model/chart.h"
#include "chart/model/datastore.h"
#include "chart/render/curvepolyline.h"
#include "chart/render/ownedblock.h"
#include "framework/base/alert.h"
#include "framework/base/missingvalue.h"
#include "framework/resources/reslib.h"
#include "resources/stringids.h"
#include "table/tablecells.h"

namespace analysis {

namespace {

constexpr int kPredictionEnd = 11; // ChartCurve::shapeValues
constexpr int kFitFrom = 6;
constexpr int kFitTo = 7;
// With 5 points the curve is refused, with 6 it goes on. The same limit applies again to the
// points inside the fit range.
constexpr int32_t kLeastPoints = 5; // more than this many are needed
constexpr uint16_t kFitLineFlags = 0x801;
constexpr int16_t kAngleUnits = 0x1FE;           // ChartAxis::valueMode
constexpr int16_t kDateAxis = 0x01;              // ChartAxis::dateFlags
constexpr uint32_t kPredictionDrawn = 0x8000000; // ChartCurve::legendSymbolWord
// No page shows more: an end far beyond the data gives this many values.
constexpr double kMostSteps = 1000000;

// The used stretch of the points: first and last index, their count.
struct UsedPoints {
    // Indices count from 1, so 0 means that no point was found.
    int32_t first = 0;
    int32_t last = 0;
    int32_t count = 0;
};

UsedPoints findUsedPoints(const ChartCurve& c, const double* x, int32_t n) {
    // The fit range may be stored with its ends in either order.
    const double from = std::min(c.shapeValues[kFitFrom], c.shapeValues[kFitTo]);
    const double to = std::max(c.shapeValues[kFitFrom], c.shapeValues[kFitTo]);
    UsedPoints used;
    for (int32_t i = 1; i <= n; ++i) {
        if (x[i] < from) continue;
        // Leaving the loop here relies on ascending x. For x = 1 to 10 and a range of 3 to 8 the
        // result is first 3, last 8, count 6.
        if (x[i] > to) break;
        if (!used.first) used.first = i;
        used.last = i;
        ++used.count;
    }
    return used;
}

std::string xText(const ChartAxis* xAxis, double value, bool trailingBlank) {
    if (xAxis->dateFlags & kDateAxis) return "x = " + formatAxisDate(xAxis, value) + (trailingBlank ? " " : "");
    char text[kNumberMarkupSize];
    std::snprintf(text, sizeof text, trailingBlank ? "x = %f " : "x = %f", value);
    return text;
}

// The header: title, legend, order; the x range used.
std::string predictionHeader(const ChartCurve& c, const ChartAxis* xAxis, double firstX, double lastX) {
    std::string header = getResString(ids::analysis::predictionHeader);
    if (c.legendText && *c.legendText) header += c.legendText;
    header += " (" + std::to_string(getMemOrder(&c)) + " " + getResString(ids::analysis::polesWord) + ")\n";
    std::string range = getResString(ids::analysis::predictionFromX);
    range += xText(xAxis, firstX, true);
    range += getResString(ids::analysis::predictionToX);
    range += xText(xAxis, lastX, false);
    // Formatted dates can contain slashes, so the range text has them doubled on a date axis. The
    // legend text in the first line is not touched.
    if (xAxis->dateFlags & kDateAxis) {
        std::string escaped;
        for (char ch : range) escaped += ch == '/' ? std::string("//") : std::string(1, ch);
        range = escaped;
    }
    return header + range;
}

// The predicted values into the result table; false when a cell cannot be
// stored.
bool writePrediction(Chart* chart, const ChartCurve& c, const ChartAxis* xAxis, const ChartAxis* yAxis,
                     const UsedPoints& used, const double* x, const double* futureX, const double* future,
                     int32_t steps) {
    auto* table = static_cast<TableDocument*>(chart->resultTable);
    const int32_t column = chart->resultColumn;
    const bool withX = c.xColumn != 0;
    // With an x column the result is a pair, x on the left and values on the right, from row 1.
    // Without one it is a single column of values.
    const int32_t valueColumn = withX ? column + 1 : column;
    const std::string header = predictionHeader(c, xAxis, x[used.first], x[used.last]);
    if (!setCellText(table, 0, valueColumn, header.c_str(), 0)) return false;
    for (int32_t i = 1; i <= steps; ++i) {
        if (withX && !setCellValue(table, xAxis, i, column, futureX[i], 0, 0)) return false;
        // Without x values the position itself carries the x: when the last used point is 20, the
        // first predicted value goes to row 21.
        const int32_t row = withX ? i : used.last + i;
        if (!setCellValue(table, yAxis, row, valueColumn, future[i], 0, 0)) return false;
    }
    // Moved on only after every cell is stored, so a failed write leaves the column number as it
    // was.
    chart->resultColumn += withX ? 2 : 1;
    return true;
}

} // namespace

double getPredictionEnd(const ChartCurve* curve) { return curve->shapeValues[kPredictionEnd]; }
void setPredictionEnd(ChartCurve* curve, double x) { curve->shapeValues[kPredictionEnd] = x; }

int16_t predictCurve(Chart* chart, const ChartAxis* xAxis, const ChartAxis* yAxis, int32_t curve, const double* x,
                     const double* y, int32_t n, int32_t z) {
    ChartCurve& c = chart->slots[wrapCurveNumber(curve)];
    if (n <= kLeastPoints) {
        showMessage(ids::analysis::tooFewPoints, 1, tableColumnOf(chart->dataStore, c.yColumn), kLeastPoints);
        return 0;
    }
    setAttributes(chart, &c.line4, nullptr);
    setDrawFlags(chart, kFitLineFlags);
    const UsedPoints used = findUsedPoints(c, x, n);
    // Equal x values give no spacing to continue the series with.
    if (used.count <= kLeastPoints || !(x[used.last] > x[used.first])) {
        showMessage(ids::analysis::fitNeedsTwoPoints, 1, tableColumnOf(chart->dataStore, c.yColumn));
        return 0;
    }
    // The order needs fewer poles than points: 10 used points turn an order of 20 into 9. The new
    // order is stored in the curve, so the header written later names the order really used.
    if (getMemOrder(&c) > used.count - 1) setMemOrder(&c, static_cast<int16_t>(used.count - 1));
    const int order = std::max<int>(getMemOrder(&c), 0);
    const double lastX = x[used.last];
    const double end = getPredictionEnd(&c);
    // Nothing to predict, which is no error and gives no message. A NaN end also leaves here.
    if (!(end > lastX)) return 0;
    // The series is treated as equidistant with the mean spacing of the used points, even where
    // the real spacing varies.
    const double dx = std::fabs((lastX - x[used.first]) / (used.count - 1));
    // The count is cut down, so the prediction does not run past its end: 11 points from 0 to 10
    // give dx = 1, and an end of 15.5 gives 5 steps, x = 11 to 15. The limit is applied before the
    // conversion, which a far end would overflow.
    const auto steps = static_cast<int32_t>(std::min(std::fabs((end - lastX) / dx), kMostSteps));
    // The end lies less than one spacing after the last used point.
    if (steps < 1) return 0;

    OwnedBlock<double> coefficients, future, futureX;
    // One element more than needed, because the arrays are used from index 1. The blocks release
    // themselves on each return below.
    if (!coefficients.allocate(order + 1) || !future.allocate(steps + 1) || !futureX.allocate(steps + 1)) return 0;
    // Shifts the base so that series[1] is y[used.first]; nothing is copied.
    const double* series = y + used.first - 1; // series[1..count]
    double meanSquare = 0;
    if (!burgCoefficients(series, used.count, order, &meanSquare, coefficients.get())) return 0;
    if (!predictValues(series, used.count, coefficients.get(), order, future.get(), steps)) return 0;
    // Multiplying instead of adding dx repeatedly keeps rounding from building up over many steps.
    for (int32_t i = 1; i <= steps; ++i) futureX[i] = lastX + i * dx;

    const double yFloor = std::min(yAxis->minimum, yAxis->maximum);
    const auto polar = static_cast<int16_t>(xAxis->valueMode & kAngleUnits);
    int32_t previousX = 0, previousY = 0, count = 0;
    int16_t inRange = 0, drawn = 0;
    pushPolygonPoint(chart, 0, 0, 0, 0);
    // The line starts at the first predicted point, one spacing after the last used one, so no
    // segment joins it to the data.
    for (int32_t i = 1; i <= steps; ++i) {
        // The clamped value serves the drawing alone; the table below gets the values of future
        // unchanged.
        const double value = clampToAxisType(yAxis->scaleTransform, future[i], yFloor);
        drawn |= addCurvePoint(chart, i, futureX[i], value, polar, xAxis, yAxis, &previousX, &previousY, &inRange,
                               &count, z, 0);
    }
    pushPolygonPoint(chart, 0, 0, 0, 2);

    // The table does not depend on drawn: a prediction that lies wholly off the page is still
    // written. A failed write sets the chart's flag and leaves the result of the drawing as it is.
    if ((chart->stateFlags & chartstate::writeResultTable) && chart->resultTable &&
        (c.options5 & curvestate::copyToResultTable) && !(c.options5 & curvestate::copiedToResultTable) &&
        !writePrediction(chart, c, xAxis, yAxis, used, x, futureX.get(), future.get(), steps))
        chart->stateFlags |= chartstate::resultWriteFailed;
    if (drawn) c.legendSymbolWord |= kPredictionDrawn;
    return drawn;
}

} // namespace analysis
