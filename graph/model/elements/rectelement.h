// Rectangle elements (type 2): the record, the parameter record of create
// and the class row.
#pragma once
#include <cstdint>

#include "graph/model/element.h"

struct ElementClass;

// Corners are inclusive and kept normalised (xMin <= xMax, yMin <= yMax);
// the zero-terminated name follows the record.
struct RectElement {
    GraphElement header;
    ElementLineAttr line;
    ElementFillAttr fill;
    int32_t xMin, yMin, xMax, yMax;
};
static_assert(sizeof(RectElement) == 84);

// Two opposite corners in any order, the attributes (copied) and a name.
struct RectParams {
    int32_t x1, y1, x2, y2;
    const ElementLineAttr* line;
    const ElementFillAttr* fill;
    const char* name; // null or "" for none
};

extern const ElementClass kRectangleClass;

// The name behind the record.
const char* rectangleName(const RectElement* rect);
