// The creation tools of ellipse elements: the quarter arc (pies and open
// arcs) dragged from one end to the other, and the ellipse or circle
// dragged from the corner of its box.
#pragma once
#include <cstdint>

struct GraphDocument;

// Starts the quarter-arc tool at the page point where the button went down:
// sub-tool 1 makes pies, others open arcs. 1 when it runs.
int16_t startQuarterArcTool(GraphDocument* document, int16_t subTool, int32_t x, int32_t y, int32_t minimumSize);

// Starts the ellipse tool: sub-tool 0 makes circles, others ellipses. 1 when
// it runs.
int16_t startEllipseTool(GraphDocument* document, int16_t subTool, int32_t x, int32_t y, int32_t minimumSize);
