// Painting: every window keeps the region of itself that needs drawing; the
// queue turns it into msg::paint when nothing else is waiting. GUI thread,
// except postInvalidateRect.
#pragma once
#include "platform/gpi/ps.h"
#include "platform/gpi/region.h"
#include "platform/win/types.h"

namespace win {

// Adds a rectangle of the window (null: all of it) to its update region;
// with `children`, or when the window does not clip its children, the
// children's parts too. A window of style ws::syncPaint is painted at once.
bool invalidateRect(Hwnd hwnd, const Bounds* rect, bool children);
bool invalidateRegion(Hwnd hwnd, const gpi::Region& region, bool children);
// invalidateRect from any thread: queued for the GUI thread.
bool postInvalidateRect(Hwnd hwnd, const Bounds* rect);
bool validateRect(Hwnd hwnd, const Bounds* rect);
// The window's update region, in its own coordinates.
gpi::Region queryUpdateRegion(Hwnd hwnd);
// Sends msg::paint now to the window and its descendants that need it.
bool updateWindow(Hwnd hwnd);
// Paints every window that waits for it and shows the desktop's changes on
// the screen now, after the presenter's own events (its window mapped and
// exposed): for a long operation of the GUI thread between its steps, before
// the message loop runs again. GUI thread; elsewhere nothing.
void showChangesNow();

// Starts painting: a presentation space on the window's part of the desktop,
// clipped to its update region and to where it shows (children cut out under
// ws::clipChildren, siblings above under ws::clipSiblings). Sends
// msg::eraseBackground; a nonzero answer fills the area with the window
// background colour. The update region is then empty. `updateBounds`
// receives the bounding rectangle of what is to be drawn. Null when the
// window is invalid.
gpi::PresSpace* beginPaint(Hwnd hwnd, Bounds* updateBounds);
void endPaint(gpi::PresSpace* ps);
// beginPaint and endPaint with a long-lived space of the caller's (from
// getPresSpace): it is set to the window's place and the update area, and
// after painting back to where the window shows. The space stays open.
bool beginPaintInto(Hwnd hwnd, gpi::PresSpace* ps, Bounds* updateBounds);
void endPaintInto(Hwnd hwnd, gpi::PresSpace* ps);
// Sets a long-lived space of the window to where the window now shows
// (after the window moved or windows above it changed).
bool syncPresSpace(Hwnd hwnd, gpi::PresSpace* ps);
// A presentation space to draw outside painting, clipped to where the window
// shows; release it with releasePresSpace.
gpi::PresSpace* getPresSpace(Hwnd hwnd);
void releasePresSpace(gpi::PresSpace* ps);

// Moves the window's pixels inside `scroll` (null: the whole window) by
// (dx, dy) within `clip` (null: no further limit) and invalidates what was
// uncovered; children move along when `moveChildren` is set.
bool scrollWindow(Hwnd hwnd, int32_t dx, int32_t dy, const Bounds* scroll, const Bounds* clip, bool moveChildren);

} // namespace win
