// The point-by-point polyline tool: each click fixes a point, Backspace
// takes the last one back, a double click ends; the points become an open
// polyline with the document's default attributes.
#pragma once
#include <cstdint>

struct GraphDocument;

// Starts at the snapped page point (x, y); `mode` and `option` have no
// effect. 1 when the tool runs.
int16_t startPolylineTool(GraphDocument* document, int16_t mode, int32_t x, int32_t y, int32_t option);
