// Polyline elements (type 9): paths of straight and cubic Bezier segments
// in one or more figures, one flag byte per point; the record, the
// parameter record of create, the class row and smoothing.
#pragma once
#include <cstdint>

#include "graph/model/element.h"
#include "graphics/point.h"

struct ElementClass;
struct GraphDocument;

// The fixed part is 80 bytes; the points follow, then one flag byte per
// point (padded to an even count), then the zero-terminated name.
struct PolylineElement {
    GraphElement header;
    ElementLineAttr line;
    ElementFillAttr fill;
    int32_t pointCount;
    int32_t reserved[2];
};
static_assert(sizeof(PolylineElement) == 80);

// coordCount int32 values (x, y pairs) at coords; n = coordCount / 2, so at
// most 16383 points. Create clears newFigure in flags[0], in the caller's
// array too.
struct PolylineParams {
    const int32_t* coords;
    uint8_t* flags;
    int16_t coordCount;
    const ElementLineAttr* line;
    const ElementFillAttr* fill;
    const char* name; // null or "" for none
};

inline constexpr int32_t kMaxPolylinePoints = 16383;
// The argument of editProperties from a conversion that already recorded
// the element's former state for undo.
inline constexpr int32_t kNodeEditChangeRecorded = 0x4000;

extern const ElementClass kPolylineClass;

Point* polylinePoints(PolylineElement* polyline);
uint8_t* polylineFlags(PolylineElement* polyline);
const char* polylineName(const PolylineElement* polyline);

// Turns a polyline without point flags into a smooth Bezier path of 3n - 2
// points (a closed one smooth at the closing joint too). Paths with any flag
// and those of fewer than 2 points stay as they are (1). 0 when memory runs
// out (the element is unchanged).
int16_t smoothPolyline(GraphDocument* document, GraphElement* element);
