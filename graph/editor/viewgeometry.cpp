// Zoom, scroll and rulers of a graph view.
#include "graph/editor/viewgeometry.h"

#include <algorithm>
#include <cmath>

#include "framework/windows/canvas.h"
#include "framework/windows/window.h"
#include "graph/editor/graphwindow.h"
#include "graph/editor/units.h"
#include "graph/editor/viewmapping.h"
#include "graph/model/elementlist.h"
#include "graph/model/graphdocument.h"
#include "graph/model/recordlist.h"
#include "graphics/geometry.h"
#include "graphics/vgc.h"

namespace {

// Halves go away from zero on both sides, 2.5 to 3 and -2.5 to -3, where a bare cast would cut
// towards zero.
int32_t roundAway(double v) { return static_cast<int32_t>(v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5)); }

// Gives 0 without a view context, so a caller that divides by it, or by a size derived from it,
// has to test first.
double pixelsPerUnit(GraphDocument* d) { return d->viewVgc ? getDevicePixelsPerUnit(d->viewVgc) : 0.0; }

// Has to follow each change of `zoom`, because the scroll limits are taken from the canvas size. A
// page 794 pixels wide at zoom 1.5 gives a canvas of 1191.
void setCanvasForZoom(GraphDocument* d, QplWindow* view) {
    int32_t pw = 0, ph = 0;
    getPagePixels(d, &pw, &ph);
    view->canvasWidth = static_cast<int32_t>(pw * d->zoom);
    view->canvasHeight = static_cast<int32_t>(ph * d->zoom);
}

// Moves the left and top edges while the right and bottom edges stay put; calling it with the
// negated amount restores the areas exactly.
void shiftRulerAreas(QplWindow* view, int32_t by) {
    view->hScrollArea.x += by;
    view->hScrollArea.w -= by;
    view->vScrollArea.y += by;
    view->vScrollArea.h -= by;
    view->view.x += by;
    view->view.w -= by;
    view->view.y += by;
    view->view.h -= by;
}

} // namespace

// The mapping depends on the view rectangle and both scroll values, so it is refreshed after they
// change and before coordinates are converted.
void refreshViewMapping(GraphDocument* d) {
    if (!d || !d->viewWindow) return;
    const QplWindow* v = d->viewWindow;
    updateViewMapping(d, ViewPlacement{v->view, v->scrollX, v->scrollY});
}

int16_t getVisibleDocRect(GraphDocument* d, Rect* out) {
    if (!d || !d->viewWindow || !d->viewVgc) return 0;
    refreshViewMapping(d);
    Rect doc{};
    d->viewVgc->fromLogical.rect(&d->viewVgc->fromLogical, &d->viewWindow->view, &doc);
    *out = normalizedRect(doc);
    return 1;
}

// This is the size at zoom 1: 210000 units at 96 dots per inch are 793.7, rounded to 794.
void getPagePixels(GraphDocument* d, int32_t* width, int32_t* height) {
    const double ppu = pixelsPerUnit(d);
    *width = roundAway(d->pageWidth * ppu);
    *height = roundAway(d->pageHeight * ppu);
}

// `rect` is in document units. For the rectangle kind it is the area to fill the view; for the
// others only its x and y count, as the point to centre, and keepScroll ignores even those.
void setZoom(QplWindow* view, int16_t kind, const Rect& rect, int16_t repaint) {
    GraphDocument* d = graphDocumentOf(view);
    if (!d || kind < zoomkind::actual || kind > zoomkind::larger) return;
    const double ppu = pixelsPerUnit(d);
    int32_t pw = 0, ph = 0;
    getPagePixels(d, &pw, &ph);
    // The old state is stored before anything changes, so that swapZoom can return to it.
    if (kind != zoomkind::keepSaved) {
        d->savedZoom = d->zoom;
        d->savedScrollX = view->scrollX;
        d->savedScrollY = view->scrollY;
    }
    const Rect& vis = view->view;
    double zoom = d->zoom;
    switch (kind) {
        case zoomkind::actual: zoom = 1.0; break;
        case zoomkind::out: zoom /= 1.5; break;
        case zoomkind::in: zoom *= 1.5; break;
        case zoomkind::fitPage:
            // The smaller ratio lets the whole page fit: a view of 800 x 600 and a page of 794 x
            // 1123 give 0.534, set by the height.
            if (pw > 0 && ph > 0) zoom = std::min(double(vis.w) / pw, double(vis.h) / ph);
            break;
        case zoomkind::twice: zoom = 2.0; break;
        case zoomkind::rectangle:
            if (rect.w > 0 && rect.h > 0 && ppu > 0) zoom = std::min(vis.w / (rect.w * ppu), vis.h / (rect.h * ppu));
            break;
        case zoomkind::smaller: zoom *= 0.75; break;
        case zoomkind::larger: zoom *= 1.5; break;
        default: break; // keepSaved, keepScroll
    }
    d->zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
    setCanvasForZoom(d, view);
    if (kind != zoomkind::keepScroll) {
        // The distance from the page corner becomes canvas pixels at the clamped zoom, not the
        // requested one. At 96 dots per inch and zoom 2, 105000 units give 793.
        view->scrollX = static_cast<int32_t>((rect.x - d->pageX) * ppu * d->zoom);
        view->scrollY = static_cast<int32_t>((rect.y - d->pageY) * ppu * d->zoom);
        if (kind != zoomkind::rectangle) {
            view->scrollX -= vis.w / 2;
            view->scrollY -= vis.h / 2;
        }
    }
    // The position computed above may be negative or past the canvas; this call limits it and then
    // refreshes the bars and the mapping.
    clampScrollPosition(view, repaint);
}

void zoomGraph(QplWindow* view, int16_t kind, int16_t repaint) {
    GraphDocument* d = graphDocumentOf(view);
    if (!d || !d->viewVgc || kind == zoomkind::rectangle) return;
    refreshViewMapping(d);
    const Rect& vis = view->view;
    Vgc* vgc = d->viewVgc;
    int32_t x = 0, y = 0;
    // The point now in the middle of the view is handed to setZoom, which centres it again, so
    // zooming keeps the middle in place unless the scroll limits intervene.
    vgc->fromLogical.point(&vgc->fromLogical, vis.x + vis.w / 2, vis.y + vis.h / 2, &x, &y);
    setZoom(view, kind, Rect{x, y, 20, 20}, repaint);
}

void zoomToAllElements(QplWindow* view) {
    GraphDocument* d = graphDocumentOf(view);
    if (!d) return;
    const int32_t n = countRecords(d->elements, 1);
    Rect all{};
    bool any = false;
    for (int32_t i = 1; i <= n; ++i) {
        auto* e = static_cast<GraphElement*>(getRecord(d->elements, i));
        if (!e || isRecordDeleted(e)) continue;
        Rect b{};
        getElementBounds(e, &b);
        // The first element's bounds start the union, so the zero rectangle at the origin has no
        // part in it.
        if (any) {
            extendRect(&all, b);
        } else {
            all = b;
            any = true;
        }
    }
    if (any) setZoom(view, zoomkind::rectangle, all, 1);
}

void swapZoom(QplWindow* view) {
    GraphDocument* d = graphDocumentOf(view);
    if (!d) return;
    // Exchanging instead of copying makes a second call undo the first. The canvas is recomputed
    // before clamping because the limits depend on it.
    std::swap(d->zoom, d->savedZoom);
    std::swap(view->scrollX, d->savedScrollX);
    std::swap(view->scrollY, d->savedScrollY);
    setCanvasForZoom(d, view);
    clampScrollPosition(view, 1);
}

void clampScrollPosition(QplWindow* view, int16_t repaint) {
    GraphDocument* d = graphDocumentOf(view);
    // A canvas smaller than the view gives 0, which pins the scroll and keeps the clamp range
    // valid; a canvas of 1191 in a view of 800 allows 0 to 391.
    const int32_t maxX = std::max(0, view->canvasWidth - view->view.w);
    const int32_t maxY = std::max(0, view->canvasHeight - view->view.h);
    view->scrollX = std::clamp(view->scrollX, 0, maxX);
    view->scrollY = std::clamp(view->scrollY, 0, maxY);
    updateScrollBars(view, 3, 3);
    refreshViewMapping(d);
    if (repaint) invalidateWindow(view, nullptr);
}

void toggleRulers(QplWindow* view) {
    GraphDocument* d = graphDocumentOf(view);
    if (!d) return;
    // The direction comes from the old state, so the flag may flip only afterwards.
    shiftRulerAreas(view, d->rulersShown ? -kRulerSize : kRulerSize);
    d->rulersShown = !d->rulersShown;
    updateScrollBars(view, 3, 3);
    refreshViewMapping(d);
    invalidateWindow(view, nullptr);
}

void initialScroll(QplWindow* view) {
    GraphDocument* d = graphDocumentOf(view);
    if (!d) return;
    const int32_t margin = roundAway(2.0 * kUnitsPerCm * pixelsPerUnit(d));
    // With a canvas height of 1123, a view of 600 and a margin of 76 this gives 447, which is 76
    // pixels short of the bottom end.
    view->scrollY = std::max(0, view->canvasHeight - view->view.h - margin);
    view->scrollX = view->canvasWidth >= margin + view->view.w ? margin : 0;
    refreshViewMapping(d);
}

void invalidateDocRect(GraphDocument* d, const Rect& rect) {
    if (!d || !d->viewWindow) return;
    refreshViewMapping(d);
    Rect device{};
    // An area that yields no device rectangle is skipped; passing null instead would repaint the
    // whole window.
    if (getInvalidDocRect(d, rect, d->viewWindow->view, &device)) invalidateWindow(d->viewWindow, &device);
}
