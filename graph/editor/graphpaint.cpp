// Painting of a graph view: surround, pending rectangles, elements, the
// printable area and locked placeholders.
#include "graph/editor/graphpaint.h"

#include <cstdlib>

#include "framework/base/rect.h"
#include "framework/base/alert.h"
#include "framework/resources/systemvalues.h"
#include "framework/windows/canvas.h"
#include "framework/windows/window.h"
#include "graph/editor/graphhandlers.h"
#include "graph/editor/graphwindow.h"
#include "graph/editor/units.h"
#include "graph/editor/viewgeometry.h"
#include "graph/model/elementdispatch.h"
#include "graph/model/elementlist.h"
#include "graph/model/graphdocument.h"
#include "graph/model/graphprefs.h"
#include "graph/model/recordlist.h"
#include "graphics/draw.h"
#include "graphics/drivers/drivers.h"
#include "graphics/geometry.h"
#include "graphics/transform.h"
#include "graphics/vgc.h"
#include "resources/stringids.h"

namespace {

// Paints a graph view from a queue of rectangles kept in document units. The surround handler
// fills page and background through the overlay context; the paint handler cuts the update
// rectangle to view and page, queues it and starts a drawing pass. The pass maps each queued
// rectangle back to pixels and draws grid, print area and elements inside it. An aborted pass
// leaves its rectangle at the head of the queue, so the next pass begins with it again. The queue,
// the window and the job flag live in the document and are shared by these steps.
constexpr LineAttr kStandardPen = {{0, 0, 0, 255}, -1, 0, 0, 1, 0xFFFF};
constexpr LineAttr kPrintAreaPen = {{0, 0, 0, 255}, -1, 0, 0, 7, 0x5555};
constexpr ColourRecord kPageWhite = {255, 255, 255, 0};

// The result is normalized because the mapping may turn an axis over, which would give a negative
// width or height.
Rect docToDevice(Vgc* vgc, const Rect& doc) {
    Rect r{};
    vgc->toLogical.rect(&vgc->toLogical, &doc, &r);
    return normalizedRect(r);
}

// Not normalized: paintGraphView does that itself, and drawElementsIn replaces negative sizes with
// its own limit.
Rect deviceToDoc(Vgc* vgc, const Rect& device) {
    Rect r{};
    vgc->fromLogical.rect(&vgc->fromLogical, &device, &r);
    return r;
}

Rect pageDeviceRect(GraphDocument* d) {
    return docToDevice(d->viewVgc, Rect{d->pageX, d->pageY, d->pageWidth, d->pageHeight});
}

bool isBareWindow(const GraphDocument* d) { return (d->windowFlags & graphflag::bareWindow) != 0; }

// Rectangles that touch only count when doubling one of them makes them overlap.
bool overlapsDoubled(const Rect& a, const Rect& b, bool heights) {
    // Doubling extends a rectangle only towards larger coordinates, so both are tried in turn to
    // find a neighbour on either side. With a at y 0 and b at y 10, both 10 high, doubled a covers
    // 0 to 20 and meets b.
    Rect a2 = a, b2 = b, out{};
    if (heights) {
        a2.h *= 2;
        b2.h *= 2;
    } else {
        a2.w *= 2;
        b2.w *= 2;
    }
    return overlapRect(&out, a2, b) || overlapRect(&out, b2, a);
}

// The box an element must meet to be drawn: its bounds grown by two pixels,
// or its bounds with the extent when that reaches at least a pixel.
Rect testBox(const GraphElement* e, int32_t pixel) {
    Rect box{};
    if (e->extent >= pixel) return *getElementBounds(e, &box);
    box = e->bounds;
    // Position stays and only the size grows, so an element of zero width or height still has an
    // area that can overlap. With a pixel of 20 units, a width of 0 becomes 40.
    box.w += 2 * pixel;
    box.h += 2 * pixel;
    return box;
}

// Draws the elements meeting V; false when the pass was aborted.
bool drawElementsIn(GraphDocument* d, Vgc* vgc, const Rect& deviceRect, int32_t pixel) {
    const int32_t n = countRecords(d->elements, 1);
    if (n == 0) return true;
    Rect v = deviceToDoc(vgc, deviceRect);
    if (v.w < 0) v.w = 32767;
    if (v.h < 0) v.h = 32767;
    for (int32_t i = 1; i <= n; ++i) {
        auto* e = static_cast<GraphElement*>(getRecord(d->elements, i));
        if (e && !isRecordDeleted(e)) {
            // Counted before the overlap test, so selected elements outside the rectangle are
            // included. drawPending clears the count for each rectangle, which keeps it from
            // adding up over several.
            if (e->flags & elementflag::selected) ++d->selectedCount;
            Rect cut{};
            if (overlapRect(&cut, testBox(e, pixel), v)) {
                const bool locked = (e->flags & elementflag::locked) != 0;
                // Hidden locked elements show a crossed box instead, but only with group number 0;
                // locked members of a group leave nothing here.
                if (!locked || d->showLockedElements)
                    drawElement(d, vgc, e, &v);
                else if (e->groupNumber == 0)
                    drawLockedPlaceholder(d, e);
            }
        }
        // Tested after the last element too, so an abort there still makes the whole rectangle
        // count as unfinished.
        if (vgc->abort) return false;
    }
    return true;
}

// The parts of the window that the pending rectangles cover become invalid.
void invalidatePendingRects(GraphDocument* d) {
    for (int32_t i = 0; i < d->pendingRects.count; ++i) {
        const Rect docRect = *static_cast<Rect*>(getArrayItem(&d->pendingRects, i));
        Rect cut{};
        if (overlapRect(&cut, docToDevice(d->viewVgc, docRect), d->paintWindow->view))
            invalidateWindow(d->paintWindow, &cut);
    }
}

// Whether a pending rectangle already holds R.
bool isPending(const GraphDocument* d, const Rect& r) {
    // Equal edges count as inside, so a repaint of an area still queued from an aborted pass adds
    // no second entry.
    for (int32_t i = 0; i < d->pendingRects.count; ++i) {
        const auto* p = static_cast<const Rect*>(getArrayItem(&d->pendingRects, i));
        if (r.x >= p->x && r.y >= p->y && r.x + r.w <= p->x + p->w && r.y + r.h <= p->y + p->h) return true;
    }
    return false;
}

} // namespace

// Any matrix left on the context is replaced by the identity first. A resolution query that gives
// 0 or less falls back to 80, so the mapping is not built on a zero.
void setPixelMapping(Vgc* vgc) {
    const auto res = static_cast<int16_t>(queryVgcValue(vgc, kQueryResolutionX));
    const double identity[6] = {1, 0, 0, 1, 0, 0};
    setVgcMatrix(vgc, identity);
    setVgcMapping(vgc, 0, 0, res > 0 ? res : 80, res > 0 ? res : 80);
    setVgcRounding(vgc, 1);
}

// Fill attributes and draw mode 1 stay set on the context afterwards; a caller that needs another
// mode must set it after this call.
void fillRectSolid(Vgc* vgc, const Rect& rect, const ColourRecord& colour) {
    FillAttr fill = kDefaultFillAttr;
    fill.kind = kFillSolid;
    fill.colour = colour;
    setFillAttr(vgc, fill);
    vgc->drawMode = 1;
    drawRect(vgc, rect);
}

void copyViewArea(GraphDocument* d, int32_t x, int32_t y, int32_t width, int32_t height, int32_t toX, int32_t toY) {
    // Target corners come first, then the source corners, both built with the same width and
    // height.
    const Point points[4] = {{toX, toY}, {toX + width, toY + height}, {x, y}, {x + width, y + height}};
    copyVgcArea(d->viewVgc, 0, points);
}

void paintPageSurround(QplWindow* view, const Rect* rect) {
    GraphDocument* d = graphDocumentOf(view);
    if (!d || !rect || !d->viewVgc) return;
    // Drawing is stopped first, because the next steps change the mapping and bounds of the view
    // context it uses.
    abortDrawing(d);
    refreshViewMapping(d);
    setVgcDrawBounds(d->viewVgc, rect);
    setVgcClipPath(d->viewVgc, 0, nullptr, nullptr);
    const Rect page = pageDeviceRect(d);
    const Rect& vis = view->view;
    Vgc* overlay = d->overlayVgc;
    setPixelMapping(overlay);
    setVgcDrawBounds(overlay, rect);
    Rect part{};
    if (overlapRect(&part, *rect, page)) fillRectSolid(overlay, part, kPageWhite);
    ColourRecord grey{};
    getSystemColour(syscolour::dialogBackground, &grey);
    const int32_t right = page.x + page.w, bottom = page.y + page.h;
    const Rect beside = {right, page.y, vis.x + vis.w - right, page.h};
    // Reaches from the page's left edge to the right edge of the view, so it also covers the
    // corner under the strip beside the page. For a page 600 wide in a view 800 wide, both
    // starting at 0, that strip is 200 wide and this one 800.
    const Rect below = {page.x, bottom, vis.x + vis.w - page.x, vis.y + vis.h - bottom};
    if (overlapRect(&part, *rect, beside)) fillRectSolid(overlay, part, grey);
    if (overlapRect(&part, *rect, below)) fillRectSolid(overlay, part, grey);
}

void paintGraphView(QplWindow* view, const Rect* rect) {
    GraphDocument* d = graphDocumentOf(view);
    if (!d || !d->viewVgc) return;
    abortDrawing(d);
    refreshViewMapping(d);
    // A call without a rectangle still stops drawing and refreshes the mapping, but queues
    // nothing.
    if (!rect) return;
    const Rect page = pageDeviceRect(d);
    setVgcClipPath(d->viewVgc, 0, nullptr, nullptr);
    if (!isBareWindow(d) && d->rulersShown) drawRulers(view, *rect);
    Rect r{};
    if (!overlapRect(&r, *rect, view->view) || !overlapRect(&r, r, page)) return;
    setDriverValue(kDeviceScreen, kSetQuality, graphPreferences().drawingQuality);
    setVgcDrawBounds(d->viewVgc, &r);
    const Rect doc = normalizedRect(deviceToDoc(d->viewVgc, r));
    // The order matters: an area already queued needs nothing, a merge needs no new entry, and
    // only a failed append reports lack of memory.
    if (!isPending(d, doc) && !mergePendingRect(d, doc) && !appendArrayItem(&d->pendingRects, &doc)) {
        showMessage(ids::graph::outOfMemory, 1);
        return;
    }
    d->paintWindow = view;
    // Marks this as a direct pass: an abort then invalidates what is left, and no completion event
    // is set.
    d->drawnByJob = 0;
    drawPending(d);
}

// Looks only at the newest entry. Rectangles with the same x may merge when stacked, those with
// the same y when side by side, both by the doubled test; others must really overlap. For example,
// {0,0,100,50} takes in {0,50,100,50}, since doubling its height reaches 100.
int16_t mergePendingRect(GraphDocument* d, const Rect& rect) {
    if (d->pendingRects.count == 0) return 0;
    auto* last = static_cast<Rect*>(getArrayItem(&d->pendingRects, d->pendingRects.count - 1));
    Rect out{};
    bool merge;
    if (rect.x == last->x)
        merge = overlapsDoubled(*last, rect, true);
    else if (rect.y == last->y)
        merge = overlapsDoubled(*last, rect, false);
    else
        merge = overlapRect(&out, *last, rect) != 0;
    if (!merge) return 0;
    extendRect(last, rect);
    return 1;
}

// Works from the front of the queue, removing an entry once it is drawn or found to lie outside
// the view. An abort ends the loop with the current entry still queued.
void drawPending(GraphDocument* d) {
    Vgc* vgc = d->viewVgc;
    if (!vgc || !d->paintWindow) return;
    const int32_t pixel = vgc->fromLogical.lengthX(&vgc->fromLogical, 1);
    while (d->pendingRects.count > 0) {
        const Rect docRect = *static_cast<Rect*>(getArrayItem(&d->pendingRects, 0));
        Rect cut{};
        if (overlapRect(&cut, docToDevice(vgc, docRect), d->paintWindow->view)) {
            d->selectedCount = 0;
            setVgcDrawBounds(vgc, &cut);
            setVgcClipPath(vgc, 0, nullptr, nullptr);
            if (!isBareWindow(d)) {
                if (d->gridShown) drawGrid(d, cut);
                drawPrintArea(d);
            }
            if (!drawElementsIn(d, vgc, cut, pixel)) {
                // Cut short: the rest stays pending, and its part of the
                // window invalid, so that the window asks for it again.
                if (!d->drawnByJob) invalidatePendingRects(d);
                break;
            }
            deleteArrayItem(&d->pendingRects, 0);
            // Drawn after the elements so the marks lie over them. The address of a local
            // rectangle is passed as an integer, so it must not be kept beyond the call.
            drawToolSelectionMarks(d, reinterpret_cast<intptr_t>(&cut));
        } else {
            deleteArrayItem(&d->pendingRects, 0);
        }
    }
    // Set after an abort as well as after a full pass, so whoever waits for the job is released in
    // both cases.
    if (d->drawnByJob && d->drawDoneEvent) setEventSem(d->drawDoneEvent, 1);
}

void drawLockedPlaceholder(GraphDocument* d, GraphElement* e) {
    Vgc* vgc = d->viewVgc;
    setLineAttr(vgc, kStandardPen);
    vgc->drawMode = 1;
    const Rect& b = e->bounds;
    // The far edges lie one unit inside the bounds: x 10 with width 5 ends at 14. The fifth
    // outline point repeats the first to close the box.
    const int32_t x1 = b.x + b.w - 1, y1 = b.y + b.h - 1;
    const Point outline[5] = {{b.x, b.y}, {x1, b.y}, {x1, y1}, {b.x, y1}, {b.x, b.y}};
    drawPolyline(vgc, 5, outline);
    const Point diagonal1[2] = {{b.x, b.y}, {x1, y1}};
    const Point diagonal2[2] = {{x1, b.y}, {b.x, y1}};
    drawPolyline(vgc, 2, diagonal1);
    drawPolyline(vgc, 2, diagonal2);
}

void drawPrintArea(GraphDocument* d) {
    Vgc* vgc = d->viewVgc;
    int32_t x = 0, y = 0;
    cmPointToUnits(vgc, d->printArea[0], d->printArea[1], &x, &y);
    // Entries 2 and 3 are sizes, not corners; the extra unit puts the far lines just past the
    // area.
    const int32_t x1 = x + cmToUnits(d->printArea[2]) + 1, y1 = y + cmToUnits(d->printArea[3]) + 1;
    setLineAttr(vgc, kPrintAreaPen);
    vgc->drawMode = 1;
    const Point outline[5] = {{x, y}, {x1, y}, {x1, y1}, {x, y1}, {x, y}};
    drawPolyline(vgc, 5, outline);
}
