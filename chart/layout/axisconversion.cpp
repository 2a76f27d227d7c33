// Chart positions to axis values and back.
#include "chart/layout/axisconversion.h"

#include <algorithm>
#include <cmath>

#include "chart/layout/axischain.h"
#include "chart/layout/axisscale.h"
#include "chart/layout/layouterror.h"
#include "chart/layout/scaletransform.h"
#include "chart/model/chart.h"

namespace {

bool isHorizontalNumber(int16_t n) { return n >= 1 && n <= 3; }
bool isVerticalNumber(int16_t n) { return n >= 4 && n <= 21; }

} // namespace

// The two number ranges together cover 1 to 21, so a number that is neither vertical nor
// horizontal leaves the zeroed start in place and returns 0.
int16_t getAxisStart(const Chart* chart, const ChartAxis* axis, int16_t axisNumber, int16_t exchanged, AxisStart* out) {
    *out = AxisStart{};
    if (isVerticalNumber(axisNumber)) {
        // Exchanged, the turn carries chart y to chart x unchanged.
        *out = AxisStart{.start = axis->originY, .vertical = static_cast<int16_t>(exchanged ? 0 : 1), .fromMax = 0};
        return 1;
    }
    if (!isHorizontalNumber(axisNumber)) return 0;
    if (!exchanged) {
        *out = AxisStart{.start = axis->originX, .vertical = 0, .fromMax = 0};
        return 1;
    }
    const ChartAxis* axes = chart->axes;
    // Chain lengths of axes 1 and 2. An axis not in use gives 0, so the larger one is the length
    // by which the turned chart was moved up.
    const double chainLength = std::max(getAxisChainOffset(axes, &axes[0]), getAxisChainOffset(axes, &axes[1]));
    // Mirrors the axis within the chain. With x0 = 2, chain length 10, origin 8 and length 4,
    // turnedX is 6 and the start is 2: the maximum lies at y = 2, the minimum at y = 6.
    const double turnedX = 2.0 * axes[0].originX + chainLength - axis->originX;
    *out = AxisStart{.start = turnedX - axis->length, .vertical = 1, .fromMax = 1};
    return 1;
}

// A factor that is not finite is reported as 0, so callers have a single failure value to test
// before they divide or multiply.
double getConversionScale(const ChartAxis* axis, uint8_t* transform) {
    *transform = static_cast<uint8_t>(axis->scaleTransform & 0xFF);
    if (axis->scaleFactor != 0.0) return std::isfinite(axis->scaleFactor) ? axis->scaleFactor : 0.0;
    // The transform is read again from this copy after the computation, so that factor and
    // transform come from the same record.
    ChartAxis copy = *axis;
    try {
        computeAxisScale(&copy);
    } catch (const ChartLayoutError&) {
        return 0.0;
    }
    *transform = static_cast<uint8_t>(copy.scaleTransform & 0xFF);
    return std::isfinite(copy.scaleFactor) ? copy.scaleFactor : 0.0;
}

int16_t positionToValue(const ChartAxis* axis, double distance, int16_t fromMax, double* value) {
    uint8_t t = 0;
    const double factor = getConversionScale(axis, &t);
    if (factor == 0.0) return 0;
    const double u = distance / factor;
    double v = 0.0;
    // The distance is in transformed units, so it is added to the transformed limit and the sum is
    // inverted once. Linear example: minimum 10, maximum 50, factor 0.5 and distance 3 give u = 6,
    // hence 16, or 44 from the maximum.
    if (t == 0)
        v = fromMax ? axis->maximum - u : axis->minimum + u;
    else
        v = inverseTransformScale(t, fromMax ? transformScale(t, axis->maximum) - u
                                             : transformScale(t, axis->minimum) + u);
    if (!std::isfinite(v)) return 0;
    *value = v;
    return 1;
}

// Reverses positionToValue: 44 on an axis up to 50 with factor 0.5 gives 3 from the maximum.
// Nothing is clamped, so a value outside the limits gives a negative distance or one beyond the
// axis length.
double valueToPosition(const ChartAxis* axis, double value, int16_t fromMax) {
    uint8_t t = 0;
    const double factor = getConversionScale(axis, &t);
    if (factor == 0.0) return 0.0;
    if (fromMax) return (transformScale(t, axis->maximum) - transformScale(t, value)) * factor;
    return (transformScale(t, value) - transformScale(t, axis->minimum)) * factor;
}

int16_t findAxisValueAtChartPosition(const Chart* chart, const ChartAxis* axis, int16_t axisNumber, double chartX,
                                     double chartY, int16_t exchanged, double* value) {
    AxisStart s{};
    if (!getAxisStart(chart, axis, axisNumber, exchanged, &s)) return 0;
    // Only the coordinate along the axis counts; the other one is ignored. A position before the
    // start gives a negative distance and so a value beyond the limit.
    const double d = (s.vertical ? chartY : chartX) - s.start;
    return positionToValue(axis, d, s.fromMax, value);
}

double axisValueAtChartPosition(const Chart* chart, const ChartAxis* axis, int16_t axisNumber, double chartX,
                                double chartY, int16_t exchanged) {
    double v = 0.0;
    // 0.0 may be a real value or a failure; findAxisValueAtChartPosition tells them apart.
    return findAxisValueAtChartPosition(chart, axis, axisNumber, chartX, chartY, exchanged, &v) ? v : 0.0;
}

double axisChartCoordinate(const Chart* chart, const ChartAxis* axis, int16_t axisNumber, double value,
                           int16_t exchanged) {
    AxisStart s{};
    if (!getAxisStart(chart, axis, axisNumber, exchanged, &s)) return 0.0;
    // With fromMax the start is already the maximum's end, so the distance is added in both cases.
    return s.start + valueToPosition(axis, value, s.fromMax);
}

// Needs no scale factor, so an axis with equal limits still has an extent.
int16_t getAxisExtent(const Chart* chart, const ChartAxis* axis, int16_t axisNumber, int16_t exchanged,
                      AxisExtent* out) {
    *out = AxisExtent{};
    AxisStart s{};
    if (!getAxisStart(chart, axis, axisNumber, exchanged, &s)) return 0;
    *out = AxisExtent{.start = s.start, .end = s.start + axis->length, .vertical = s.vertical};
    return 1;
}
