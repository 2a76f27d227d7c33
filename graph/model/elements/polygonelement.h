// Regular polygon and star elements (type 13): a polygon or star inscribed
// in the ellipse of a rectangle, whose points are computed, never stored.
#pragma once
#include <cstdint>

#include "graph/model/element.h"
#include "graphics/point.h"

struct ElementClass;
struct GraphDocument;

// The rectangle is kept normalised (left <= right, top <= bottom); the
// zero-terminated name follows the record.
struct PolygonElement {
    GraphElement header;
    ElementLineAttr line;
    ElementFillAttr fill;
    int32_t left, top, right, bottom;
    int16_t corners;    // 3..64
    int16_t rotation;   // whole degrees, 0..120
    int16_t innerRatio; // inner radius of a star in percent of the outer one, 1..100
    int16_t isStar;
};
static_assert(sizeof(PolygonElement) == 92);

// Two opposite corners in any order, the attributes (copied), the shape and
// a name.
struct PolygonParams {
    int32_t x0, y0, x1, y1;
    const ElementLineAttr* line;
    const ElementFillAttr* fill;
    int16_t corners;
    int16_t innerRatio;
    int16_t rotation;
    int16_t isStar;
    const char* name; // null or "" for none
};

// The values of the properties dialog.
struct PolygonProperties {
    int16_t corners;
    int16_t rotation;
    int16_t innerRatio;
    int16_t isStar;
};

inline constexpr int16_t kMinPolygonCorners = 3;
inline constexpr int16_t kMaxPolygonCorners = 64;
inline constexpr int16_t kMaxPolygonRotation = 120;
// A star of the most corners, closed: the size of a buffer of points.
inline constexpr int32_t kMaxPolygonPoints = 2 * kMaxPolygonCorners + 1;

extern const ElementClass kPolygonClass;

// The points of the shape in the rectangle, the first repeated at the end
// (n + 1 for a polygon, 2n + 1 for a star); values out of range are taken
// at the nearest limit. `points` holds kMaxPolygonPoints. Answers the count.
int32_t polygonPoints(const CornerBox& rectangle, const PolygonProperties& shape, Point* points);
// The same for an element.
int32_t polygonElementPoints(const PolygonElement* polygon, Point* points);

// The shape values taken into their ranges.
PolygonProperties clampPolygonProperties(PolygonProperties shape);

// Stores new shape values after recording the element for undo, and
// recomputes its bounds.
void setPolygonProperties(GraphDocument* document, PolygonElement* polygon, const PolygonProperties& shape);

const char* polygonName(const PolygonElement* polygon);
