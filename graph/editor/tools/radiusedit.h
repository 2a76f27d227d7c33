// Editing the corner radius of a rounded rectangle by four handles, one at
// the centre of each corner's circle.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "graphics/point.h"

struct GraphDocument;
struct GraphElement;

// Starts the radius mode on a rounded rectangle; the whole run is one undo
// step. 1 when it runs.
int16_t editCornerRadius(GraphDocument* document, GraphElement* element);

// The element of the running radius mode, or null.
GraphElement* radiusEditElement();

// The radius being edited (page units); 0 when no mode runs.
int32_t editedCornerRadius();

// The handles the mode draws for a rectangle and radius: the corners'
// circle centres in the order top-left, top-right, bottom-left,
// bottom-right, each only once.
std::vector<Point> radiusHandlePoints(int32_t xMin, int32_t yMin, int32_t xMax, int32_t yMax, int32_t radius);

// "r=%#.4g %s": the radius in the document's unit.
std::string formatRadiusStatus(GraphDocument* document, int32_t radius);
