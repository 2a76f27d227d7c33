// The zoom rectangle of the zoom tool: a click zooms by 1.5 about the
// point (in with the select button, out with the other), a drag with the
// select button fits the dragged rectangle into the view. It may start in
// the middle of another tool's tracking: the handler that ran then gets the
// view back afterwards.
#pragma once
#include <cstdint>

struct GraphDocument;
struct QplWindow;

// Starts a zoom rectangle at a device point of the view (pixels, y down).
void startZoomRectangle(GraphDocument* document, int32_t deviceX, int32_t deviceY);
// The view's handler while the rectangle runs.
int32_t zoomTrackingHandler(QplWindow* view, int32_t msg, intptr_t mp1, intptr_t mp2);
// Ends the tracking: capture off, the saved handler back, and the pointer
// tool when a handler had been saved, when `cancelled` is set or when the
// preference returns to the pointer tool after each use.
void endZoomTracking(QplWindow* view, int16_t cancelled);
// 1 while a zoom rectangle runs.
int16_t isZoomRectangleActive();
