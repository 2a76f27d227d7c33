// Bar section outlines.
#include "chart/layout/barsection.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "chart/model/chart.h"
#include "framework/base/numfunc.h"

namespace {

// Computes the corner points of a bar's cross-section around the origin, in drawing units. Half
// the box size is first brought to chart units, because setPolarPoint multiplies by 10000 again.
// The section shape then picks the walk round the circle: evenly spaced corners, with a second,
// inset ring for shape 2, or corners in pairs with unequal gaps.
constexpr double kSqrt2 = 1.414213562;
constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr double kHalfPi = std::numbers::pi / 2;

void buildAlternating(const ChartCurve& c, std::span<ChartPoint> outer, int32_t corners, double rx, double ry) {
    const double f = (100.0 - c.shapeValues[10]) / 100.0;
    const int32_t pairs = corners / 2;
    if (pairs == 4) {
        rx *= kSqrt2 * f;
        ry *= kSqrt2 * f;
    }
    // With 8 corners and a percentage of 20, f is 0.8, s 90 degrees, a 72 and b 18, so the first
    // corner lies at 90 - 36 = 54 degrees.
    const double s = kTwoPi / pairs;
    const double a = s * f;
    const double b = s - a;
    double angle = kHalfPi - a / 2;
    for (int32_t i = 0; i < corners;) {
        setPolarPoint(outer.data(), rx, ry, angle, i++);
        angle += a;
        setPolarPoint(outer.data(), rx, ry, angle, i++);
        angle += b;
    }
    if (corners % 2 == 0) outer[corners] = outer[0];
}

} // namespace

void setPolarPoint(ChartPoint* points, double rx, double ry, double angle, int32_t index) {
    points[index] =
        ChartPoint{roundToInt(rx * std::cos(angle) * 10000.0), roundToInt(ry * std::sin(angle) * 10000.0), 0, 0};
}

int32_t buildBarSectionOutline(Chart* chart, int32_t curve, std::span<ChartPoint> outer, std::span<ChartPoint> inner,
                               int32_t width, int32_t depth) {
    if (curve > 32) curve -= 32;
    if (curve < 0 || curve >= kChartSlotCount) return 0;
    ChartCurve& c = chart->slots[curve];
    const int32_t corners = c.cornerCount;
    const int16_t shape = c.sectionShape;
    // Shape 3 needs two corners, as one would make zero pairs and a division by zero.
    if (corners < (shape == 3 ? 2 : 1) || outer.size() < static_cast<size_t>(corners) + 1 ||
        (shape == 2 && inner.size() < static_cast<size_t>(corners) + 1))
        return 0;
    double rx = (width / 2) / 10000.0;
    double ry = (depth / 2) / 10000.0;
    c.inset = std::clamp(c.inset, 0.0, std::max(0.0, std::min(rx, ry)));
    if (shape == 3) {
        buildAlternating(c, outer, corners, rx, ry);
        return corners;
    }
    double dx = rx - c.inset;
    double dy = ry - c.inset;
    // Four corners lie on the diagonals, where the cosine is 0.7071; the factor moves them out to
    // the box corners.
    if (corners == 4) {
        rx *= kSqrt2;
        ry *= kSqrt2;
        dx *= kSqrt2;
        dy *= kSqrt2;
    }
    const double s = kTwoPi / corners;
    // Starting half a step past the top makes the side between the last and first corner
    // horizontal.
    double angle = s / 2 + kHalfPi;
    for (int32_t i = 0; i < corners; ++i, angle += s) {
        setPolarPoint(outer.data(), rx, ry, angle, i);
        if (shape == 2) setPolarPoint(inner.data(), dx, dy, angle, i);
    }
    outer[corners] = outer[0];
    if (shape == 2) inner[corners] = inner[0];
    return corners;
}
