// The freehand tool: a drag records the pointer's path as ink and, when the
// stroke is larger than the minimum size, stores it thinned as an open
// polyline with the document's default attributes.
#pragma once
#include <cstdint>

struct GraphDocument;

// Starts at page point (x, y), snapped to the grid; the stroke's bounds
// must exceed `minimumSize` in both directions. 1 when the tool runs.
int16_t startFreehand(GraphDocument* document, int16_t subTool, int32_t x, int32_t y, int32_t minimumSize);
