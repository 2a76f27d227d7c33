// Hit testing of elements and selection handles.
#include "graph/editor/hittest.h"

#include <algorithm>
#include <string>

#include "framework/windows/window.h"
#include "graph/model/elementdispatch.h"
#include "graph/model/graphdocument.h"
#include "graph/model/recordlist.h"
#include "graphics/transform.h"
#include "graphics/vgc.h"

namespace {

// Global: the automation server's table, installed at its start.
const PickNotifyOps* pickOps = nullptr;

// Converted to document units by handleSize. Half of it is the least distance around an element at
// which a click still counts, so that thin lines remain easy to hit.
constexpr int32_t kHandlePixels = 7;
// The handle square: 9 pixels and a frame pixel on each side.
constexpr int32_t kHandleHalf = 5;

// Null stands for an empty position as well as for a deleted record, so the scans below step over
// it and go on.
GraphElement* hitListElementAt(RecordList* list, int32_t position) {
    auto* e = static_cast<GraphElement*>(getRecord(list, position));
    return e && !isRecordDeleted(e) ? e : nullptr;
}

bool outlineView(const GraphDocument* d) { return d->viewVgc && d->viewVgc->outlineView; }

// Group kinds are left out because the search reports members; callers that want the group climb
// to it with outermostGroup. Hidden elements can be hit in outline view only.
bool isCandidate(const GraphDocument* d, const GraphElement* e, int16_t selectedOnly) {
    if (isGroupType(e->type)) return false;
    if (e->flags & elementflag::neverDrawn) return false;
    if ((e->flags & elementflag::hidden) && !outlineView(d)) return false;
    if (selectedOnly && !isSelectedUnlocked(*e)) return false;
    return true;
}

// Half-open test: the low edges count, the high ones do not. With b.x = 10, b.w = 20 and t = 3 it
// accepts x from 7 to 32. With t = 0 a box of no width or height holds no point.
bool pointInGrown(const Rect& b, int32_t t, int32_t x, int32_t y) {
    return x >= b.x - t && x < b.x + b.w + t && y >= b.y - t && y < b.y + b.h + t;
}

} // namespace

// Without a view context one pixel counts as one document unit.
int32_t viewLength(GraphDocument* d, int32_t pixels) {
    Vgc* vgc = d->viewVgc;
    if (!vgc) return pixels;
    return vgc->fromLogical.lengthX(&vgc->fromLogical, pixels);
}

int32_t handleSize(GraphDocument* d) { return viewLength(d, kHandlePixels); }

void deviceToDocPoint(GraphDocument* d, int32_t deviceX, int32_t deviceY, int32_t* x, int32_t* y) {
    Vgc* vgc = d->viewVgc;
    if (!vgc) {
        *x = deviceX;
        *y = deviceY;
        return;
    }
    vgc->fromLogical.point(&vgc->fromLogical, deviceX, deviceY, x, y);
}

// Climbs by group number and answers the last element it could reach: a group that is not found,
// or one that contains itself, ends the walk at the current element. A null comes back only for a
// null argument.
GraphElement* outermostGroup(GraphDocument* d, GraphElement* e, int16_t stopAtChartPart) {
    // The registry bounds the walk: a damaged chain cannot loop for ever.
    for (int32_t guard = 0; e && e->groupNumber > 0 && guard <= 32767; ++guard) {
        if (stopAtChartPart && e->type == elementtype::chartPart) return e;
        auto* up = static_cast<GraphElement*>(getGroupElement(d->elements, e->groupNumber));
        if (!up || up == e) return e;
        e = up;
    }
    return e;
}

// Starts with the element itself. Unlike outermostGroup, a broken chain gives null here, since no
// name was found on the way.
GraphElement* firstNamedAncestor(GraphDocument* d, GraphElement* e) {
    for (int32_t guard = 0; e && guard <= 32767; ++guard) {
        if (e->nameLength > 0) return e;
        if (e->groupNumber <= 0) return nullptr;
        auto* up = static_cast<GraphElement*>(getGroupElement(d->elements, e->groupNumber));
        if (up == e) return nullptr;
        e = up;
    }
    return nullptr;
}

// Background elements (answering message 21 with 1) are passed over: the
// first one is kept while the search goes on below it; a later hit wins
// over it only when its top-level element is a chart part.
GraphElement* hitTestElements(GraphDocument* d, int32_t x, int32_t y, int32_t* position, int16_t selectedOnly) {
    const int32_t count = countRecords(d->elements, 1);
    int32_t n = count;
    // To find the next hit underneath, pass the former position: 5 searches 4 to 1, and 1 searches
    // nothing. Zero or a position beyond the list searches all of it. On a miss the position keeps
    // its old value, so test the returned element instead.
    if (position && *position > 0 && *position <= count) n = *position - 1;
    const int32_t t = handleSize(d) / 2;
    const bool outline = outlineView(d);
    GraphElement* background = nullptr;
    GraphElement* result = nullptr;
    for (int32_t i = n; i >= 1 && !result; --i) {
        GraphElement* e = hitListElementAt(d->elements, i);
        if (!e || !isCandidate(d, e, selectedOnly)) continue;
        // Outside outline view an element reaches at least as far as its extent, so wide strokes
        // are hit across their width; outline view ignores the extent.
        const int32_t tolerance = outline ? t : std::max(t, e->extent);
        if (!pointInGrown(e->bounds, tolerance, x, y)) continue;
        const ElementClass* row = getElementClass(e->type);
        // The grown box is the quick first test. A class with an edge test must pass that as well,
        // while one without it is hit anywhere in the grown box.
        if (row && row->hitTestEdge && !hitTestElementEdge(d, e, tolerance, x, y)) continue;
        if (position) *position = i;
        // The climb stops at a chart part even inside a further group; otherwise the chart part
        // test below would see the outer group's type instead.
        GraphElement* top = outermostGroup(d, e, 1);
        if (sendElementMessage(top->type, d, elementmsg::outermostHit, top, 0) == 1) {
            if (!background) background = e;
            continue;
        }
        result = background && top->type != elementtype::chartPart ? background : e;
    }
    if (!result) result = background;
    // Stored for a miss too, so null replaces the element of an earlier search.
    d->lastHitElement = result;
    return result;
}

// The document point is turned into pixels and compared there, so the handle keeps its size at
// every zoom. A handle at pixel 100 accepts 95 to 105.
int16_t hitTestHandle(Vgc* vgc, int32_t deviceX, int32_t deviceY, int32_t x, int32_t y) {
    int32_t px = x, py = y;
    vgc->toLogical.point(&vgc->toLogical, x, y, &px, &py);
    return deviceX >= px - kHandleHalf && deviceX < px + kHandleHalf + 1 && deviceY >= py - kHandleHalf &&
                   deviceY < py + kHandleHalf + 1
               ? 1
               : 0;
}

int16_t findHandle(Vgc* vgc, int32_t deviceX, int32_t deviceY, const Rect& b) {
    // Numbers run round the box from 0 at its (x, y) corner, corners even and side middles odd.
    // Middles are tried first and win where squares overlap. On a box of no height, handles 1 and
    // 5 would coincide and are skipped, so its two ends answer 7 and 3 instead of corner numbers.
    if (b.h > 1) {
        if (hitTestHandle(vgc, deviceX, deviceY, b.x + b.w / 2, b.y)) return 1;
        if (hitTestHandle(vgc, deviceX, deviceY, b.x + b.w / 2, b.y + b.h)) return 5;
    }
    if (b.w > 1) {
        if (hitTestHandle(vgc, deviceX, deviceY, b.x + b.w, b.y + b.h / 2)) return 3;
        if (hitTestHandle(vgc, deviceX, deviceY, b.x, b.y + b.h / 2)) return 7;
    }
    if (hitTestHandle(vgc, deviceX, deviceY, b.x, b.y)) return 0;
    if (hitTestHandle(vgc, deviceX, deviceY, b.x + b.w, b.y)) return 2;
    if (hitTestHandle(vgc, deviceX, deviceY, b.x + b.w, b.y + b.h)) return 4;
    if (hitTestHandle(vgc, deviceX, deviceY, b.x, b.y + b.h)) return 6;
    return -1;
}

GraphElement* hitTestAt(GraphDocument* d, int32_t deviceX, int32_t deviceY, int16_t* handle, int16_t stopAtChartPart) {
    int32_t x = 0, y = 0;
    deviceToDocPoint(d, deviceX, deviceY, &x, &y);
    *handle = -1;
    // Handles come before elements, so a selected element can be resized even where another one
    // covers its handle.
    if (d->selectedCount > 0 && d->viewVgc) {
        const int32_t h7 = handleSize(d);
        const bool outline = outlineView(d);
        for (int32_t i = countRecords(d->elements, 1); i >= 1; --i) {
            GraphElement* e = hitListElementAt(d->elements, i);
            if (!e || !(e->flags & elementflag::selected) || (e->flags & elementflag::locked)) continue;
            // Twice the extent, because the margin is halved in the next test. That test is made
            // in document units and spares findHandle's up to eight conversions for elements far
            // from the point.
            const int32_t m = outline ? h7 : std::max(h7, 2 * e->extent);
            if (!pointInGrown(e->bounds, m / 2, x, y)) continue;
            const int16_t found = findHandle(d->viewVgc, deviceX, deviceY, e->bounds);
            if (found >= 0) {
                *handle = found;
                // The selected element itself is returned, not its outermost group, because the
                // handle belongs to its box.
                return e;
            }
        }
    }
    GraphElement* e = hitTestElements(d, x, y, nullptr, 0);
    return e ? outermostGroup(d, e, stopAtChartPart) : nullptr;
}

GraphElement* hitTestTopLevel(GraphDocument* d, int32_t x, int32_t y, int16_t stopAtChartPart) {
    GraphElement* e = hitTestElements(d, x, y, nullptr, 0);
    return e ? outermostGroup(d, e, stopAtChartPart) : nullptr;
}

// Uses neither a tolerance nor the edge test, and leaves lastHitElement alone. Groups, which
// hitTestElements passes over, can be found here.
GraphElement* selectedElementAround(GraphDocument* d, int32_t x, int32_t y) {
    if (d->selectedCount <= 0) return nullptr;
    for (int32_t i = countRecords(d->elements, 1); i >= 1; --i) {
        GraphElement* e = hitListElementAt(d->elements, i);
        if (!e || e->groupNumber != 0 || !isSelectedUnlocked(*e)) continue;
        if (pointInGrown(e->bounds, 0, x, y)) return e;
    }
    return nullptr;
}

int16_t isElementInside(const GraphElement* e, const Rect& r) {
    const Rect& b = e->bounds;
    return b.x >= r.x && b.y >= r.y && b.x + b.w <= r.x + r.w && b.y + b.h <= r.y + r.h ? 1 : 0;
}

void setPickNotifyOps(const PickNotifyOps* ops) { pickOps = ops; }

int16_t notifyClickedElement(GraphDocument* d, int32_t deviceX, int32_t deviceY) {
    if (!d->frameWindow || d->frameWindow->ownerTag <= 0) return 0;
    int32_t x = 0, y = 0;
    deviceToDocPoint(d, deviceX, deviceY, &x, &y);
    // A miss needs no test of its own: firstNamedAncestor answers null for null.
    GraphElement* named = firstNamedAncestor(d, hitTestElements(d, x, y, nullptr, 0));
    if (!named) return 0;
    // One character more than the name's length, for the terminating zero.
    std::string name(static_cast<size_t>(named->nameLength) + 1, '\0');
    if (!getElementProperty(named, propertycode::name, name.data())) return 0;
    if (pickOps && pickOps->sendPickedObjectName) pickOps->sendPickedObjectName(d, name.c_str());
    return 1;
}
