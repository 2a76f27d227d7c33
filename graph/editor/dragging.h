// The two drags of the selection in a graph view: moving it (or, with
// Shift at the release, duplicating it) and resizing it at one of its
// eight handles. Both take over the view's events until the button is
// released, Esc is pressed or the window hides.
#pragma once
#include <cstdint>

#include "framework/base/rect.h"

struct GraphDocument;
struct GraphElement;

// ResizeHandle numbers, with right = x + w - 1 and bottom = y + h - 1.
namespace resizehandle {
constexpr int16_t topLeft = 0, top = 1, topRight = 2, right = 3;
constexpr int16_t bottomRight = 4, bottom = 5, bottomLeft = 6, left = 7;
} // namespace resizehandle

// Starts a move drag of the selection at view pixel (x, y); `element` is
// the element under the pointer. The selection marks are erased here and
// come back when the drag ends.
// With `keepSelection` a release without moving leaves the selection as the
// press made it (a click of the selection button); without it the click of
// the first button selects the element alone.
void startMoveDrag(GraphDocument* document, GraphElement* element, int16_t x, int16_t y, int16_t keepSelection = 0);
// Starts a resize drag at `handle` of `element` (selected first when
// nothing is); the marks are erased here as well.
void startResizeDrag(GraphDocument* document, GraphElement* element, int16_t x, int16_t y, int16_t handle);
// 1 while either drag runs.
int16_t isDragActive();

// The new box of the resize drag for a handle position (px, py): the
// opposite side stays; keepProportions applies keepAspectRatio.
Rect resizeBoxForHandle(const Rect& from, int16_t handle, int32_t px, int32_t py, int16_t keepProportions);
// Makes `to` follow `from`'s proportions: mode 1 the width follows the
// height, 2 the height follows the width, 0 the side that grew less follows.
void keepAspectRatio(const Rect& from, Rect* to, int16_t mode);
