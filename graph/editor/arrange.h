// Moving, duplicating and resizing the selection, in one step with undo
// (commands, dialogs, the arrow keys and the end of a drag).
#pragma once
#include <cstdint>

#include "framework/base/rect.h"

struct GraphDocument;
struct QplWindow;

// Every selected element's transform from -> to (no undo, no redraw); the
// charts concerned are rescaled and the selected groups' boxes recomputed.
int16_t transformSelection(GraphDocument* document, const Rect& from, Rect* to, int16_t mode);
// Every selected element's move (no undo, no redraw).
void shiftSelection(GraphDocument* document, int32_t dx, int32_t dy);
// Copies of the selected elements, moved by (dx, dy), become the selection;
// one undo step removes them. 1, or 0 on failure.
int16_t duplicateSelection(GraphDocument* document, int32_t dx, int32_t dy);
// Command 60: by the grid step when snapping to a shown grid, else 2000.
int16_t duplicateCommand(GraphDocument* document);
// Stretches the selection's box into `target` by the fit kind (8 keeps the
// size, 1 and 2 keep proportions by height or width, any other stretches;
// all but 8 scale texts and line widths along); no undo step.
int16_t fitSelectionToRect(GraphDocument* document, Rect* target, int16_t fitKind);
// The undoable resize of the selection.
void resizeSelection(GraphDocument* document, const Rect& from, Rect to, int16_t mode);
// The undoable move, and the arrow-key move that merges into the last one.
void moveSelectionBy(GraphDocument* document, int32_t dx, int32_t dy);
void nudgeSelection(GraphDocument* document, int32_t dx, int32_t dy);

// Undo handlers of the resize and move records.
int16_t applyRectTransform(QplWindow* view, void* data, int16_t type);
int16_t applyMove(QplWindow* view, void* data, int16_t type);
