// Line elements (type 6): a straight segment from a start to an end point,
// drawn with the element's line attributes; no fill.
#pragma once
#include <cstdint>

#include "graph/model/element.h"

struct ElementClass;

// The zero-terminated name follows the record.
struct LineElement {
    GraphElement header;
    ElementLineAttr line;
    int32_t x1, y1, x2, y2;
};
static_assert(sizeof(LineElement) == 56);

struct LineParams {
    int32_t x1, y1, x2, y2;
    const ElementLineAttr* line; // copied
    const char* name;            // null or "" for none
};

extern const ElementClass kLineClass;

// The name behind the record.
const char* lineName(const LineElement* line);

// Length and angle of a line as its dialog shows them: the length in page
// units (the distance truncated, plus 1) and the angle in tenths of a degree,
// counter-clockwise on the page from the right, in [0, 3600).
void measureLine(const LineElement* line, int32_t* length, int16_t* angle);
// Sets the end point from the length and the angle about the start point.
void setLineLengthAngle(LineElement* line, int32_t length, int16_t angle);
