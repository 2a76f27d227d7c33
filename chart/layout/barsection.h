// The outline of a polygonal bar section: a regular polygon through the bar's
// box, with an inner outline, or with corners at alternating angles.
#pragma once
#include <cstdint>
#include <span>

#include "chart/layout/chartprimitive.h"

struct Chart;

// points[index] = (round(rx cos(angle) x 10000), round(ry sin(angle) x
// 10000), 0) with flag 0; angle in radians, radii in chart units.
void setPolarPoint(ChartPoint* points, double rx, double ry, double angle, int32_t index);
// The section of curve `curve` (numbers above 32 wrap by -32) for a box of
// width x depth drawing units: its sectionShape (2 outer and inner outline,
// 3 alternating angles by shapeValues[10] percent, else a plain polygon),
// cornerCount c and inset (clamped into 0..min(rx, ry) and written back).
// Points 0..c-1 and point c closing the outline. The corner count, or 0 when
// the count is too small for the shape or an array has fewer than c + 1
// points (inner may be empty unless the shape is 2).
int32_t buildBarSectionOutline(Chart* chart, int32_t curve, std::span<ChartPoint> outer, std::span<ChartPoint> inner,
                               int32_t width, int32_t depth);
