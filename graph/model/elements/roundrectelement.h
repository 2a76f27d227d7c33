// Rounded rectangle elements (type 3): an axis-aligned rectangle whose
// corners are quarter circles of one radius.
#pragma once
#include <cstdint>

#include "graph/model/element.h"

struct ElementClass;
struct Vgc;

// The corners are kept ordered (xMin <= xMax, yMin <= yMax); the radius is
// stored as given and limited when drawn. The zero-terminated name follows.
struct RoundRectElement {
    GraphElement header;
    int32_t xMin, yMin, xMax, yMax;
    int32_t radius;
    ElementLineAttr line;
    ElementFillAttr fill;
};
static_assert(sizeof(RoundRectElement) == 88);

struct RoundRectParams {
    int32_t x1, y1, x2, y2; // two opposite corners in any order
    int32_t radius;
    const ElementLineAttr* line;
    const ElementFillAttr* fill;
    const char* name; // null or "" for none
};

extern const ElementClass kRoundRectClass;

// The radius of older files, which stored none: 0.16 inch.
inline constexpr int32_t kOldRoundRectRadius = 4064;

const char* roundRectName(const RoundRectElement* element);
// The radius as drawn: at most half the smaller side, 1 for a negative one.
int32_t clampCornerRadius(int32_t radius, int32_t xMin, int32_t yMin, int32_t xMax, int32_t yMax);
// Strokes the rounded outline of two corners with the clamped radius.
void strokeRoundRect(Vgc* vgc, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t radius);
