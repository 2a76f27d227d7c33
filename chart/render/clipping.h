// Clipping in integer drawing units: segments and polylines against the
// plot rectangle of an axis ({left, right, top, bottom}, the axis's
// endPoints), polylines against the outer circle of a polar chart, whole
// polygons against the rectangle, and lines against arbitrary polygons.
// The pushes append the visible points to the chart's point buffer and
// start a new primitive where a line leaves and re-enters.
#pragma once
#include <cstdint>

#include "graphics/point.h"

struct Chart;
struct ChartAxis;

// Appends what is visible of the segment (x1, y1)-(x2, y2); *inside tells
// whether the line is inside the box (0 at the start of a curve). The
// number of points appended.
int16_t pushClipped(Chart* chart, int32_t x1, int32_t y1, int32_t z1, int32_t* x2, int32_t* y2, int32_t z,
                    const int32_t* clipBox, int16_t* inside);
// The same at the outer circle of the radius axis: points appended, or -1
// when the line was ended.
int32_t pushPolarClipped(Chart* chart, const ChartAxis* radiusAxis, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                         int32_t z, int16_t nowInside, int16_t* wasInside);
// 0 both ends inside (unchanged), 1 one end moved onto the border, 2 both
// moved, 3 nothing inside.
int16_t clipSegmentToBox(int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2, const int32_t* clipBox);
// The side where the segment first meets the box: 1 top, 2 bottom, 3 left,
// 4 right, 0 none; the crossing on the box's side in the outs.
int16_t findBoxCrossing(int32_t* cx, int32_t* cy, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                        const int32_t* clipBox);
// 1 when the segment meets the edge y = level (x = level) for x (y) in
// from..to.
int16_t crossHorizontalEdge(int32_t* cx, int32_t* cy, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t from,
                            int32_t to, int32_t level);
int16_t crossVerticalEdge(int32_t* cx, int32_t* cy, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t from,
                          int32_t to, int32_t level);
// The polygon of n points (closed or not) cut to the box. *out is a new
// block of *outCount points (closed; none when nothing is inside), released
// by the caller with freeMem; it is sized by this routine, since a polygon
// that crosses the box often can have more points after clipping than
// before. 1 done, 0 no memory (error bit set, *out null).
int16_t clipPolygonToBox(Chart* chart, const Point* points, int32_t n, Point** out, int32_t* outCount,
                         const int32_t* clipBox);
// Whether (x, y) lies inside the polyline of `count` integers (x, y pairs)
// read as a polygon without closing edge.
int16_t pointInPolygon(const int32_t* points, int32_t count, int32_t x, int32_t y);
// pointInPolygon of n points on one line: x = level (vertical) with the y
// in positions, or y = level with the x; the answers into inside. Costs
// sorting the edges, not edges times points. 0 when memory ran out.
int16_t testPointsOnLine(const int32_t* points, int32_t count, int16_t vertical, int32_t level,
                         const int32_t* positions, int32_t n, int16_t* inside);
// Emits the pieces of the vertical (x1 = x2) or horizontal line that lie
// inside the polygon: 1 done, 0 no crossing, -1 no memory.
int16_t drawLineInsidePolygon(Chart* chart, int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2, const int32_t* points,
                              int32_t count, int32_t z);
int16_t intersectLinesAt(int32_t* x, int32_t* y, int32_t ax1, int32_t ay1, int32_t ax2, int32_t ay2, int32_t bx1,
                         int32_t by1, int32_t bx2, int32_t by2);
int16_t intersectSegments(int32_t* x, int32_t* y, int32_t ax1, int32_t ay1, int32_t ax2, int32_t ay2, int32_t bx1,
                          int32_t by1, int32_t bx2, int32_t by2);
int32_t clampToRange(int32_t v, int32_t lo, int32_t hi);
// A quad (four x, y, z corners) clamped into the box, emitted only when a
// corner lies inside: 1 emitted, 0 not.
int16_t emitQuadInBox(Chart* chart, const int32_t corners[12], const int32_t* clipBox);
void pushPolygonPointTwice(Chart* chart, int32_t x, int32_t y, int32_t z, int16_t operation);
// Maps x[1..n], y[1..n] (backward from n with `backward`) into out as x, y
// pairs from out[*count] on, skipping points that map to the upper clamp;
// 1 when an appended point lies outside the X axis's box. `out` holds 2n
// more integers.
int16_t appendMappedPoints(const Chart* chart, const double* x, const double* y, int32_t n, const ChartAxis* xAxis,
                           const ChartAxis* yAxis, int16_t backward, int32_t* out, int32_t* count);
