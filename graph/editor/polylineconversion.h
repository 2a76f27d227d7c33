// Turning the selected shapes into polylines, and smoothing them into
// Bezier paths, one undo step each.
#pragma once
#include <cstdint>

struct GraphDocument;
struct QplWindow;

// Every selected, unlocked element whose kind can become a polyline is
// replaced by one in place. 1 when a step was made; 0 when nothing
// qualifies or the user keeps chart parts unchanged.
int16_t convertSelectionToPolylines(GraphDocument* document);
// The directly selected, unlocked shapes and polylines become polylines and
// are smoothed. 1 when a step was made.
int16_t smoothSelection(GraphDocument* document);

// The undo handlers: the conversion again, and the elements as they were.
int16_t applyPolylineConversion(QplWindow* view, void* data, int16_t type);
int16_t restoreConvertedElements(QplWindow* view, void* data, int16_t type);
