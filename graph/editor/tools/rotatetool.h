// The rotate tool: corner handles on the selection's box and a pivot mark;
// dragging a corner turns the selection about the pivot in angle steps,
// dragging the pivot with the drag button moves it.
#pragma once
#include <cstdint>

struct GraphDocument;
struct QplWindow;

// Starts the tool on the current selection (something is selected): the
// pivot from the alignment, the tool's marks, its idle handler.
void startRotateTool(GraphDocument* document);
// The angle of a page point about the pivot (px, py) in tenths of a degree,
// counter-clockwise on the screen, 1 to 3600 (straight right is 3600).
int16_t angleAboutPivot(int32_t px, int32_t py, int32_t x, int32_t y);
// The undo handler of a pivot drag: exchanges the document's pivot with
// the stored one.
int16_t pivotUndoHandler(QplWindow* view, void* data, int16_t mode);
