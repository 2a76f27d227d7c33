// Inserting a measured text as a new text element.
#include "graph/editor/textplacement.h"

#include <cmath>
#include <cstring>

#include "framework/windows/window.h"
#include "graph/editor/graphwindow.h"
#include "graph/editor/insertlist.h"
#include "graph/editor/pageformat.h"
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

} // namespace

void setTextPlacementOps(const TextPlacementOps* ops) { placementOps = ops; }

int16_t insertTextElement(QplWindow* window, int32_t x, int32_t y, int32_t* width, int32_t* height, const char* text,
                          const TextFormat& format, int16_t pick) {
    GraphDocument* d = window ? graphDocumentOf(window) : nullptr;
    if (!d || !text) return 0;
    refreshViewMapping(d);
    int32_t w = 0, h = 0;
    if (!d->viewVgc || !measureMarkup(d->viewVgc, text, &format, &w, &h, 0)) return 0;
    if (width) *width = w;
    if (height) *height = h;
    RecordList* fresh = newRecordList();
    if (!fresh) return 0;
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
        return 0;
    }
    // The first text of an empty document: its page afresh, wholly in view.
    if (!lastElement(d)) {
        setPaperFormat(d, d->paperFormat, d->orientation);
        if (d->viewWindow) zoomGraph(d->viewWindow, zoomkind::fitPage, 1);
    }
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
