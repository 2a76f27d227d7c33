// Rubber-band tracking in a graph view.
#include "graph/editor/rubberband.h"

#include <algorithm>
#include <cstdlib>

#include "framework/base/memory.h"
#include "framework/windows/menus.h"
#include "framework/windows/pointers.h"
#include "framework/windows/window.h"
#include "graph/editor/graphhandlers.h"
#include "graph/editor/hittest.h"
#include "graph/editor/selection.h"
#include "graph/editor/snapping.h"
#include "graph/editor/statustext.h"
#include "graph/editor/trackingkeys.h"
#include "graph/editor/viewgeometry.h"
#include "graph/editor/viewmapping.h"
#include "graph/model/graphdocument.h"
#include "graph/model/recordlist.h"
#include "graphics/draw.h"
#include "graphics/geometry.h"

namespace {

// Global: the one band; the captured pointer allows no second.
RubberBand band{};
// Set from startRubberBand until endTracking. The band's own fields outlive it, because the
// callback still reads them.
int16_t bandActive = 0;

constexpr int32_t kHideRequest = qplmsg::hideQuery;
constexpr int32_t kSyntheticRelease = 257;

GraphDocument* bandDocument() { return band.document; }

void drawBand() {
    GraphDocument* d = bandDocument();
    if (d && d->viewVgc) drawTrackingRect(d->viewVgc, band.rect);
}

// The outline is drawn in inverting mix, so drawing the same rectangle a second time removes it.
// This must therefore run before band.rect changes, or a stale outline stays on the screen.
void eraseBand() {
    if (band.drawn) drawBand();
    band.drawn = 0;
}

// Runs ahead of the callback, which thus finds the capture released, no active band and the
// document's own keepAspect back in place.
void endTracking(GraphDocument* d) {
    if (d->viewWindow) {
        setWindowCapture(d->viewWindow, 0);
        setOverrideHandler(d->viewWindow, nullptr);
    }
    bandActive = 0;
    d->keepAspect = band.savedKeepAspect;
}

void trackPointer(GraphDocument* d, const QplMouseEvent* ev) {
    eraseBand();
    int32_t x = 0, y = 0;
    deviceToDocPoint(d, ev->x, ev->y, &x, &y);
    if (band.snap) snapToGrid(d, &x, &y, band.rect.x, band.rect.y);
    band.previous = band.current;
    band.current = {x, y};
    // Both end points count: from corner 10, a pointer at 14 gives width 5 and one at 5 gives -4.
    // The sign keeps the drag direction until finishBand.
    band.rect.w = x - band.rect.x + 1;
    band.rect.h = y - band.rect.y + 1;
    // Zero sides are left out because of the divisions. With both sides of one sign, the side that
    // is too short grows: for aspect 2, 30 by 20 becomes 40 by 20, and 60 by 20 becomes 60 by 30.
    if (d->keepAspect == 1 && band.rect.w != 0 && band.rect.h != 0 && band.aspect > 0) {
        if (double(band.rect.w) / band.rect.h < band.aspect)
            band.rect.w = static_cast<int32_t>(band.rect.h * band.aspect);
        else
            band.rect.h = static_cast<int32_t>(band.rect.w / band.aspect);
    }
    drawBand();
    band.drawn = 1;
    showPointerPosition(d, x, y, 0);
}

// The outline is erased while band.rect is still as drawn; after that the rectangle may be
// normalised for the callback.
void finishBand(GraphDocument* d, int16_t button) {
    endTracking(d);
    eraseBand();
    setPointer(pointershape::arrow);
    // Releasing another button ends the band without calling the callback.
    if (button != 1) return;
    const int32_t x0 = band.rect.x, y0 = band.rect.y;
    const int32_t x1 = x0 + band.rect.w - 1, y1 = y0 + band.rect.h - 1;
    // Taken before the rectangle is normalised, since the sign of the width is lost there.
    const int16_t leftwards = band.rect.w < 0 ? 1 : 0;
    // Corner 10 with width -4 ends at 5 and becomes x 5, width 6. Sizes come out as at least 1, so
    // they cannot be mistaken for the -1 of a cancelled band.
    band.rect = {std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0) + 1, std::abs(y1 - y0) + 1};
    if (band.callback) band.callback(d, &band, band.userData, leftwards);
    if (d->frameWindow) updateUndoMenus(d->frameWindow);
}

// The callback runs here too, so it has to test for the -1 sizes. They are set after eraseBand,
// which needs the rectangle as drawn.
void cancelBand(GraphDocument* d) {
    endTracking(d);
    eraseBand();
    setPointer(pointershape::arrow);
    band.rect.w = band.rect.h = -1;
    if (band.callback) band.callback(d, &band, band.userData, 0);
}

// Stands in for the view's handler while the band runs. Events it does not use itself go on to
// view->handler, except those the filter holds back.
int32_t bandHandler(QplWindow* view, int32_t msg, intptr_t mp1, intptr_t mp2) {
    GraphDocument* d = bandDocument();
    if (!d) return 0;
    if (!filterEventWhileDrawing(d, msg, mp1, mp2)) return 0;
    switch (msg) {
        case qplmsg::mouseMove: trackPointer(d, reinterpret_cast<const QplMouseEvent*>(mp1)); return 1;
        case qplmsg::mouseButton:
        case kSyntheticRelease: {
            auto* ev = reinterpret_cast<QplMouseEvent*>(mp1);
            // A missing event counts as a release of button 1. A press is consumed without ending
            // the band.
            if (!ev || !ev->down) finishBand(d, ev ? ev->button : 1);
            // A replayed event is a copy that its receiver frees.
            if (msg == kSyntheticRelease) freeMem(ev);
            return 1;
        }
        case qplmsg::key: {
            const auto* key = reinterpret_cast<const QplKeyEvent*>(mp1);
            if (isEscapeKey(key)) {
                cancelBand(d);
                return 1;
            }
            return view->handler ? view->handler(view, msg, mp1, mp2) : 0;
        }
        case kHideRequest: cancelBand(d); return view->handler ? view->handler(view, msg, mp1, mp2) : 1;
        case qplmsg::paint: {
            // The view paints itself first and the band goes on top afterwards. band.drawn stays
            // set, so the next eraseBand removes this new outline.
            const int32_t result = view->handler ? view->handler(view, msg, mp1, mp2) : 0;
            waitForDrawing(d);
            setVisibleArea(d, view->view);
            if (band.drawn) drawBand();
            return result;
        }
        default: return view->handler ? view->handler(view, msg, mp1, mp2) : 0;
    }
}

} // namespace

void drawTrackingRect(Vgc* vgc, const Rect& r) {
    if (r.w == 0 || r.h == 0) return;
    beginInvertDraw(vgc);
    // The far corner is the last point inside, hence the - 1; the fifth point closes the outline.
    const int32_t x1 = r.x + r.w - 1, y1 = r.y + r.h - 1;
    const Point outline[5] = {{r.x, r.y}, {x1, r.y}, {x1, y1}, {r.x, y1}, {r.x, r.y}};
    drawPolyline(vgc, 5, outline);
}

int16_t isRubberBandActive() { return bandActive; }

void startRubberBand(GraphDocument* d, const Rect& rect, int16_t pointer, int16_t snap, RubberBandCallback callback,
                     void* userData) {
    band = RubberBand{};
    band.document = d;
    band.rect = {rect.x, rect.y, 0, 0};
    // Saved before it is overwritten below. A 200 by 100 start gives aspect 2 and forces
    // proportional dragging; a start at a point leaves the band free.
    band.savedKeepAspect = d->keepAspect;
    if (rect.w != 0 && rect.h != 0) {
        band.aspect = double(rect.w) / rect.h;
        d->keepAspect = 1;
    } else {
        d->keepAspect = 0;
    }
    band.snap = snap;
    band.callback = callback;
    band.userData = userData;
    if (snap) snapToGrid(d, &band.rect.x, &band.rect.y, d->pageX, d->pageY);
    band.start = band.current = band.previous = {band.rect.x, band.rect.y};
    refreshViewMapping(d);
    setPointer(pointer);
    bandActive = 1;
    if (d->viewWindow) {
        // Done last, because the handler relies on a completely filled band.
        setOverrideHandler(d->viewWindow, bandHandler);
        setWindowCapture(d->viewWindow, 1);
    }
}

void selectInRect(GraphDocument* d, RubberBand* b, void*, int16_t draggedLeftwards) {
    if (b->rect.w == -1 && b->rect.h == -1) return;
    const int32_t h7 = handleSize(d);
    // Both sides must be below the handle size to count as a click, so a long flat drag still
    // selects.
    if (std::abs(b->rect.w) < h7 && std::abs(b->rect.h) < h7) return;
    const int32_t n = countRecords(d->elements, 1);
    bool any = false;
    for (int32_t i = 1; i <= n; ++i) {
        auto* e = static_cast<GraphElement*>(getRecord(d->elements, i));
        if (!e || isRecordDeleted(e) || e->groupNumber != 0 || e->type == 0) continue;
        Rect cut{};
        // A leftward drag takes whatever it touches, another one just what lies inside.
        const bool taken = draggedLeftwards ? overlapRect(&cut, e->bounds, b->rect) != 0 : isElementInside(e, b->rect);
        // Skipping selected elements keeps the count right, and keeps their inverted handles from
        // being drawn twice and so vanishing.
        if (!taken || (e->flags & elementflag::selected)) continue;
        e->flags |= elementflag::selected;
        ++d->selectedCount;
        drawSelectionHandles(d, e);
        any = true;
    }
    // The loop sets flags on top-level elements; the members of selected groups get theirs here in
    // one pass.
    if (any) markSelectedMembers(d);
}
