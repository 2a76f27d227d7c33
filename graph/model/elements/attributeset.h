// The attribute set of property 5: what the pipette picks up from one
// element and hands to others. Each class reads and writes the kinds it
// has; the shape record comes first so that classes with only a line and a
// fill read the set as their shape style.
#pragma once
#include <cstdint>

#include "graph/model/element.h"
#include "graph/model/elements/shapeattributes.h"
#include "graph/model/graphstream.h"

namespace attributekind {
constexpr int16_t line = 1;
constexpr int16_t fill = 2;
constexpr int16_t marker = 4;
constexpr int16_t text = 8;
constexpr int16_t axis = 0x100;
} // namespace attributekind

struct AttributeSet {
    ShapeStyle shape; // shape.mask: the attributekind bits held or applied
    MarkerRecord marker;
    ElementTextAttr text;
    void* axisCopy; // owned by the chart-part class that stored it
};
