// What the shape classes share: the name stored behind the element's record,
// and the line, fill and attribute-set properties of a shape with a line and
// a fill.
#pragma once

#include <cstdint>

#include "graph/model/element.h"
#include "graphics/point.h"

struct ContextMenuSpec;
struct ElementTransform;

struct GraphDocument;

// The attribute set of property 5 for a shape: mask bit 0 line, bit 1 fill.
struct ShapeStyle {
    int16_t mask;
    ElementLineAttr line;
    ElementFillAttr fill;
};

// The length a name is stored with: at most 255 characters, 0 for none.
int16_t elementNameLength(const char* name);

// Stores `name` behind the first `recordSize` bytes of the element, resizing
// its record in the document's list. The name may lie in the record itself.
// Answers the element at its new place, or null when memory ran out (the
// element is then unchanged).
GraphElement* renameElementRecord(GraphDocument* d, GraphElement* e, int32_t recordSize, const char* name);

// Answers properties 1, 2, 5 and 10 of a shape with the given line, fill and
// name of `nameLength` characters (into `out` when given): 1 when `code` is
// one of them, else 0.
int getShapeProperty(const ElementLineAttr& line, const ElementFillAttr& fill, const char* name, int16_t nameLength,
                     int32_t code, void* out);

// Sets property 1, 2 or 5 of a shape; an attribute set records an undo step
// in the document first. Answers 1 when set, 0 for an attribute set with an
// empty mask, -1 when `code` is none of them.
int setShapeAttributes(GraphDocument* d, GraphElement* e, ElementLineAttr* line, ElementFillAttr* fill, int32_t code,
                       const void* in);

// Moves the points by (dx, dy) and the element's bounds with them.
void movePointsAndBounds(GraphElement* e, Point* points, int32_t n, int32_t dx, int32_t dy);

// Scales a drawn line's width by the transform's x factor when the transform
// scales and asks for line widths to follow.
void scaleLineWidth(const ElementTransform& t, ElementLineAttr* line);

// The element menu entries of a shape with a line and a fill: with pass 0
// the line-style and fill-pattern entries, with pass 1 the properties entry
// when the element is no group member. Answers 0.
int addShapeMenuEntries(const GraphElement* e, ContextMenuSpec* menu, int16_t pass);
