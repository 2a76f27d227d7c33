// Inserting a measured text as a new text element.
#include "graph/editor/textplacement.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "framework/windows/canvas.h"
#include "framework/windows/window.h"
#include "graph/editor/graphwindow.h"
#include "graph/editor/insertlist.h"
#include "graph/editor/pageformat.h"
#include "graph/editor/printarea.h"
#include "graph/editor/selection.h"
#include "graph/editor/units.h"
#include "graph/editor/viewgeometry.h"
#include "graph/model/elementfactory.h"
#include "graph/model/elementlist.h"
#include "graph/model/elements/elementparams.h"
#include "graph/model/elements/groupelement.h"
#include "graph/model/graphdocument.h"
#include "graph/model/graphprefs.h"
#include "graph/model/recordlist.h"
#include "graphics/vgc.h"
#include "text/editormarkup.h"

namespace {

// Global: the graphics import's placement, installed at start-up.
const TextPlacementOps* placementOps = nullptr;

// The text's inner margins, document units.
constexpr int32_t kTextMargin = 2500;
// The margin of texts added to the page, from its edges, document units.
constexpr int32_t kPageMargin = 10000;

// The smallest paper format that holds width x height (document units) in
// the orientation given; -1 when none does.
int16_t largerPaperFormat(int16_t orientation, int64_t width, int64_t height) {
    int16_t chosen = -1;
    int64_t chosenArea = 0;
    for (int16_t i = 0; i < kPaperFormats; ++i) {
        int32_t w = 0, h = 0;
        if (!getPaperSizeUnits(orientation, i, &w, &h) || w < width || h < height) continue;
        const int64_t area = int64_t(w) * h;
        if (chosen < 0 || area < chosenArea) {
            chosen = i;
            chosenArea = area;
        }
    }
    return chosen;
}

// The last element of the document's own list that is not deleted.
const GraphElement* lastElement(GraphDocument* d) {
    for (int32_t p = countRecords(d->elements, 0); p >= 1; --p) {
        auto* e = static_cast<const GraphElement*>(getRecord(d->elements, p));
        if (e && !isRecordDeleted(e)) return e;
    }
    return nullptr;
}

// Where a box of `size` goes beside the reference in the visible area.
Point placeBeside(GraphDocument* d, const Rect& size, int32_t x, int32_t y) {
    const GraphElement* reference = lastElement(d);
    Rect visible{0, 0, 0, 0};
    if (!reference || !getVisibleDocRect(d, &visible)) return Point{x, y};
    // Page units grow upwards: below the reference is under its bottom edge.
    const Rect& r = reference->bounds;
    const int32_t freeBelow = r.y - visible.y;
    const int32_t freeRight = visible.x + visible.w - (r.x + r.w);
    if (freeBelow > size.h) return Point{r.x, r.y - size.h};
    if (freeRight > size.w) return Point{r.x + r.w, r.y};
    return Point{x, y};
}

// Scrolls the view so that the document point is its top-left corner.
void scrollTo(GraphDocument* d, const Point& corner) {
    QplWindow* view = d->viewWindow;
    if (!view || !d->viewVgc) return;
    refreshViewMapping(d);
    Point device{};
    d->viewVgc->toLogical.point(&d->viewVgc->toLogical, corner.x, corner.y, &device.x, &device.y);
    view->scrollX += device.x - view->view.x;
    view->scrollY += device.y - view->view.y;
    clampScrollPosition(view, 1);
}

// The markup text as a text element in a new list of its own, measured on the
// view's context; null when it could not be measured or made.
RecordList* makeTextList(GraphDocument* d, const char* text, const TextFormat& format, int32_t* width,
                         int32_t* height) {
    refreshViewMapping(d);
    int32_t w = 0, h = 0;
    if (!d->viewVgc || !measureMarkup(d->viewVgc, text, &format, &w, &h, 0)) return nullptr;
    if (width) *width = w;
    if (height) *height = h;
    RecordList* fresh = newRecordList();
    if (!fresh) return nullptr;
    RecordList* own = d->elements;
    const int32_t selected = d->selectedCount;
    d->elements = fresh;
    d->selectedCount = 0;
    ElementParams p{};
    p.text = TextParams{};
    p.text.box = {0, 0, w, h};
    p.text.marginX = kTextMargin;
    p.text.marginY = kTextMargin;
    p.text.line = ElementLineAttr{{0, 0, 0, 255}, 100, 0};
    p.text.text = text;
    p.text.textLength = static_cast<int32_t>(std::strlen(text));
    p.text.format = format;
    p.text.autoSize = 1;
    const bool made = createGraphObject(d, elementtype::text, &p, 0, 0) != nullptr;
    if (made) {
        fixGroupsAfterLoad(d);
        selectAll(d, 1);
    }
    d->elements = own;
    d->selectedCount = selected;
    if (!made) {
        freeElementList(fresh);
        return nullptr;
    }
    return fresh;
}

// The first text of an empty document: its page afresh, wholly in view.
void startEmptyPage(GraphDocument* d) {
    if (lastElement(d)) return;
    setPaperFormat(d, d->paperFormat, d->orientation);
    if (d->viewWindow) zoomGraph(d->viewWindow, zoomkind::fitPage, 1);
}

// Grows the page, centred as every page is, to the smallest paper format of
// its orientation that holds `box` inside the page margin; a box that the
// largest format cannot hold leaves the page as it is. True when it grew.
bool growPageFor(GraphDocument* d, const Rect& box) {
    const int64_t halfWidth =
        std::max<int64_t>(std::llabs(int64_t(box.x) - kPageMargin), std::llabs(int64_t(box.x) + box.w + kPageMargin));
    const int64_t halfHeight =
        std::max<int64_t>(std::llabs(int64_t(box.y) - kPageMargin), std::llabs(int64_t(box.y) + box.h + kPageMargin));
    if (2 * halfWidth <= d->pageWidth && 2 * halfHeight <= d->pageHeight) return false;
    // The orientation stays: a portrait page grows into a portrait format.
    const int16_t grown = largerPaperFormat(d->orientation, std::max<int64_t>(2 * halfWidth, d->pageWidth),
                                            std::max<int64_t>(2 * halfHeight, d->pageHeight));
    if (grown < 0) return false;
    const int16_t unit = d->unit;
    const double stepX = d->gridStepX, stepY = d->gridStepY;
    int32_t tenthsWidth = 0, tenthsHeight = 0;
    getPaperSize(grown, d->orientation, &tenthsWidth, &tenthsHeight);
    setPageSize(d, tenthsWidth, tenthsHeight, unit, 0);
    d->gridStepX = stepX;
    d->gridStepY = stepY;
    updatePrintArea(d);
    if (d->viewWindow) {
        // The same zoom on the larger page: its canvas grows.
        setZoom(d->viewWindow, zoomkind::keepScroll, Rect{0, 0, 0, 0}, 0);
        invalidateWindow(d->viewWindow, nullptr);
    }
    return true;
}

// Scrolls the view, when the box is not wholly in view, so that its top-left
// corner (with a margin) is the view's.
void scrollIntoView(GraphDocument* d, const Rect& box) {
    Rect visible{0, 0, 0, 0};
    if (!getVisibleDocRect(d, &visible)) return;
    const bool inside = box.x >= visible.x && box.y >= visible.y && box.x + box.w <= visible.x + visible.w &&
                        box.y + box.h <= visible.y + visible.h;
    if (inside) return;
    scrollTo(d, Point{box.x - kPageMargin / 4, box.y - kPageMargin / 4});
    invalidateWindow(d->viewWindow, nullptr);
}

} // namespace

void setTextPlacementOps(const TextPlacementOps* ops) { placementOps = ops; }

int16_t insertTextElement(QplWindow* window, int32_t x, int32_t y, int32_t* width, int32_t* height, const char* text,
                          const TextFormat& format, int16_t pick) {
    GraphDocument* d = window ? graphDocumentOf(window) : nullptr;
    if (!d || !text) return 0;
    RecordList* fresh = makeTextList(d, text, format, width, height);
    if (!fresh) return 0;
    startEmptyPage(d);
    if (pick && placementOps && placementOps->startPlacement && d->viewWindow) {
        placementOps->startPlacement(d->viewWindow, fresh);
        return 1;
    }
    Rect box{0, 0, 0, 0};
    unionSelectedBounds(fresh, &box, 0);
    const Point corner = placeBeside(d, box, x, y);
    const Rect target{corner.x, corner.y, box.w, box.h};
    if (!insertElementList(d->frameWindow ? d->frameWindow : window, fresh, target)) return 0;
    d->modified = 1;
    invalidateDocRect(d, target);
    scrollTo(d, corner);
    return 1;
}

int16_t appendTextToPage(QplWindow* window, const char* text, const TextFormat& format) {
    GraphDocument* d = window ? graphDocumentOf(window) : nullptr;
    if (!d || !text) return 0;
    RecordList* fresh = makeTextList(d, text, format, nullptr, nullptr);
    if (!fresh) return 0;
    startEmptyPage(d);
    Rect box{0, 0, 0, 0};
    unionSelectedBounds(fresh, &box, 0);
    // The view shows document y growing downwards: the page's top edge is
    // pageY, and below the last element is from its y + h on.
    const GraphElement* last = lastElement(d);
    Point corner{d->pageX + kPageMargin, d->pageY + kPageMargin};
    if (last) corner = Point{last->bounds.x, last->bounds.y + last->bounds.h};
    const Rect target{corner.x, corner.y, box.w, box.h};
    growPageFor(d, target);
    if (!insertElementList(d->frameWindow ? d->frameWindow : window, fresh, target)) return 0;
    d->modified = 1;
    invalidateDocRect(d, target);
    scrollIntoView(d, target);
    return 1;
}

CharStyle defaultCharStyle() {
    const GraphPreferences& prefs = graphPreferences();
    CharStyle style{};
    style.font = prefs.textFontId;
    style.size = prefs.textSize > 0 ? prefs.textSize : 12000;
    style.colour = prefs.textColour;
    style.alignment = kAlignLeft;
    style.lineSpacing = static_cast<int32_t>(int64_t(style.size) * 1270 / 2880);
    return style;
}
