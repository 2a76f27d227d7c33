// The 3-D bar solid: a bar extruded upward from a horizontal cross-section
// (prism, cone or truncated cone, hollow prism), with its side faces, the
// value axis's grid lines drawn across the faces and its caps.
//
// A profile is the cross-section: shapeFacets + 1 points whose x and y hold
// the offsets (dx, dz) in drawing units from the bar's centre x and z; the
// last point repeats the first (chart/layout/barsection.h builds them).
// Curve fields under the names of this code (chartnames.h): barShape =
// sectionShape, shapeFacets = cornerCount, optionFlags = options,
// optionFlags2 = options5, lineAttr = line2, fillAttr = fill2; of the axis
// the major grid is tickSets[0]; verticalPartFill = Chart::plotFill.
#pragma once
#include <cstdint>
#include <span>

#include "chart/layout/chartprimitive.h"

struct Chart;
struct ChartAxis;

namespace barsolid {
constexpr int16_t prism = 0;
constexpr int16_t cone = 1; // a truncated cone when a top profile is given
constexpr int16_t hollowPrism = 2;
constexpr int16_t pairedPrism = 3;                        // two profile points per facet
constexpr uint32_t bottomCapVisible = 0x10 | 0x20 | 0x80; // ChartCurve::options
constexpr uint32_t outlinedFaces = 0x200000;              // ChartCurve::options5
} // namespace barsolid

// The solid of curve n (numbers above 32 use slot n - 32, n - 64, ...) from
// yBase to yBase + height (a negative height runs from yBase - |height| up)
// around (x, z). `inner` is read for the hollow prism, `top` for a
// truncated cone; either may be empty. Nothing is drawn when the bottom
// profile (or the inner one of a hollow prism) has fewer than shapeFacets
// + 1 points, or when the grid heights cannot be allocated (the chart's
// error bit is set then).
void emitBarSolid(Chart* chart, const ChartAxis* valueAxis, int32_t curveNumber, std::span<const ChartPoint> bottom,
                  std::span<const ChartPoint> inner, std::span<const ChartPoint> top, int32_t x, int32_t yBase,
                  int32_t z, int32_t height);
// The ring between the outer and the inner profile (k + 1 points each) at
// height y: with separate 0 one polygon, with separate 1 the two outlines
// as two polygons. The top ring runs the outer profile backward.
void emitTopRing(Chart* chart, int32_t k, std::span<const ChartPoint> outer, std::span<const ChartPoint> inner,
                 int32_t x, int32_t z, int32_t y, int16_t separate);
void emitBottomRing(Chart* chart, int32_t k, std::span<const ChartPoint> outer, std::span<const ChartPoint> inner,
                    int32_t x, int32_t z, int32_t y, int16_t separate);
