// The properties dialog of regular polygons and stars ("RSCPANEL" 12).
#pragma once
#include <cstdint>

struct GraphDocument;
struct GraphElement;

// Shows corners, turn, star switch and inner radius with a preview; on OK
// stores them as one undo step. 1 when the element changed.
int16_t editPolygonProperties(GraphDocument* document, GraphElement* element);
