// The snap-move tool: one element moved so that a chosen snap point of it
// lands on a snap point of another element, on a grid point or on a typed
// position, in both directions or along one axis.
#pragma once
#include <cstdint>

#include "graphics/point.h"

struct GraphDocument;
struct GraphElement;
struct QplWindow;

// The tool's data while it runs (one per window).
struct SnapMoveState {
    GraphDocument* document;
    GraphElement* elements[2]; // of the start and the end point; null for a grid or typed point
    Point points[2];           // start and end point, page coordinates
    Point savedPoint;          // the dragged point before the drag
    int16_t filled[2];         // 1: the point's marker is drawn filled
    int16_t isSet[2];
    int16_t dragging;
    int16_t active; // the point dragged or edited (0 or 1), -1 none
};

// Starts the tool in the document's view: the selection goes, nothing is
// set yet. Lack of memory shows a message and starts nothing.
void startSnapMoveTool(GraphDocument* document);
// The running tool's data of the document, or null.
SnapMoveState* snapMoveStateOf(const GraphDocument* document);
// Asks the element's class for a snap point of `kind` near `point`; when one
// is found it becomes point `index` (its element and marker kind with it):
// 1, else 0 (classes without snap points too).
int16_t snapPointOnElement(GraphDocument* document, SnapMoveState* state, GraphElement* element, Point point,
                           int16_t index, int16_t kind);
// Moves the start point's top-level element by the offset between the two
// points (axes bit 0 horizontal, bit 1 vertical), one undo step, and ends
// the tool; without both points the tool just ends.
void applySnapMove(QplWindow* view, int16_t axes);
// Erases the feedback and ends the tool; the pointer tool's tracking is
// left to the caller.
void endSnapMoveTool(QplWindow* view);
// The joining line's far end: from `start` towards `end`, stopping `gap`
// short of `end`, or half the distance short (rounded, halves away from
// zero) when the points are closer than `gap`.
Point snapMoveLineEnd(Point start, Point end, int32_t gap);
