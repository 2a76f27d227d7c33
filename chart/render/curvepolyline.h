// Curve polylines: the loaded points of a curve become polyline primitives
// in the chart's output list, broken at missing values (with the break
// flag), at kMaxCurvePolylinePoints points, where the curve leaves the plot
// rectangle, and at the outer circle of a polar chart; segments of a polar
// curve are subdivided so that they follow the polar geometry.
//
// Curve fields under the names of this code: legendFlags =
// legendSymbolWord, lineAttr = line2, fillAttr = fill2 (chartnames.h).
#pragma once
#include <cstdint>

#include "chart/layout/curvecount.h" // wrapCurveNumber

struct Chart;
struct ChartAxis;
struct ChartCurve;

inline constexpr int32_t kMaxCurvePolylinePoints = 2038;

// Bits of a curve's legendSymbolWord set here.
namespace legendsample {
constexpr uint32_t lineDrawn = 0x01;
constexpr uint32_t polarClamped = 0x10;
} // namespace legendsample

// Draws X[1..n], Y[1..n] of curve `curveNumber` at depth z. True when a
// line of two or more points was started (Cartesian) or any point was
// appended (polar).
int16_t drawCurvePolyline(Chart* chart, const ChartAxis* xAxis, const ChartAxis* yAxis, int32_t curveNumber,
                          const double* x, const double* y, int32_t n, int32_t z, int16_t breakAtGaps);
// One point of a line, called in order between a pushPolygonPoint start and
// the caller's final emit. The previous point, the in-range flag and the
// line count are the caller's running state (all 0 before the first point).
// True when the line count is above 1 after this point.
int16_t addCurvePoint(Chart* chart, int32_t index, double xValue, double yValue, int16_t polar, const ChartAxis* xAxis,
                      const ChartAxis* yAxis, int32_t* previousX, int32_t* previousY, int16_t* inRange, int32_t* count,
                      int32_t z, int16_t breakAtGaps);
// Draws a curve on a polar chart (X angles, Y radii); true when at least
// one point was appended.
int16_t drawPolarCurve(Chart* chart, const ChartCurve* curve, const ChartAxis* xAxis, const ChartAxis* yAxis,
                       const double* x, const double* y, int32_t n, int32_t z);
// The value moved off the singular points of the transform.
double clampToAxisType(int16_t transform, double value, double minimum);
