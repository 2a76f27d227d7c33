// The rectangle creation tool: a drag from a snapped start point to the
// opposite corner creates a rectangle with the document's default
// attributes.
#pragma once
#include <cstdint>

struct GraphDocument;

// mode 0: a square. minimumSize: both sides must exceed it.
int16_t startRectangleTool(GraphDocument* document, int16_t mode, int32_t x, int32_t y, int32_t minimumSize);
// The same drag for a rounded rectangle whose radius is a fifth of the
// smaller side.
int16_t startRoundRectTool(GraphDocument* document, int32_t x, int32_t y, int32_t minimumSize);
// The same drag for a regular polygon (sub-tool 2: 3 corners) or a star
// (sub-tool 3: 6 corners, inner ratio 58) in a square whose side is the
// larger of the two distances from the start, with its sign.
int16_t startPolygonTool(GraphDocument* document, int16_t subTool, int32_t x, int32_t y, int32_t minimumSize);
