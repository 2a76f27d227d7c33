// Marker elements (type 10): one symbol of the graphics layer's marker set
// centred on a page point, with the record, its parameters and the class row.
#pragma once
#include <cstdint>

#include "graph/model/element.h"
#include "graph/model/elements/shapeattributes.h"
#include "graph/model/graphstream.h"

struct ElementClass;

// The point is the symbol's centre; markerSize is the side of the symbol's
// square in page units. The zero-terminated name follows the record.
struct MarkerElement {
    GraphElement header;
    ElementLineAttr line;
    ElementFillAttr fill;
    int32_t markerSize;
    int32_t markerSymbol; // only the low 16 bits are kept
    int32_t x, y;
};
static_assert(sizeof(MarkerElement) == 84);

// The point, the marker record and the attributes (all copied) and a name.
struct MarkerParams {
    int32_t x, y;
    int32_t unused;
    const MarkerRecord* marker;
    const ElementLineAttr* line;
    const ElementFillAttr* fill;
    const char* name; // null or "" for none
};

// The attribute set of property 5 of a marker: mask bit 0 line, bit 1 fill,
// bit 2 marker; the marker record follows the fill.
struct MarkerStyle {
    ShapeStyle shape;
    MarkerRecord marker;
};

namespace markermask {
constexpr int16_t line = 1;
constexpr int16_t fill = 2;
constexpr int16_t marker = 4;
constexpr int16_t all = 7;
} // namespace markermask

extern const ElementClass kMarkerClass;

// The name behind the record.
const char* markerName(const MarkerElement* marker);

// The symbol a file before version 0x41001 means by `oldSymbol`.
int32_t convertOldMarkerSymbol(int32_t oldSymbol);
