// Painting of a graph view: the page surround, the rulers, the grid, the
// printable area and the elements of the update rectangles, queued in
// document units so that a pass can stop between rectangles and elements.
#pragma once
#include <cstdint>

#include "framework/base/colourrecord.h"
#include "framework/base/rect.h"

struct GraphDocument;
struct GraphElement;
struct QplWindow;
struct Vgc;

// Paint message handler; rect in device pixels (top-down) or null.
void paintGraphView(QplWindow* view, const Rect* rect);
// Before-paint handler: the page white, the area beside and below it grey.
void paintPageSurround(QplWindow* view, const Rect* rect);
// Draws and empties the document's pending rectangles.
void drawPending(GraphDocument* document);
// 1 when `rect` was merged into the last pending rectangle.
int16_t mergePendingRect(GraphDocument* document, const Rect& rect);
void drawRulers(QplWindow* view, const Rect& rect);
void drawGrid(GraphDocument* document, const Rect& deviceRect);
void drawPrintArea(GraphDocument* document);
void drawLockedPlaceholder(GraphDocument* document, GraphElement* element);
// Fills a rectangle of the context (its own units) in one colour.
void fillRectSolid(Vgc* vgc, const Rect& rect, const ColourRecord& colour);
// Copies a document area of the view to (toX, toY) on the device.
void copyViewArea(GraphDocument* document, int32_t x, int32_t y, int32_t width, int32_t height, int32_t toX,
                  int32_t toY);
// The overlay context's mapping: one unit per device pixel, top-down.
void setPixelMapping(Vgc* vgc);
