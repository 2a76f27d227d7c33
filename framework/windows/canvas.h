// A window's canvas: the client rectangle, the visible part of the canvas, the
// extent and scroll position, the two client areas that move when the canvas
// scrolls, sizing limits and steps (fields of QplWindow). Placement, sizing,
// scrolling, scroll bars and repainting. Coordinates are top-down: y counts
// down from the top edge; rectangles are Rect {x, y, w, h}. GUI thread except
// postInvalidateWindow.
#pragma once
#include <cstdint>

#include "framework/base/rect.h"
#include "framework/windows/window.h"

// Places the window (client rectangle in the parent, or null to leave it),
// sets the scroll bars, sends message 20, shows and activates it. Nothing for
// the main window. 1.
int16_t showWindow(QplWindow* window, const Rect* client);
// Places and sizes the frame so that the client gets the rectangle.
void setWindowRect(QplWindow* window, const Rect* client);
// The client's size; for the main window the screen's.
void getWindowSize(QplWindow* window, int16_t* width, int16_t* height);
// toClient 1: frame rectangle to client rectangle for the window's frame
// style; 0 the reverse. Both in the frame's parent, top-down.
void calcFrameRect(QplWindow* window, const Rect* in, Rect* out, int16_t toClient);
// Maps a point from one client to another (null: the desktop), y down from the
// top with the last pixel row at height - 1.
void mapWindowPoint(QplWindow* target, QplWindow* source, int32_t* x, int32_t* y);
// Marks a client rectangle (null: all) for repainting.
void invalidateWindow(QplWindow* window, const Rect* rect);
// invalidateWindow from any thread (private message 0x1001). A rectangle of
// width and height 0 repaints the whole client.
void postInvalidateWindow(QplWindow* window, const Rect* rect);
// Scrolls the canvas by (dx, dy), clamped to the extent (message 7 always).
void scrollWindow(QplWindow* window, int32_t dx, int32_t dy);
// Moves the pixels of a client rectangle so that (x, y) arrives at
// (x - dx, y + dy) and repaints what was uncovered at once.
void scrollWindowRect(QplWindow* window, const Rect* rect, int32_t dx, int32_t dy);
// which: 1 vertical, 2 horizontal, 3 both; what: 1 position and range, 2
// thumb size, 3 both.
void updateScrollBars(QplWindow* window, int16_t which, int16_t what);
// Keeps an embedded form attached to the client: after every size change its
// frame is placed again, at its root item's place (x, and y from the client's
// top) or, with 4 in the low byte of the flags, in the bottom-left corner;
// flag 0x100 gives it the client's width, 0x200 its whole height. 1, or 0
// after message ids::framework::outOfMemory.
int16_t attachForm(QplWindow* window, QplForm* form, int16_t attachFlags);
void detachForm(QplWindow* window, QplForm* form);

// The scroll-bar state of one coordinate (scroll position s, view size v,
// extent e) on the bar's 0..1000 range.
int32_t scrollBarPosition(int32_t s, int32_t v, int32_t e);
int32_t scrollBarThumb(int32_t v, int32_t e);

// What the canvas asks of the graphics layer above it. The screen driver
// installs its table at start-up; a test installs a recorder.
struct CanvasOps {
    // Tells a graphics context of the window (an entry of `contexts`) the new
    // client height: its value 4 and a new transform. Empty (or no table):
    // the contexts are not told.
    void (*tellContextHeight)(void* context, int32_t clientHeight);
};
// Installs `ops` (kept, not copied); null removes them.
void setCanvasOps(const CanvasOps* ops);
