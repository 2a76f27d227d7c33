// The line creation tool (free, horizontal or vertical) with its angle and
// length status, and the length and angle dialog of a line.
#pragma once
#include <cstdint>
#include <string>

struct GraphDocument;
struct GraphElement;

// mode 0: vertical (only y follows the pointer), 1: horizontal (only x),
// any other: free. minimumSize: the line must be longer in x or in y.
int16_t startLineTool(GraphDocument* document, int16_t mode, int32_t x, int32_t y, int32_t minimumSize);

// The status of a line from (x1, y1) to (x2, y2): its angle in degrees in
// [0, 360), counter-clockwise on the page, and its length in the window's unit.
std::string formatLineStatus(GraphDocument* document, int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// The length and angle dialog: the angle in tenths of a degree, the length
// in page units; 1 on OK with both read back.
int16_t lineGeometryDialog(GraphDocument* document, int16_t* angle, int32_t* length);
// Runs the dialog on a line element and sets its end point from it; 1.
int16_t editLineGeometry(GraphDocument* document, GraphElement* element);
