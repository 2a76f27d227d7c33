// Rotating the selection about a pivot in one undo step: the pivot from the
// document's alignment, the angle step of the rotate tool, the pivot's mark
// and the command that turns by one step.
#pragma once
#include <cstdint>

struct GraphDocument;
struct QplWindow;

// The angle step in tenths of a degree; a stored step outside 1 to 3600
// (a damaged settings file) is taken as 1.
int16_t rotationAngleStep();
// Normalises a step typed in the rotation dialog: negative + 3600, above
// 3600 modulo 3600, 0 becomes 1.
int16_t normaliseAngleStep(int32_t tenths);
// The pivot of the selection's box with line widths by the document's
// pivotAlignment; 0 (nothing set) when nothing is selected.
int16_t pivotOfSelection(GraphDocument* document, int32_t* x, int32_t* y);
// Draws or, drawn again, erases the pivot mark while the rotate tool is
// current.
void drawPivotMark(GraphDocument* document);
// Rotates the selected, unlocked elements that can turn by `angle` (tenths
// of a degree, counter-clockwise) about (x, y), which becomes the pivot; one
// undo step applies 3600 - angle about the same point. 0 when the user kept
// the chart parts or nothing could turn.
int16_t rotateSelection(GraphDocument* document, int16_t angle, int32_t x, int32_t y);
// rotateSelection with the selection marks erased first; they come back
// with the repaint, or at once when nothing turned.
void rotateSelectionUnmarked(GraphDocument* document, int16_t angle, int32_t x, int32_t y);
// Command 115: the pivot from the alignment, then one angle step.
void rotateByStep(GraphDocument* document);
// The undo handler of rotateSelection's steps.
int16_t rotateUndoHandler(QplWindow* view, void* data, int16_t mode);
