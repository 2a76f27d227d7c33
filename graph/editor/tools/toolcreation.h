// What the creation tools share: taking events while the pointer is
// captured, painting under the feedback and adopting the element made.
#pragma once

#include <cstdint>

#include "graphics/point.h"

struct GraphDocument;
struct GraphElement;
struct QplWindow;
struct SnapState;

// Whether the running tool of `d` takes the event: there is a tool and the
// event is not one held back while the view draws.
bool takesToolEvent(GraphDocument* d, int32_t msg, intptr_t mp1, intptr_t mp2);

// Paints the view with its own handler, then the tool's feedback over it
// when `feedbackDrawn`. Answers what the view's handler answered.
int32_t paintUnderFeedback(QplWindow* view, GraphDocument* d, int32_t msg, intptr_t mp1, intptr_t mp2,
                           bool feedbackDrawn, void (*drawFeedback)());

// Gives the document's default line the drawn mode a created line gets.
void setDefaultLineDrawn(GraphDocument* d);

// Records the created element for undo, shows it and makes it the only
// selection.
void adoptCreatedElement(GraphDocument* d, GraphElement* e);

// Snaps a document point of a running tool onto an element's snap point
// (with the marker of `snap`), else to the grid from `gridOrigin`. The
// pointer shows which; true when an element took the point.
bool snapToolPoint(GraphDocument* d, Point* p, SnapState* snap, Point gridOrigin);

// The grid origin of a creation tool: its last point when the document snaps
// from the start of a drag, else the page corner.
Point creationGridOrigin(const GraphDocument* d, Point last);
