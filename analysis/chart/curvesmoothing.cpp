/*
 * Smooths a curve's points in place and can copy them to the chart's result table. The point
 * arrays count from 1, and the 1-2-1 passes also use element 0. smoothCurve runs the Fourier
 * filter and then Savitzky-Golay if either is set, otherwise the moving average, otherwise 1-2-1
 * passes. Widths and orders are first corrected and stored back in the curve, because the header
 * text is later built from those fields. A finished pair of columns moves chart->resultColumn on,
 * so the next writer starts beside it.
 */
#include "analysis/chart/curvesmoothing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "analysis/chart/curvebits.h"
#include "analysis/chart/curvefilter.h"
#include "analysis/chart/storecolumns.h"
#include "analysis/savitzkygolay.h"
#include "chart/layout/axischain.h"
#include "chart/layout/chartnames.h"
#include "chart/layout/resultcells.h"
#include "chart/model/chart.h"
#include "chart/model/datastore.h"
#include "framework/base/alert.h"
#include "framework/base/missingvalue.h"
#include "framework/resources/reslib.h"
#include "resources/stringids.h"
#include "table/tablecells.h"

namespace analysis {

namespace {

constexpr char kXHeader[] = "X-values for\nnext column:";
constexpr int32_t kMinimumPoints = 5;
// The 1-2-1 passes leave at least this many points.
constexpr int32_t kPassesLeave = 3;

// A window width made odd, at least 1 and at most the count.
int32_t usableWidth(uint32_t width, int32_t n) {
    // The signed 64-bit copy lets a width of 0 become -1 and then 1; in unsigned arithmetic it
    // would wrap to a huge number. Width 8 with 21 points gives 7, and width 50 gives 21.
    int64_t w = width;
    if (w % 2 == 0) --w;
    w = std::max<int64_t>(w, 1);
    if (n <= w) w = n;
    return static_cast<int32_t>(w);
}

// The copiedToResultTable bit keeps a curve that is already in the table from taking a second pair
// of columns. It is only tested here, not set.
bool copiesToTableCurveSmoothing(const Chart* chart, const ChartCurve* curve) {
    return (chart->stateFlags & chartstate::writeResultTable) && chart->resultTable &&
           (curve->options5 & curvestate::copyToResultTable) && !(curve->options5 & curvestate::copiedToResultTable);
}

std::string doubledCurveSmoothingSlashes(const std::string& text) {
    std::string out;
    for (char ch : text) {
        out += ch;
        if (ch == '/') out += '/';
    }
    return out;
}

// snprintf cuts the text at 199 characters, so a long resource string shortens the header instead
// of overrunning the buffer. The values pass through unchecked, so callers cast them to the exact
// types their format names.
std::string formatted(const char* format, auto... values) {
    char buffer[200];
    std::snprintf(buffer, sizeof buffer, format, values...);
    return buffer;
}

// The pair of columns under `header`.
int16_t writePair(Chart* chart, const ChartCurve* curve, const std::string& header, const double* x, const double* y,
                  int32_t n) {
    auto* table = static_cast<TableDocument*>(chart->resultTable);
    const int32_t c = chart->resultColumn;
    int16_t type = 0;
    const ChartAxis* xAxis = getCurveXAxis(chart, curve, &type);
    const ChartAxis* yAxis = getCurveYAxis(chart, curve, &type);
    if (!setCellText(table, 0, c + 1, doubledCurveSmoothingSlashes(header).c_str(), 1)) return 0;
    if (!setCellText(table, 0, c, kXHeader, 1)) return 0;
    for (int32_t i = 1; i <= n; ++i) {
        // Skipping leaves the row as it is instead of closing the gap, so point i is always in row
        // i.
        if (isMissingValue(x[i]) || isMissingValue(y[i])) continue;
        if (!setCellValue(table, xAxis, i, c, x[i], 0, 0)) return 0;
        if (!setCellValue(table, yAxis, i, c + 1, y[i], 0, 0)) return 0;
    }
    // Reached only when every cell was stored. After a failure the position stays, and a later
    // pair would start at the same column.
    chart->resultColumn += 2;
    return 1;
}

} // namespace

int16_t movingAverageSmooth(double* values, int32_t width, int32_t n) {
    if (n < 1) return 1;
    std::vector<double> means;
    // The means are collected apart because the windows of later points still need the unsmoothed
    // values.
    if (!takeWorkArray(means, static_cast<int64_t>(n) + 1)) return 0;
    // The reach to each side: width 5 gives 2, widths 1 and 0 give 0, which leaves every value as
    // it was.
    const int32_t h = std::max(width - 1, 0) / 2;
    // Running sums keep the mean of a wide window linear in the count.
    std::vector<double> sums;
    if (!takeWorkArray(sums, static_cast<int64_t>(n) + 1)) return 0;
    // sums[i] is the total of values[1..i]. The first step reads sums[0], which must be 0.
    for (int32_t i = 1; i <= n; ++i) sums[static_cast<size_t>(i)] = sums[static_cast<size_t>(i) - 1] + values[i];
    for (int32_t i = 1; i <= n; ++i) {
        // With h = 2 and n = 10, point 1 averages points 1..3 and point 10 averages 8..10; the
        // divisor below follows the cut window.
        const int32_t lo = std::max(1, i - h), hi = std::min(n, i + h);
        // Summed afresh for a short window: the running sums lose digits
        // over long curves.
        double s = 0;
        if (hi - lo < 64) {
            for (int32_t j = lo; j <= hi; ++j) s += values[j];
        } else {
            s = sums[static_cast<size_t>(hi)] - sums[static_cast<size_t>(lo) - 1];
        }
        means[static_cast<size_t>(i)] = s / (hi - lo + 1);
    }
    std::copy(means.begin() + 1, means.end(), values + 1);
    return 1;
}

int16_t writeSmoothedColumns(Chart* chart, const ChartCurve* curve, const double* x, const double* y, int32_t n) {
    if (!copiesToTableCurveSmoothing(chart, curve)) return 1;
    std::string header;
    if (curve->options & curvebit::savitzkyGolay) {
        // Width and order are read from the curve, so smoothCurve must have stored the corrected
        // ones before this runs.
        header = std::string(getResString(ids::analysis::savitzkyGolayHeader)) + "\n" +
                 getResString(ids::analysis::widthAndOrderWords) +
                 formatted("%ld, %d%s", static_cast<long>(curve->curveValue),
                           static_cast<int>(std::lround(getSmoothingParameter(curve))),
                           getResString(ids::analysis::fitPolynomialHeaderEnd));
    } else {
        const char* first = (curve->options4 & kMovingAverage) ? getResString(ids::analysis::movingAverageHeader)
                                                               : getResString(ids::analysis::passSmoothingHeader);
        header = std::string(first) + "\n" +
                 formatted("%ld %s", static_cast<long>(curve->curveValue),
                           getResString(ids::analysis::fitPolynomialHeaderEnd));
    }
    return writePair(chart, curve, header, x, y, n);
}

int16_t smoothCurve(Chart* chart, ChartCurve* curve, double* x, double* y, int32_t* n) {
    if (*n < kMinimumPoints) {
        showMessage(ids::analysis::tooFewPoints, 1, tableColumnOf(chart->dataStore, curve->yColumn), 4);
        return 0;
    }
    const bool filter = filterKindOf(curve->filterFlags) != 0 && curve->filter;
    const bool golay = (curve->options & curvebit::savitzkyGolay) != 0;
    if (filter || golay) {
        // The filter goes first, so Savitzky-Golay works on the filtered values when both are set.
        if (filter && !fftFilterCurve(chart, curve, x, y, *n)) return 0;
        if (golay) {
            const int32_t w = usableWidth(static_cast<uint32_t>(curve->curveValue), *n);
            curve->curveValue = w;
            // The order must be a finite number in a small range before the cast to int below.
            // With width 7 an order of 9 becomes 6, and a negative or non-finite one becomes 0.
            double order = std::round(getSmoothingParameter(curve));
            if (!std::isfinite(order)) order = 0;
            order = std::clamp(order, -32768.0, 32767.0);
            if (order >= w - 1) order = w - 1;
            if (order < 0) order = 0;
            setSmoothingParameter(curve, order);
            if (!savitzkyGolaySmooth(w, static_cast<int>(order), y, *n)) return 0;
        }
        return writeSmoothedColumns(chart, curve, x, y, *n);
    }
    if (curve->options4 & kMovingAverage) {
        const int32_t w = usableWidth(static_cast<uint32_t>(curve->curveValue), *n);
        curve->curveValue = w;
        if (!movingAverageSmooth(y, w, *n)) return 0;
        return writeSmoothedColumns(chart, curve, x, y, *n);
    }
    const auto passes = static_cast<uint32_t>(curve->curveValue);
    uint32_t done = 0;
    int32_t count = *n;
    // Ten points allow three passes, 10 to 8 to 6 to 4; a fourth would leave 2 and is not started.
    for (; done < passes && count - 2 >= kPassesLeave; ++done) {
        count -= 2;
        for (int32_t i = 1; i <= count; ++i) {
            // Working upwards in place is sound because y[i] is overwritten only after its last
            // use: later points read only higher places. The values 0, 4, 0 give 2. X gets the
            // same weights, so each mean stays over the centre of its three points.
            y[i] = (y[i] + 2.0 * y[i + 1] + y[i + 2]) / 4.0;
            x[i] = (x[i] + 2.0 * x[i + 1] + x[i + 2]) / 4.0;
        }
    }
    *n = count;
    // Element 0 of both arrays receives the new count, so the caller's arrays must have that
    // place.
    x[0] = y[0] = count;
    if (!copiesToTableCurveSmoothing(chart, curve)) return 1;
    const std::string header =
        std::string(getResString(ids::analysis::passSmoothingHeader)) + "\n" +
        formatted("%ld %s", static_cast<long>(passes), getResString(ids::analysis::fitPolynomialHeaderEnd));
    return writePair(chart, curve, header, x, y, count);
}

} // namespace analysis
