// Zoom by click or dragged rectangle.
#include "graph/editor/tools/zoomrect.h"

#include <algorithm>

#include "framework/base/memory.h"
#include "framework/windows/pointers.h"
#include "framework/windows/window.h"
#include "framework/windows/windowmessages.h"
#include "graph/editor/graphhandlers.h"
#include "graph/editor/hittest.h"
#include "graph/editor/rubberband.h"
#include "graph/editor/toolselect.h"
#include "graph/editor/trackingkeys.h"
#include "graph/editor/viewgeometry.h"
#include "graph/editor/viewmapping.h"
#include "graph/model/graphdocument.h"
#include "graph/model/graphprefs.h"

namespace {

// Tracks a rectangle from a press to the release of the button and turns it into a zoom request.
// Starting saves the view's override handler and installs the tracking handler, which redraws the
// rectangle on each move and hands other events on to the saved handler or the view's own. The
// release, Escape or a hide query ends the tracking and puts the saved handler back. One global
// record holds all of this, so a second start is ignored while one runs.
constexpr int16_t kMagnifierPointer = 10;
constexpr int32_t kClickPixels = 7;
constexpr int32_t kReplayedRelease = kReplayedMouseMessage;

// Global: one rectangle at a time (the pointer is captured while it runs).
struct ZoomTracking {
    Rect rect; // press point, extent to the pointer with both ends included
    // Set while the rectangle stands on the screen. Erasing draws the same rectangle a second
    // time, so rect must not change while this is set.
    int16_t drawn;
    int16_t active;
    // Null when no other tool was tracking at the start.
    QplWindowHandler savedHandler;
    GraphDocument* document;
} zoomTrack{};

void drawZoomRectRect(GraphDocument* d) {
    if (d->viewVgc) drawTrackingRect(d->viewVgc, zoomTrack.rect);
}

void eraseRect(GraphDocument* d) {
    if (zoomTrack.drawn) drawZoomRectRect(d);
    zoomTrack.drawn = 0;
}

void trackPointer(GraphDocument* d, const QplMouseEvent* ev) {
    eraseRect(d);
    int32_t x = 0, y = 0;
    deviceToDocPoint(d, ev->x, ev->y, &x, &y);
    // Both ends count, so a press at 100 with the pointer at 100 gives 1. With the pointer at 90
    // it gives -9, and normalisedRect then finds the other end at 90 and answers left 90, width
    // 11.
    zoomTrack.rect.w = x - zoomTrack.rect.x + 1;
    zoomTrack.rect.h = y - zoomTrack.rect.y + 1;
    drawZoomRectRect(d);
    zoomTrack.drawn = 1;
}

// The rectangle with its top-left corner and a positive size.
Rect normalisedRect(const Rect& r) {
    const int32_t x1 = r.x + r.w - 1, y1 = r.y + r.h - 1;
    const int32_t left = std::min(r.x, x1), right = std::max(r.x, x1);
    const int32_t bottom = std::min(r.y, y1), top = std::max(r.y, y1);
    return {left, bottom, right - left + 1, top - bottom + 1};
}

void finishZoom(QplWindow* view, GraphDocument* d, const QplMouseEvent* ev) {
    // Tracking ends before the zoom is made, and also when the event is null or a press, in which
    // case no zoom follows. The rectangle outlives this call, as only the active flag is cleared.
    endZoomTracking(view, 0);
    eraseRect(d);
    if (!ev || ev->down) return;
    Rect r = normalisedRect(zoomTrack.rect);
    const int32_t m = viewLength(d, kClickPixels);
    int16_t kind = 0;
    // Both sides must reach the limit, so a long but very thin drag still counts as a click. The
    // limit is converted from pixels to document units, which keeps it the same on the screen at
    // each zoom.
    if (r.w >= m && r.h >= m) {
        kind = ev->button == 1 ? zoomkind::rectangle : zoomkind::out;
    } else {
        r.w = r.h = 0;
        kind = ev->button == 2 ? zoomkind::out : zoomkind::in;
    }
    setZoom(view, kind, r, 1);
}

} // namespace

int16_t isZoomRectangleActive() { return zoomTrack.active; }

void startZoomRectangle(GraphDocument* d, int32_t deviceX, int32_t deviceY) {
    // A second start would save zoomTrackingHandler as the handler to return to, and forwarding an
    // event would then call itself without end.
    if (!d || !d->viewWindow || zoomTrack.active) return;
    refreshViewMapping(d);
    QplWindow* view = d->viewWindow;
    zoomTrack = ZoomTracking{};
    deviceToDocPoint(d, deviceX, deviceY, &zoomTrack.rect.x, &zoomTrack.rect.y);
    zoomTrack.savedHandler = view->overrideHandler;
    zoomTrack.document = d;
    zoomTrack.active = 1;
    setPointer(kMagnifierPointer);
    setOverrideHandler(view, zoomTrackingHandler);
    setWindowCapture(view, 1);
}

void endZoomTracking(QplWindow* view, int16_t cancelled) {
    if (!zoomTrack.active) return;
    // Cleared first, so an event that arrives while capture and handler are being changed goes
    // straight to the view's own handler, and a nested call returns at once.
    zoomTrack.active = 0;
    const QplWindowHandler saved = zoomTrack.savedHandler;
    setWindowCapture(view, 0);
    setOverrideHandler(view, saved);
    if (saved || cancelled || graphPreferences().returnToPointer) selectPointerTool(view);
}

int32_t zoomTrackingHandler(QplWindow* view, int32_t msg, intptr_t mp1, intptr_t mp2) {
    GraphDocument* d = zoomTrack.document;
    if (!d || !zoomTrack.active) return view->handler ? view->handler(view, msg, mp1, mp2) : 0;
    if (!filterEventWhileDrawing(d, msg, mp1, mp2)) return 0;
    switch (msg) {
        case qplmsg::mouseMove: trackPointer(d, reinterpret_cast<const QplMouseEvent*>(mp1)); return 1;
        case qplmsg::mouseButton:
        case kReplayedRelease: {
            auto* ev = reinterpret_cast<QplMouseEvent*>(mp1);
            finishZoom(view, d, ev);
            // The replayed message owns its event, so it is freed here, but only after finishZoom
            // has read it.
            if (msg == kReplayedRelease) freeMem(ev);
            return 1;
        }
        case qplmsg::key:
            if (isEscapeKey(reinterpret_cast<const QplKeyEvent*>(mp1))) {
                eraseRect(d);
                endZoomTracking(view, 1);
                return 1;
            }
            break;
        case qplmsg::hideQuery: {
            // The rectangle is just forgotten, not erased by drawing. The interrupted handler gets
            // the query too, once it is back in place.
            zoomTrack.drawn = 0;
            const QplWindowHandler saved = zoomTrack.savedHandler;
            endZoomTracking(view, 1);
            if (saved) return saved(view, msg, mp1, mp2);
            return view->handler ? view->handler(view, msg, mp1, mp2) : 1;
        }
        case qplmsg::paint: {
            const int32_t result = zoomTrack.savedHandler ? zoomTrack.savedHandler(view, msg, mp1, mp2)
                                   : view->handler        ? view->handler(view, msg, mp1, mp2)
                                                          : 0;
            // The rectangle goes on last, over the finished painting and any feedback of the
            // interrupted tool. The drawn flag stays set, so the next move erases it properly.
            waitForDrawing(d);
            setVisibleArea(d, view->view);
            if (zoomTrack.drawn) drawZoomRectRect(d);
            return result;
        }
        default: break;
    }
    if (zoomTrack.savedHandler) return zoomTrack.savedHandler(view, msg, mp1, mp2);
    return view->handler ? view->handler(view, msg, mp1, mp2) : 0;
}
