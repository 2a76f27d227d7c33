// Open polylines (type 8): points joined by straight segments without
// point flags, stroked open and filled as the polygon of their points; the
// record, the parameter record of create, the class row and the thinning
// of freehand strokes.
#pragma once
#include <cstdint>

#include "graph/model/element.h"
#include "graphics/point.h"

struct ElementClass;

// The fixed part is 80 bytes, as for polylines; the points follow, then
// the zero-terminated name.
struct OpenPolylineElement {
    GraphElement header;
    ElementLineAttr line;
    ElementFillAttr fill;
    int32_t pointCount;
    int32_t reserved[2];
};
static_assert(sizeof(OpenPolylineElement) == 80);

// coordCount int32 values (x, y pairs) at coords: n = coordCount / 2.
struct FreehandParams {
    const int32_t* coords;
    int16_t coordCount;
    const ElementLineAttr* line;
    const ElementFillAttr* fill;
    const char* name; // null or "" for none
};

extern const ElementClass kOpenPolylineClass;
// The freehand tool's row (type 7): its message answer and creation tool.
extern const ElementClass kFreehandToolClass;

Point* openPolylinePoints(OpenPolylineElement* polyline);
const char* openPolylineName(const OpenPolylineElement* polyline);

// Keeps the first and last of n points and every point at which the sum of
// squared steps since the last kept point exceeds the threshold (5000 square
// units, raised by 5000 while more than `maximum` points were kept). `out`
// holds n points; the number kept.
int32_t thinStroke(const Point* points, Point* out, int32_t maximum, int32_t n);
