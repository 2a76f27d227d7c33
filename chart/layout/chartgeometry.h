// Small geometry of the chart code in integer drawing units: a segment cut
// at a horizontal level, segment intersection, a segment meeting a circle,
// a point in a polygon, rotations about a point and swaps.
#pragma once
#include <cstdint>

// Filled by initItemRotation, read by the rotation of stored drawing items.
struct ItemRotation {
    double sine;
    double cosine;
    int16_t angle; // tenths of a degree
    int32_t centreX;
    int32_t centreY;
};

// 1 when both ends have y >= level, -1 when both lie below, 0 when the
// segment crosses, with the crossing point (y = level) in the outs.
int16_t clipSegmentAtLevel(int32_t x1, int32_t y1, int32_t z1, int32_t x2, int32_t y2, int32_t z2, int32_t level,
                           int32_t* x, int32_t* y, int32_t* z);
// The turn from A to B to Q: 1, -1, or 0 for Q between A and B; collinear
// points behind A give -1 and beyond B give 1.
int16_t pointOrientation(int32_t ax, int32_t ay, int32_t bx, int32_t by, int32_t qx, int32_t qy);
// Whether the segments p1p2 and q1q2 touch or cross.
int16_t segmentsIntersect(int32_t p1x, int32_t p1y, int32_t p2x, int32_t p2y, int32_t q1x, int32_t q1y, int32_t q2x,
                          int32_t q2y);
// 1 with one point where the segment meets the circle, 0 when it does not.
int16_t intersectSegmentCircle(int32_t cx, int32_t cy, int32_t r, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                               int32_t* x, int32_t* y);
// Whether (px, py) lies inside the polygon of n points (the last joined to
// the first), whose coordinates are read at x and y and every strideBytes
// after them. A point on an edge or a vertex counts as inside; elsewhere the
// even-odd rule decides, each edge counted over the half-open range of its
// y so that a ray through a vertex counts it once.
int16_t insidePolygon(const int32_t* x, const int32_t* y, int32_t strideBytes, int32_t n, int32_t px, int32_t py);
// A rotation by `angle` tenths of a degree about (x, y).
void initItemRotation(int16_t angle, int32_t x, int32_t y, ItemRotation* rotation);
// The point `distance` away from (x, y) in the direction of the angle
// (tenths of a degree, taken in whole degrees).
void offsetAlongAngle(int32_t x, int32_t y, int32_t distance, int32_t* outX, int32_t* outY, int16_t angle);
void swapInts(int32_t* a, int32_t* b);
void swapDoubles(double* a, double* b);
