// Error bars and cap bars.
#include "chart/render/errorbars.h"

#include <algorithm>
#include <cmath>

#include "chart/layout/emitters.h"
#include "chart/layout/valuemapping.h"
#include "chart/model/chart.h"
#include "chart/model/drawingcoord.h"
#include "framework/base/missingvalue.h"

namespace {

// Draws error bars as plain lines, with an optional cap across the end. drawErrorBar is the entry
// for a data point: it maps the point, works out where value plus error falls, and passes both
// ends to the vertical, horizontal or polar routine. The Cartesian routines cut the bar to the
// plot box through limitBar, which also decides whether the cap survives, and then emit a cap bar
// or a bare line. Sums of coordinates are made in 64 bits and brought back into the drawing range
// here, so that large offsets cannot overflow.
int32_t inDrawingRange(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, int64_t{kMinDrawingCoord}, int64_t{kMaxDrawingCoord}));
}

// v kept in [low, high] (low wins when a damaged box has them crossed).
int32_t keepIn(int32_t v, int32_t low, int32_t high) { return std::max(std::min(v, high), low); }

// The start and end of a bar from `from` to `to` kept in [low, high]; false
// when both lie on one side outside. *capped false when the end was cut.
bool limitBar(int32_t from, int32_t to, int32_t low, int32_t high, int32_t* start, int32_t* end, bool* capped) {
    if ((from < low && to < low) || (from > high && to > high)) return false;
    // Only the far end decides about the cap. In a range of 0 to 100, a bar from 50 to 130 becomes
    // 50 to 100 and loses its cap, while one from -20 to 60 becomes 0 to 60 and keeps it.
    if (to > high || to < low) *capped = false;
    *start = keepIn(from, low, high);
    *end = keepIn(to, low, high);
    return true;
}

bool isLinear(const ChartAxis* axis) { return axis->scaleTransform == 0; }

bool isCartesian(const ChartAxis* xAxis) { return (xAxis->valueMode & 0x01) != 0; }

// The end of an error bar along `axis`: the value's position, or for a
// value that a non-linear axis cannot show the low end of the box (the high
// end when the axis is shown reversed), without a cap.
int32_t errorEnd(const Chart* chart, const ChartAxis* axis, double value, int lowSide, int highSide, int16_t* noCap) {
    // On a non-linear axis, a value of 1 with an error of -2 ends at -1, which has no position
    // there; the bar then runs to the edge of the box.
    if (!isLinear(axis) && value <= 0) {
        *noCap = 1;
        return axis->endPoints[axis->scaleFactor < 0 ? highSide : lowSide];
    }
    *noCap = 0;
    return mapAxisValue(chart, value, axis);
}

int16_t drawPolarErrorBar(Chart* chart, const ChartAxis* angleAxis, const ChartAxis* radiusAxis, double angle,
                          double radius, int32_t z, double error, int32_t capWidth) {
    const int32_t r0 = toDrawingCoord(chart, radiusAxis->originY);
    // Kept at 0 or above because std::clamp below needs its upper bound to be no less than its
    // lower one.
    const int32_t rMax = std::max(0, toDrawingCoord(chart, radiusAxis->length));
    const int64_t endRadius = int64_t{mapAxisValue(chart, radius + error, radiusAxis)} - r0;
    const int64_t startRadius = int64_t{mapAxisValue(chart, radius, radiusAxis)} - r0;
    // Must be judged on the unclamped radius; after clamping, a cut end looks the same as one
    // lying exactly on the circle.
    const bool endCut = endRadius < 0 || endRadius > rMax;
    int32_t ex = 0, ey = 0, sx = 0, sy = 0;
    polarToDrawing(chart, &ex, &ey, static_cast<double>(std::clamp<int64_t>(endRadius, 0, rMax)), angle, angleAxis);
    polarToDrawing(chart, &sx, &sy, static_cast<double>(std::clamp<int64_t>(startRadius, 0, rMax)), angle, angleAxis);
    emitLine(chart, sx, sy, z, ex, ey, z);
    // Half the cap width is taken in whole drawing units, then turned into the world units
    // emitRadialErrorCap expects: 3000 gives 0.15.
    if (capWidth > 0 && !endCut) emitRadialErrorCap(chart, radiusAxis, (capWidth / 2) / 10000.0, ex, ey, z);
    return 1;
}

} // namespace

void emitVerticalCapBar(Chart* chart, int32_t x, int32_t yStart, int32_t z, int32_t capWidth, int32_t length) {
    const int32_t yEnd = inDrawingRange(int64_t{yStart} + length);
    emitLine(chart, x, yStart, z, x, yEnd, z);
    // Integer halving makes an odd width one unit narrower: 301 gives 150 on each side.
    const int32_t half = capWidth / 2;
    emitLine(chart, inDrawingRange(int64_t{x} - half), yEnd, z, inDrawingRange(int64_t{x} + half), yEnd, z);
}

void emitHorizontalCapBar(Chart* chart, int32_t xStart, int32_t y, int32_t z, int32_t length, int32_t capHeight) {
    const int32_t xEnd = inDrawingRange(int64_t{xStart} + length);
    emitLine(chart, xStart, y, z, xEnd, y, z);
    const int32_t half = capHeight / 2;
    emitLine(chart, xEnd, inDrawingRange(int64_t{y} - half), z, xEnd, inDrawingRange(int64_t{y} + half), z);
}

void emitCapBarAt(Chart* chart, double x, double y, double z, double capWidth, double length) {
    emitLineAt(chart, x, y, z, x, y + length, z);
    emitLineAt(chart, x - capWidth / 2.0, y + length, z, x + capWidth / 2.0, y + length, z);
}

int16_t emitVerticalErrorBar(Chart* chart, int32_t x, int32_t y, int32_t z, int32_t capWidth, int32_t yEnd,
                             int32_t high, int32_t low, int16_t noCap) {
    int32_t start = 0, end = 0;
    bool capped = noCap == 0;
    // limitBar takes low before high, the reverse of this function's own parameters; swapping them
    // would reject or misplace bars.
    if (!limitBar(y, yEnd, low, high, &start, &end, &capped)) return 0;
    // The cap bar takes a signed length, so end - start is negative for a bar that runs down and
    // the cap still lands on end.
    if (capped)
        emitVerticalCapBar(chart, x, start, z, capWidth, end - start);
    else
        emitLine(chart, x, start, z, x, end, z);
    return 1;
}

int16_t emitHorizontalErrorBar(Chart* chart, int32_t x, int32_t y, int32_t z, int32_t capHeight, int32_t xEnd,
                               int32_t high, int32_t low, int16_t noCap) {
    int32_t start = 0, end = 0;
    bool capped = noCap == 0;
    if (!limitBar(x, xEnd, low, high, &start, &end, &capped)) return 0;
    if (capped)
        emitHorizontalCapBar(chart, start, y, z, end - start, capHeight);
    else
        emitLine(chart, start, y, z, end, y, z);
    return 1;
}

void emitRadialErrorCap(Chart* chart, const ChartAxis* radiusAxis, double h, int32_t x, int32_t y, int32_t z) {
    const double dX = x / 10000.0 - radiusAxis->originX;
    const double dY = y / 10000.0 - radiusAxis->originY;
    // Straight above or below the origin the radius is upright, so the cap is level. This case
    // also keeps the division below from having a zero divisor.
    if (dX == 0) {
        const int32_t H = toDrawingCoord(chart, h);
        emitLine(chart, inDrawingRange(int64_t{x} - H), y, z, inDrawingRange(int64_t{x} + H), y, z);
        return;
    }
    if (dY == 0) {
        const int32_t H = toDrawingCoord(chart, h);
        emitLine(chart, x, inDrawingRange(int64_t{y} + H), z, x, inDrawingRange(int64_t{y} - H), z);
        return;
    }
    // The offset (ox, oy) is h times (sin, cos) of this angle, which is perpendicular to the
    // radius. For dX = 3, dY = 4 the cosine is 0.6 and the sine -0.8, giving (-0.8h, 0.6h), whose
    // product with (3, 4) is zero.
    const double theta = std::atan(-dY / dX);
    const int32_t oy = toDrawingCoord(chart, h * std::cos(theta));
    const int32_t ox = toDrawingCoord(chart, h * std::sin(theta));
    emitLine(chart, inDrawingRange(int64_t{x} - ox), inDrawingRange(int64_t{y} - oy), z,
             inDrawingRange(int64_t{x} + ox), inDrawingRange(int64_t{y} + oy), z);
}

int16_t drawErrorBar(Chart* chart, const ChartAxis* xAxis, const ChartAxis* yAxis, double xValue, double yValue,
                     int32_t xShift, int32_t z, double error, int32_t capWidth, int16_t vertical) {
    // NaN equals nothing, itself included, so it needs its own test beside the two missing
    // markers.
    if (error == kMissingValue || error == -kMissingValue || std::isnan(error)) return 0;
    int32_t px = 0, py = 0;
    if (!mapCurvePoint(chart, &px, &py, xValue, yValue, xAxis, yAxis, 0)) return 0;
    const bool cartesian = isCartesian(xAxis);
    // In a polar chart X is the angle and Y the radius, so the axes are passed in that order;
    // xShift has no effect on this path.
    if (vertical && !cartesian) return drawPolarErrorBar(chart, xAxis, yAxis, xValue, yValue, z, error, capWidth);
    if (!cartesian) return 1;
    px = inDrawingRange(int64_t{px} + xShift);
    int16_t noCap = 0;
    if (vertical) {
        // The error is signed: a value of 5 with an error of -2 ends at 3, so a two-sided bar
        // takes two calls. The top edge is passed as high because it has the larger y.
        const int32_t end = errorEnd(chart, yAxis, yValue + error, kClipBottom, kClipTop, &noCap);
        return emitVerticalErrorBar(chart, px, py, z, capWidth, end, yAxis->endPoints[kClipTop],
                                    yAxis->endPoints[kClipBottom], noCap);
    }
    // Along X the right edge is the high limit, and capWidth becomes the height of the upright
    // cap.
    const int32_t end = errorEnd(chart, xAxis, xValue + error, kClipLeft, kClipRight, &noCap);
    return emitHorizontalErrorBar(chart, px, py, z, capWidth, end, xAxis->endPoints[kClipRight],
                                  xAxis->endPoints[kClipLeft], noCap);
}
