// Editing an ellipse element by its handles (the centre and the points of
// the start and end angles) and by the dialog of its radii and angles.
#pragma once
#include <cstdint>
#include <string>

struct GraphDocument;
struct GraphElement;

// Starts the handle mode on an ellipse element; the whole run is one undo
// step. 1 when it runs.
int16_t editArcHandles(GraphDocument* document, GraphElement* element);

// The element of the running handle mode, or null.
GraphElement* arcHandleElement();

// The status of a dragged angle: "w=%#.4g  %#.4g%%", the angle in degrees
// and the arc's share of the whole turn in per cent.
std::string formatArcStatus(int16_t angle, int16_t start, int16_t end);

// The dialog of the radii (page units) and the angles (tenths of a degree);
// 1 after OK with the values changed.
int16_t arcGeometryDialog(GraphDocument* document, int32_t* rx, int32_t* ry, int16_t* start, int16_t* end);

// The radii and angles of an ellipse element by the dialog, one undo step.
// Answers 1.
int16_t editArcGeometry(GraphDocument* document, GraphElement* element);
