// Integer plane geometry of the graphics layer: its own rectangle rules,
// point bounds, distances, line intersection, point-in-polygon, polygon
// clipping against an axis-parallel line, and curved outlines as cubic Bezier
// paths with their flattening into polylines.
//
// These rectangle routines differ from the framework's unionRect and
// intersectRect: an empty first rectangle is replaced, not grown, and
// rectangles that only touch do not overlap.
#pragma once
#include <cstdint>

#include "framework/base/rect.h"
#include "graphics/point.h"

struct Vgc;

// Rectangles (a Rect is empty when its width or height is 0).
Rect* setRect(Rect* out, int32_t x, int32_t y, int32_t w, int32_t h);
void extendRect(Rect* rect, const Rect& other);
int16_t overlapRect(Rect* out, const Rect& a, const Rect& b);
int16_t isPointInRect(const Rect& rect, int32_t x, int32_t y);
void rectToPolygon(const Rect& rect, Point out[5]);
void rectToCorners(const Rect& rect, CornerBox* out);
void cornersToRect(Rect* out, const CornerBox& box);
// Inclusive bounds of the points; a count below 1 gives an empty Rect at 0, 0.
// A span wider than an int32 holds gets the largest width.
void getPointsBounds(Rect* out, int32_t count, const Point* points);

// Distances and directions.
double pointDistance(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
int32_t approxDistance(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
void unitVector(int32_t x0, int32_t y0, int32_t x1, int32_t y1, double* ux, double* uy);
// Intersection of the infinite lines a0-a1 and b0-b1; 0 when parallel or both vertical.
int16_t intersectLines(int32_t* x, int32_t* y, Point a0, Point a1, Point b0, Point b1);
// Bezier control points at `middle` so that the curve runs parallel to the
// chord from `previous` to `next`.
void smoothControlPoints(Point previous, Point middle, Point next, Point* control1, Point* control2);

// Even-odd test; vertices count as inside. `types` may be null (one figure).
int16_t isPointInPolygon(int32_t x, int32_t y, const Point* points, const uint8_t* types, int32_t count);
// The part of a closed polygon on one side of x = coordinate (or y =
// coordinate with verticalAxis), closed again. `out` must hold 2 * count points.
void clipPolygonToLine(const Point* points, int32_t count, Point* out, int32_t* outCount, int32_t coordinate,
                       int16_t keepUpper, int16_t verticalAxis);

// Curved outlines.
inline constexpr int32_t kRoundRectPoints = 17;
inline constexpr int32_t kArcPathMaxPoints = 20;
void makeRoundRectPath(const CornerBox& box, int32_t radius, Point out[kRoundRectPoints],
                       uint8_t types[kRoundRectPoints], int32_t* count);
// Path of an elliptic arc (angles in tenths of a degree), a pie with `pie`, or
// the whole ellipse for 0..3600; `out` and `types` hold kArcPathMaxPoints.
int32_t arcToPath(Point* out, uint8_t* types, int32_t cx, int32_t cy, int32_t rx, int32_t ry, int32_t start,
                  int32_t end, int32_t rotation, int16_t pie);

// The segments of a path: cubic curves (each of three points after its
// start), other points, and figures begun.
struct PathCounts {
    int32_t curves = 0;
    int32_t others = 0;
    int32_t figures = 0;
};
PathCounts countPathSegments(int32_t n, const uint8_t* types);
// Flattening. The level of subdivision (0..7) that fits `bezierCount` curves
// and `otherCount` plain points into `capacity` points, scaled by percent.
int16_t chooseFlattenLevel(int32_t bezierCount, int32_t otherCount, int32_t capacity, int16_t percent);
// The polyline of one cubic segment at the level, from its start through its
// end point, equal neighbours dropped; `out` holds 97 points. Returns the count.
inline constexpr int32_t kMaxFlattenedPoints = 97;
int32_t flattenBezier(const Point control[4], int16_t level, Point* out);
// Replaces every Bezier segment by a polyline. `count` is the capacity of the
// output on entry and the number written on return; output never exceeds it.
void flattenPath(int32_t n, const Point* points, const uint8_t* types, int32_t* count, Point* outPoints,
                 uint8_t* outTypes, int16_t percent, int16_t close);

// Elliptic pies and arcs drawn from Bezier paths (page units).
void fillArcPath(Vgc* vgc, int32_t cx, int32_t cy, int32_t rx, int32_t ry, int32_t start, int32_t end,
                 int32_t rotation);
void strokeArcPath(Vgc* vgc, int32_t cx, int32_t cy, int32_t rx, int32_t ry, int32_t start, int32_t end,
                   int32_t rotation);
