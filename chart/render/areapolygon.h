// Filled areas: two runs of data points (a lower and an upper boundary)
// become one closed polygon in drawing coordinates, optionally as a
// staircase and centred on categories, with collinear points merged and
// clipped to the plot only when a point lies outside it. Around it the area
// of one curve down to its axis, the area between two sequences, and the
// fallbacks of very long curves: one strip per segment, or clipped
// quadrilaterals.
//
// Curve fields under the names of this code (chartnames.h, categorybars.h):
// optionFlags = options, optionFlags2 = options5, legendFlags =
// legendSymbolWord, lineAttr = line2, fillAttr = fill2, depthExtent =
// shapeValues[1] (cm), clipBox = the Y axis's endPoints.
#pragma once
#include <cstdint>

#include "graphics/point.h"

struct Chart;
struct ChartAxis;
struct ChartCurve;

namespace areaoption {
constexpr uint32_t centred = 0x00000002; // ChartCurve::options
constexpr uint32_t steps = 0x00200000;
constexpr uint32_t ribbon = 0x00001000 | 0x00000001; // both: a 3-D ribbon
constexpr uint32_t outlines = 0x00200000;            // ChartCurve::options5
constexpr uint32_t verticalGrid = 0x00040000;
constexpr uint32_t horizontalGrid = 0x02000000;
} // namespace areaoption

// An area polygon with fewer points, or more, is not emitted (the caller
// falls back to strips or quadrilaterals).
inline constexpr int32_t kMinAreaPolygonPoints = 4;
inline constexpr int32_t kMaxAreaPolygonPoints = 2057;
// A curve with this many points or more is drawn as strips (two sequences:
// n1 + n2 + 10 >= kLongAreaLimit as quadrilaterals).
inline constexpr int32_t kStripPointLimit = 3067;
inline constexpr int32_t kLongAreaLimit = 6144;

// Builds the polygon of the first run x1, y1 (1-based, left to right, only
// with includeFirst) and the second run x2, y2 (walked right to left) and
// emits it at depth z (as a ribbon of `depth` drawing units with threeD).
// Missing values are skipped. *emitted tells whether a polygon was stored;
// 0 only when memory ran out (error bit set, *emitted 1 so that no fallback
// runs).
int16_t buildAreaPolygon(Chart* chart, ChartCurve* curve, const ChartAxis* yAxis, const ChartAxis* xAxis, int32_t n1,
                         const double* x1, const double* y1, int32_t n2, const double* x2, const double* y2, int32_t z,
                         int32_t depth, int16_t threeD, int16_t* emitted, int16_t includeFirst);
// The closed polygon of `count` points: flat at depth z, or with threeD its
// back face at z - depth, the walls of its edges in painter's order and its
// front face. `stacked` leaves out the walls of edges running right to left.
// 1.
int16_t emitAreaPolygon(Chart* chart, const int32_t* clipBox, int16_t threeD, int16_t outline, int16_t stacked,
                        const Point* points, int32_t count, int32_t z, int32_t depth);
// One face between the segment (x1, y1)-(x2, y2) at z and its copy at z +
// dz (y1 raised to the bottom of the box), stored unclipped.
int32_t emitStripSide(Chart* chart, int32_t x1, int32_t y1, int32_t z, int32_t x2, int32_t y2, int32_t dz,
                      int16_t outline, const int32_t* clipBox);
// The strip between (x1, y1)-(x2, y2) and the lower boundaries below them,
// clipped at the bottom of the box; in depth charts its top face first.
// The index of the front primitive, 0 when the strip is flat.
int32_t emitAreaStrip(Chart* chart, int32_t x1, int32_t y1, int32_t lower1, int32_t z, int32_t x2, int32_t y2,
                      int32_t lower2, int32_t dz, int16_t depthChart, int16_t outline, const int32_t* clipBox);
// One strip per segment of the points (x, y) over the lower boundary
// (lower null: the bottom of the box) inside the box's left and right
// edges, with side faces at the start and end of the run when the area has
// depth. 1 when a strip was drawn.
int16_t drawAreaStrips(Chart* chart, const ChartCurve* curve, const ChartAxis* xAxis, const ChartAxis* yAxis,
                       const double* x, const double* y, const double* lower, int32_t n, int32_t z, int32_t depth);

// The area of curve `curveNumber` (X, Y and the lower boundary, 1-based):
// a 3-D block curve down to its axis, any other between the lower boundary
// and the curve. Fewer than 2 points show the too-few-points message.
int16_t drawCurveArea(Chart* chart, const ChartAxis* xAxis, const ChartAxis* yAxis, int32_t curveNumber,
                      const double* x, const double* y, const double* lower, int32_t n, int32_t z);
// The area from the curve down to the Y axis minimum: one polygon, or
// strips for long curves and for polygons too large to emit. The drawn
// flag.
int16_t drawAreaToAxis(Chart* chart, int32_t curveNumber, int32_t n, const ChartAxis* yAxis, const ChartAxis* xAxis,
                       const double* x, const double* y, int32_t z);
// The area between the sequences (x1, y1) and (x2, y2): one polygon, or
// clipped quadrilaterals for long sequences. 1, 0 when memory ran out.
int16_t drawAreaBetween(Chart* chart, int32_t curveNumber, const ChartAxis* yAxis, const ChartAxis* xAxis, int32_t n1,
                        const double* x1, const double* y1, int32_t n2, const double* x2, const double* y2, int32_t z);
