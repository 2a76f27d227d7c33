// Curve polylines.
#include "chart/render/curvepolyline.h"

#include <cmath>

#include "chart/layout/curvecount.h"
#include "chart/layout/curvedata.h"
#include "chart/model/drawingcoord.h"
#include "chart/layout/emitstate.h"
#include "chart/layout/emitters.h"
#include "chart/layout/valuemapping.h"
#include "chart/model/chart.h"
#include "chart/render/clipping.h"
#include "framework/base/missingvalue.h"

namespace {

// Turns loaded curve points into polylines in the chart's output. startLine opens a line,
// pushPolygonPoint with a last argument of 1 appends to it, and emitCurrentLine closes it, so each
// path here must keep that order. drawCurvePolyline sets the attributes and draw flags, then
// chooses: polar axes go to drawPolarCurve, which walks pairs of valid points and subdivides them,
// while other axes feed addCurvePoint one point at a time. Between those calls the previous
// position, the in-range flag and the line count live in the caller's variables.
constexpr int16_t kPolarAngleBits = 0x1FE;
constexpr uint16_t kLineDrawFlags = 0x0800;    // not filled
constexpr uint16_t kClampedDrawFlags = 0x0009; // outline and filled bits

void startLine(Chart* chart) { pushPolygonPoint(chart, 0, 0, 0, 0); }
void emitCurrentLine(Chart* chart) { pushPolygonPoint(chart, 0, 0, 0, 2); }

// NaN fails this comparison as well, so it is skipped just like a missing value.
bool isValid(double v) { return v < kMissingValue; }

} // namespace

int16_t addCurvePoint(Chart* chart, int32_t index, double xValue, double yValue, int16_t polar, const ChartAxis* xAxis,
                      const ChartAxis* yAxis, int32_t* previousX, int32_t* previousY, int16_t* inRange, int32_t* count,
                      int32_t z, int16_t breakAtGaps) {
    int32_t px = 0, py = 0;
    int16_t inside = mapCurvePoint(chart, &px, &py, xValue, yValue, xAxis, yAxis, 1);
    if (isMissingValue(xValue) || isMissingValue(yValue)) {
        // Zeroing the count makes the next valid point start afresh from itself, so no segment
        // spans the gap. Without the flag the previous position stays as it was, and the next
        // valid point is joined to the last valid one.
        if (breakAtGaps) {
            emitCurrentLine(chart);
            startLine(chart);
            *count = 0;
        }
        return 0;
    }
    if (polar) {
        if (*count == 0) *count = 1;
        const bool within = isInRange(yValue, yAxis->minimum, yAxis->maximum);
        if (!within) inside = 0;
        // Only the first point seeds the flag from the Y range; after that it is carried from call
        // to call through the pointer.
        if (index == 1) *inRange = within ? 1 : 0;
        const int32_t pushed = pushPolarClipped(chart, yAxis, *previousX, *previousY, px, py, z, inside, inRange);
        if (pushed < 0)
            *count = 0;
        else
            *count += pushed;
    } else {
        // The first point of a line becomes its own predecessor, so the clipper gets a zero-length
        // segment and not one from drawing position (0, 0).
        if (*count == 0) {
            *count = 1;
            *previousX = px;
            *previousY = py;
        }
        *count += pushClipped(chart, *previousX, *previousY, 0, &px, &py, z, yAxis->endPoints, inRange);
    }
    // The new line repeats the last point so that the curve shows no gap, and the count of 1
    // stands for that point. This call then returns 0, but drawCurvePolyline ORs the results, so
    // an earlier 1 is kept.
    if (*count >= kMaxCurvePolylinePoints) {
        emitCurrentLine(chart);
        startLine(chart);
        pushPolygonPoint(chart, px, py, z, 1);
        *count = 1;
    }
    *previousX = px;
    *previousY = py;
    return *count > 1 ? 1 : 0;
}

int16_t drawCurvePolyline(Chart* chart, const ChartAxis* xAxis, const ChartAxis* yAxis, int32_t curveNumber,
                          const double* x, const double* y, int32_t n, int32_t z, int16_t breakAtGaps) {
    ChartCurve* curve = &chart->slots[wrapCurveNumber(curveNumber)];
    curve->legendSymbolWord |= legendsample::lineDrawn;
    // Cleared on each draw because the bit would otherwise survive from an earlier polar draw; it
    // is set again below only when clamping applies.
    curve->legendSymbolWord &= ~legendsample::polarClamped;
    setAttributes(chart, &curve->line2, &curve->fill2);
    setDrawFlags(chart, kLineDrawFlags);
    // Any one of bits 1 to 8 selects the polar path. breakAtGaps is not handed on, so polar curves
    // are joined across missing values.
    if (xAxis->valueMode & kPolarAngleBits) {
        if (curve->options & curveoption::polarClamp) {
            curve->legendSymbolWord |= legendsample::polarClamped;
            setDrawFlags(chart, kClampedDrawFlags);
        }
        return drawPolarCurve(chart, curve, xAxis, yAxis, x, y, n, z);
    }
    int32_t previousX = 0, previousY = 0, count = 0;
    int16_t inRange = 0, drawn = 0;
    startLine(chart);
    // The arrays are 1-based: x[0] and y[0] are not read.
    for (int32_t i = 1; i <= n; ++i)
        drawn |= addCurvePoint(chart, i, x[i], y[i], 0, xAxis, yAxis, &previousX, &previousY, &inRange, &count, z,
                               breakAtGaps);
    emitCurrentLine(chart);
    return drawn;
}

int16_t drawPolarCurve(Chart* chart, const ChartCurve* curve, const ChartAxis* xAxis, const ChartAxis* yAxis,
                       const double* x, const double* y, int32_t n, int32_t z) {
    const double base = toDrawingCoord(chart, yAxis->originY);
    const double outer = toDrawingCoord(chart, yAxis->length);
    const bool clamp = (curve->options & curveoption::polarClamp) != 0;
    int32_t pushed = 0;
    startLine(chart);
    // The mapped position includes the axis origin; subtracting base leaves the distance from the
    // centre, which can be compared with outer.
    auto radiusOf = [&](double value) { return static_cast<double>(mapAxisValue(chart, value, yAxis)) - base; };
    for (int32_t i = 1; i < n; ++i) {
        if (!isValid(x[i]) || !isValid(y[i])) continue;
        // Finds the next valid point as the segment's end. With point 2 missing, i = 1 gives j =
        // 3, the segment runs from 1 to 3, and i = j - 1 lets the loop go on at 3. A curve with a
        // single valid point finds no partner and draws nothing.
        int32_t j = i + 1;
        while (j <= n && !(isValid(x[j]) && isValid(y[j]))) ++j;
        if (j > n) break;
        int32_t ax = 0, ay = 0, bx = 0, by = 0;
        polarToDrawing(chart, &ax, &ay, radiusOf(y[i]), x[i], xAxis);
        polarToDrawing(chart, &bx, &by, radiusOf(y[j]), x[j], xAxis);
        const double distance = std::hypot(static_cast<double>(bx) - ax, static_cast<double>(by) - ay);
        // Fifteen steps per whole centimetre. A segment longer than twice the
        // circle's diameter lies mostly outside it: its steps are counted as
        // for that length, so that far points cannot multiply the work.
        const double centimetres = std::trunc(std::fmin(distance, 4.0 * std::fabs(outer) + 10000.0) / 10000.0);
        // A distance of 25000 gives 2 whole centimetres and 30 steps; 9000 gives 0, and the
        // minimum of 1 keeps the divisions below valid.
        const auto steps = static_cast<int32_t>(std::fmax(1.0, 15.0 * centimetres));
        for (int32_t k = 0; k <= steps; ++k) {
            // Angle and value are interpolated in data terms and mapped afterwards, which is what
            // bends the segment to the polar geometry; interpolating the mapped ends would give a
            // straight chord.
            const double xk = x[i] + k * (x[j] - x[i]) / steps;
            const double yk = y[i] + k * (y[j] - y[i]) / steps;
            double rho = radiusOf(yk);
            // A skipped step does not break the line, so its neighbours on either side are joined
            // directly.
            if (rho < 0.0 || rho >= kMaxDrawingCoord) continue;
            if (rho > outer) {
                if (clamp) {
                    rho = outer;
                } else {
                    // Without clamping, the line ends before this step and a new one begins with
                    // the outside point itself.
                    emitCurrentLine(chart);
                    startLine(chart);
                }
            }
            int32_t px = 0, py = 0;
            polarToDrawing(chart, &px, &py, rho, xk, xAxis);
            pushPolygonPoint(chart, px, py, z, 1);
            ++pushed;
            // No primitive holds more than kMaxCurvePolylinePoints: a full line
            // is emitted and the next one starts at its last point.
            if (chart->pointCount >= kMaxCurvePolylinePoints) {
                emitCurrentLine(chart);
                startLine(chart);
                pushPolygonPoint(chart, px, py, z, 1);
            }
        }
        i = j - 1;
    }
    emitCurrentLine(chart);
    return pushed > 0 ? 1 : 0;
}

// Codes of 0 or below leave the value alone, and 4 moves only an exact zero. Codes other than
// these and 5 replace zero and negatives by the minimum: -3 with a minimum of 0.1 becomes 0.1. The
// result is therefore only as positive as the minimum passed in.
double clampToAxisType(int16_t transform, double value, double minimum) {
    if (transform <= 0) return value;
    if (transform == 4) return value == 0.0 ? 1e-300 : value;
    if (transform == 5) return value >= 1.0 ? 1.0 - 1e-300 : value;
    return value <= 0.0 ? minimum : value;
}
