// What the creation tools share: taking events while the pointer is
// captured, painting under the feedback and adopting the element made.
#pragma once

#include <cstdint>

struct GraphDocument;
struct GraphElement;
struct QplWindow;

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
