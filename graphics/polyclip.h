// Clipping for the software fills: the intersection of two polygons with
// several figures, and the pieces of a line that lie inside a path, both by
// the even-odd rule.
#pragma once
#include <cstdint>

#include "graphics/point.h"

struct Vgc;

// Points with one type byte each (bit 1 starts a figure; types may be null
// for one figure), borrowed from the caller.
struct PathView {
    const Point* points;
    const uint8_t* types;
    int32_t count;
};

// The same form as an output of intersectPolygons: heap blocks (allocMem)
// that the caller frees with freePolygon.
struct Polygon {
    Point* points;
    uint8_t* types;
    int32_t count;
};

void freePolygon(Polygon* polygon);

// Empties `out`, then puts A ∩ B into it as figures. 1, or 0 on lack of
// memory (out then holds what was built so far).
int16_t intersectPolygons(Polygon* out, const PathView& a, const PathView& b);

// Draws with drawPolyline every piece of the line p0-p1 that lies inside the
// path (points with Bezier and figure types, page units).
void clipLineToPath(Vgc* vgc, Point p0, Point p1, const Point* points, const uint8_t* types, int32_t count);
