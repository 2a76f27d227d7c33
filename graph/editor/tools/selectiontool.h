// What the tools that work on the whole selection (distort and rotate)
// share while they wait for a press: their handles are the selection's
// marks, a press they do not take ends them, the drag button moves the
// selection, Esc and a palette choice leave them.
#pragma once
#include <cstdint>

#include "framework/base/rect.h"

struct GraphDocument;
struct QplMouseEvent;
struct QplWindow;

// The tool's own parts of the idle messages.
struct SelectionToolOps {
    // A press in the view: 1 when the tool took it.
    int16_t (*press)(QplWindow* view, const QplMouseEvent* event);
    // The pointer shape over the tool's handles (1 when it set one).
    int16_t (*pointOverHandle)(GraphDocument* document, const QplMouseEvent* event);
};

// The union of the selected boxes, with line widths when asked.
Rect selectedBox(GraphDocument* document, int16_t withExtent);
// A press of the drag button inside the box: taken when a top-level
// element lies under the point; a selected, unlocked one starts the move
// of the selection.
int16_t pressToMoveSelection(GraphDocument* document, const QplMouseEvent* event, const Rect& box);
// Leaves the tool: with a tool other than 0 the pointer tool's marks come
// back and that tool is chosen, else the pointer tool with its marks.
void leaveSelectionTool(QplWindow* view, int16_t tool, int16_t subTool);
// The idle handler's answer to a message: pointer moves (position, shape),
// presses, F1 (help `helpPanel`), Esc and palette choices; the rest goes to
// the view's own handler.
int32_t selectionToolMessage(QplWindow* view, const SelectionToolOps& ops, int16_t helpPanel, int32_t msg, intptr_t mp1,
                             intptr_t mp2);
