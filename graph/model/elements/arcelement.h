// Ellipse, arc and pie elements (type 5): a centre, two radii, a start and
// an end angle and a rotation of the axes. A filled partial element is a
// pie, an unfilled one an open arc; equal angles give the whole ellipse.
#pragma once
#include <cstdint>

#include "framework/base/rect.h"
#include "graph/model/element.h"

struct ElementClass;

// Angles in tenths of a degree, counter-clockwise on the page from the
// ellipse's own x axis; the zero-terminated name follows the record.
struct ArcElement {
    GraphElement header;
    ElementLineAttr line;
    ElementFillAttr fill;
    int32_t cx, cy;
    int32_t rx, ry; // >= 0
    int16_t start, end;
    int16_t rotation;
    int16_t reserved;
};
static_assert(sizeof(ArcElement) == 92);

struct ArcParams {
    int32_t cx, cy, rx, ry;
    int16_t start, end, rotation;
    const ElementLineAttr* line;
    const ElementFillAttr* fill;
    const char* name; // null or "" for none
};

extern const ElementClass kArcClass;
// The ellipse tool's row (type 4): it creates ellipse elements.
extern const ElementClass kEllipseToolClass;

const char* arcName(const ArcElement* arc);
// 1 when the element shows only a part of its ellipse.
int16_t isPartialArc(const ArcElement* arc);
// The box of the drawn arc (with the centre): the extremes of the rotated
// ellipse between the two angles, both ends counted.
Rect computeArcBox(int32_t cx, int32_t cy, int32_t rx, int32_t ry, int16_t start, int16_t end, int16_t rotation);
