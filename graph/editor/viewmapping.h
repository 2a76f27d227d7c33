// The device mapping of a graph view: zoom and scroll into the view context,
// the visible part of the page, and the device area of a changed document
// rectangle.
#pragma once
#include <cstdint>

#include "framework/base/rect.h"

struct GraphDocument;

// Where the view window shows the page: its visible rectangle and scroll
// position, device pixels (read from the view window by its caller).
struct ViewPlacement {
    Rect visible;
    int32_t scrollX;
    int32_t scrollY;
};

// Margin of the invalidated area around a changed rectangle: the handles.
inline constexpr int32_t kHandleMarginPixels = 14;

// Builds the view context's user matrix {zoom, 0, 0, zoom, visible x - scroll
// x, visible y - scroll y}, maps the page origin to the page centre (W/2,
// H/2, truncated) at 25400 units per inch, rounds to nearest, then sets the
// visible area. Nothing without a view context.
void updateViewMapping(GraphDocument* document, const ViewPlacement& placement);
// The page mapped to device pixels and cut to the visible rectangle becomes
// the drawing bounds of the view and overlay contexts; the view context's clip
// path is cleared first.
void setVisibleArea(GraphDocument* document, const Rect& visible);
// The device rectangle to repaint for a changed document rectangle: grown by
// the document length of 14 device pixels, mapped, widened and heightened by
// one pixel and cut to the visible rectangle. 1 and the rectangle, or 0 when
// nothing of it is visible (out untouched).
int16_t getInvalidDocRect(GraphDocument* document, const Rect& docRect, const Rect& visible, Rect* out);
