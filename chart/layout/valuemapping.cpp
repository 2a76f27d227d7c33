// Value mapping to drawing coordinates.
#include "chart/layout/valuemapping.h"

#include <algorithm>
#include <cmath>

#include "chart/model/drawingcoord.h"
#include "chart/layout/scaletransform.h"
#include "chart/model/chart.h"
#include "framework/base/missingvalue.h"
#include "framework/base/numfunc.h"

namespace {

// Turns axis values into integer drawing coordinates and back. A value passes through the axis's
// scale transform, is scaled from the axis minimum and shifted to the origin, and is then
// converted to drawing units, 10000 to one world unit. mapCurvePoint sends a point down the
// cartesian or the polar path, which share axisWorldPosition; axisPositionToValue goes the
// opposite way. Missing values give no point.
constexpr double kNear = 600.0;                 // 6000000 drawing units
constexpr double kLimit = 214748.36;            // 2147483600 drawing units
constexpr int16_t kMappingCartesianAxis = 0x01; // valueMode
constexpr int16_t kMappingDegrees = 0x02;
constexpr int16_t kGrads = 0x10;

uint8_t mappingTransformOf(const ChartAxis* axis) { return static_cast<uint8_t>(axis->scaleTransform & 0xFF); }

// x truncated toward zero into the drawing range (NaN gives 0).
int32_t truncateToDrawing(double x) {
    // NaN has to be caught first because clamp passes it through, and converting NaN or an
    // out-of-range double to an integer is undefined.
    if (std::isnan(x)) return 0;
    return static_cast<int32_t>(
        std::clamp(x, static_cast<double>(kMinDrawingCoord), static_cast<double>(kMaxDrawingCoord)));
}

} // namespace

double axisWorldPosition(const Chart*, double value, const ChartAxis* axis) {
    if (isMissingValue(value)) return kMissingValue;
    double origin = axis->offset;
    if (axis->placement <= 3)
        origin = axis->originX;
    else if (axis->placement <= 19)
        origin = axis->originY;
    const uint8_t t = mappingTransformOf(axis);
    // The axis minimum lands on the origin. A transformed difference of 5 with scaleFactor 0.2 and
    // origin 1.5 gives 2.5.
    return (transformScale(t, value) - transformScale(t, axis->minimum)) * axis->scaleFactor + origin;
}

int32_t mapAxisValue(const Chart* chart, double value, const ChartAxis* axis) {
    return toDrawingCoordQuiet(chart, axisWorldPosition(chart, value, axis));
}

int16_t mapPointToDrawing(Chart* chart, double xValue, double yValue, int32_t* outX, int32_t* outY,
                          const ChartAxis* xAxis, const ChartAxis* yAxis, int16_t checkInside) {
    if (isMissingValue(xValue) || isMissingValue(yValue)) return 0;
    double px = axisWorldPosition(chart, xValue, xAxis);
    double py = axisWorldPosition(chart, yValue, yAxis);
    if (std::fabs(px * 10000.0) >= kMaxDrawingCoord || std::fabs(py * 10000.0) >= kMaxDrawingCoord)
        pullPointIntoRange(&px, &py);
    *outX = toDrawingCoord(chart, px);
    *outY = toDrawingCoord(chart, py);
    // The coordinates are already written here, so a result of 0 from this test still leaves them
    // set, unlike the return for missing values.
    if (checkInside) return pointInClipBox(*outX, *outY, yAxis->endPoints);
    return 1;
}

// Moves a far point along its line through the origin, keeping the ratio and both signs: (300000,
// 600000) becomes (600, 1200). Call it only for points out of range, since (3, 6) would end up
// there too. Zero coordinates are handled apart because the ratio would fail.
void pullPointIntoRange(double* x, double* y) {
    if (*y == 0.0) {
        *x = *x > kLimit ? kLimit : -kLimit;
        return;
    }
    if (*x == 0.0) {
        *y = *y > kLimit ? kLimit : -kLimit;
        return;
    }
    const double r = *x / *y;
    if (std::fabs(*x) < std::fabs(*y)) {
        *x = *x > 0.0 ? kNear : -kNear;
        *y = std::clamp(*x / r, -kLimit, kLimit);
    } else {
        *y = *y > 0.0 ? kNear : -kNear;
        *x = std::clamp(r * *y, -kLimit, kLimit);
    }
}

int16_t pointInClipBox(int32_t x, int32_t y, const int32_t* clipBox) {
    return clipBox[kClipLeft] <= x && x <= clipBox[kClipRight] && clipBox[kClipBottom] <= y && y <= clipBox[kClipTop]
               ? 1
               : 0;
}

void polarToDrawing(const Chart* chart, int32_t* outX, int32_t* outY, double radius, double angleValue,
                    const ChartAxis* angleAxis) {
    double a = transformScale(mappingTransformOf(angleAxis), angleValue);
    const double direction = angleAxis->renderOption2;
    // With a direction of 1 or -1 the inner factor cancels, leaving direction * a + renderOption /
    // 10. Direction -1, renderOption 900 and angle 30 give 60. The offset is added before the
    // conversion to radians, so it is in tenths of the axis's own angle unit.
    a = direction * (a + direction * angleAxis->renderOption / 10.0);
    if (angleAxis->valueMode & kMappingDegrees)
        a = degToRad(a);
    else if (angleAxis->valueMode & kGrads)
        a = gonToRad(a);
    const int32_t cx = toDrawingCoordQuiet(chart, angleAxis->originX);
    const int32_t cy = toDrawingCoordQuiet(chart, angleAxis->originY);
    *outX = truncateToDrawing(cx + radius * std::cos(a));
    *outY = truncateToDrawing(cy + radius * std::sin(a));
}

int16_t mapPolarPoint(Chart* chart, int32_t* outX, int32_t* outY, double angleValue, double radiusValue,
                      const ChartAxis* angleAxis, const ChartAxis* radiusAxis, int16_t checkRange) {
    if (isMissingValue(radiusValue) || isMissingValue(angleValue)) return 0;
    // Taking the origin off again leaves the distance from the centre, which is 0 at the radius
    // axis's minimum.
    const double r = axisWorldPosition(chart, radiusValue, radiusAxis) - radiusAxis->originY;
    const int32_t radius = toDrawingCoord(chart, r);
    polarToDrawing(chart, outX, outY, radius, angleValue, angleAxis);
    // The test is on the radius value, not on a clip box, and the outputs are set either way.
    if (checkRange) return isInRange(radiusValue, radiusAxis->minimum, radiusAxis->maximum) ? 1 : 0;
    return 1;
}

int16_t mapCurvePoint(Chart* chart, int32_t* outX, int32_t* outY, double xValue, double yValue, const ChartAxis* xAxis,
                      const ChartAxis* yAxis, int16_t check) {
    // The x axis alone decides. On the polar path xValue is the angle and yValue the radius.
    if (xAxis->valueMode & kMappingCartesianAxis)
        return mapPointToDrawing(chart, xValue, yValue, outX, outY, xAxis, yAxis, check);
    return mapPolarPoint(chart, outX, outY, xValue, yValue, xAxis, yAxis, check);
}

int16_t axisPositionToValue(const ChartAxis* axis, double factor, double position, double* outValue) {
    *outValue = axis->minimum;
    const uint8_t t = mappingTransformOf(axis);
    if (isMissingValue(position)) return 0;
    if (t >= 1 && t <= 3 && position < 1e-300) return 0;
    if (t == 4 && position > -1e-300 && position < 1e-300) return 0;
    if (t == 5 && (std::fabs(position) >= 700.0 || std::fabs(std::exp(position)) >= 700.0)) return 0;
    // The position counts from the axis origin. Where the transform leaves values unchanged,
    // minimum 10, factor 0.5 and position 2 give 14.
    double v = inverseTransformScale(t, transformScale(t, axis->minimum) + position / factor);
    // Rounding to 12 decimals turns 0.30000000000000004 into 0.3. Transforms 1 to 3 skip it, as a
    // result like 1e-15 would become 0.
    if (t < 1 || t > 3) {
        const double scaled = v * 1e12;
        v = (scaled < 0.0 ? std::trunc(scaled - 0.5) : std::trunc(scaled + 0.5)) / 1e12;
    }
    *outValue = v;
    return 1;
}
