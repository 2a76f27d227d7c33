// What the shape classes share: the name stored behind the element's record,
// and the line, fill and attribute-set properties of a shape with a line and
// a fill.
#pragma once

#include <cstdint>

#include "graph/model/element.h"
#include "graphics/point.h"

struct ContextMenuSpec;
struct DistortParams;
struct ElementTransform;
struct Rotation;
struct Vgc;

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

// Appends a record of `recordSize` bytes and the name behind it, with the
// given type and the name's length set. Answers null when memory ran out.
GraphElement* appendNamedRecord(GraphDocument* d, int32_t recordSize, int16_t type, const char* name);

// Marks the element's record deleted. Answers 1.
int destroyElementRecord(GraphDocument* d, GraphElement* e);

// The element message handler of a shape that takes single and four-step
// snapped moves and nothing else.
int32_t acceptSnapMoves(GraphDocument* d, int32_t message, GraphElement* e, intptr_t argument);

// Handles the properties and geometry entries of the element's menu, the
// properties with `editProperties`. Answers 1 when handled.
int32_t handleShapeMenuCommand(GraphDocument* d, int32_t message, GraphElement* e, intptr_t argument,
                               int (*editProperties)(GraphDocument*, GraphElement*, int32_t));

// Whether the element is drawn on the device at all (never-drawn, hidden and
// not-printed elements are not). When it is and the device is no screen,
// opens the element's group, which endElementDraw closes.
bool beginElementDraw(Vgc* vgc, const GraphElement* e);

// Whether a not-printed element stands on the screen: it is then drawn as an
// outline, for which this sets the not-printed pen.
bool startNotPrintedOutline(Vgc* vgc, const GraphElement* e);

// Closes what beginElementDraw opened.
void endElementDraw(Vgc* vgc);

// The transform of a drag outline: with mode 1 the parameter is an offset
// pair, with mode 2 a transform. Answers false for other modes.
bool getDragTransform(int16_t mode, const void* parameter, ElementTransform* t);

// Rotates the element as a polyline, into which it is turned first.
int rotateAsPolyline(GraphDocument* d, GraphElement* e, const Rotation* rotation);

// Skews the element as a polyline, into which it is turned first.
int skewAsPolyline(GraphDocument* d, GraphElement* e, DistortParams* params);

// The centre of the bounds, for snap mode 4. Answers false for other modes.
bool snapToBoundsCentre(const GraphElement* e, Point* point, int16_t mode);

// Turns the element in place into a polyline (type 9) of `n` points with the
// given point types (null: all 0, else the first loses newFigure), line and
// fill. The name behind the first `recordSize` bytes stays behind the points;
// header flags, group and bounds stay. Answers 0 when memory ran out.
int replaceWithPolyline(GraphDocument* d, GraphElement** element, int32_t recordSize, const Point* points,
                        const uint8_t* types, int32_t n, const ElementLineAttr& line, const ElementFillAttr& fill);

// Turns the points about the rotation's centre and the fill's hatch angle
// with them.
void rotatePointsAndFill(Point* points, int32_t n, const Rotation& rotation, ElementFillAttr* fill);

// Mirrors the points about the vertical line through x (axis not 0) or the
// horizontal line through y (axis 0).
void mirrorPoints(Point* points, int32_t n, int32_t x, int32_t y, int16_t axis);
