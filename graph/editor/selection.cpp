// Selection bookkeeping and selection marks.
#include "graph/editor/selection.h"

#include <algorithm>
#include <vector>

#include "framework/base/rect.h"
#include "framework/windows/window.h"
#include "graph/editor/hittest.h"
#include "graph/model/elementdispatch.h"
#include "graph/model/graphdocument.h"
#include "graph/model/recordlist.h"
#include "graphics/attributes.h"
#include "graphics/draw.h"
#include "graphics/geometry.h"
#include "graphics/transform.h"
#include "graphics/vgc.h"

namespace {

constexpr int16_t kInvertMix = 3;
constexpr LineAttr kFeedbackPen = {{0, 0, 0, 255}, -1, 0, 0, 1, 0xFFFF};
constexpr uint8_t kSelectionBits = elementflag::selected | elementflag::memberSelected;

// Deleted records still occupy positions in the list, so the loops over positions must expect
// null.
GraphElement* elementAt(RecordList* list, int32_t position) {
    auto* e = static_cast<GraphElement*>(getRecord(list, position));
    return e && !isRecordDeleted(e) ? e : nullptr;
}

// The number a container gives its members, not the group it lies in itself: members of a
// container with own number 3 have groupNumber 3. It stays 0 if the property is not supplied.
int16_t ownGroupOf(GraphElement* e) {
    int16_t number = 0;
    getElementProperty(e, propertycode::ownGroup, &number);
    return number;
}

// bit may combine several flags, as deselectAll does. The cast brings the complement back from int
// to the width of the flags.
void setFlag(GraphElement* e, uint8_t bit, bool on) {
    if (on)
        e->flags |= bit;
    else
        e->flags &= static_cast<uint8_t>(~bit);
}

Rect pageRect(const GraphDocument* d) { return {d->pageX, d->pageY, d->pageWidth, d->pageHeight}; }

} // namespace

void markGroupMembers(GraphDocument* d, GraphElement* container, int16_t on) {
    const int16_t own = ownGroupOf(container);
    // Top-level elements have groupNumber 0, so going on with 0 would mark all of them as members.
    if (own <= 0) return;
    const int32_t n = countRecords(d->elements, 0);
    for (int32_t i = 1; i <= n; ++i) {
        GraphElement* m = elementAt(d->elements, i);
        // Leaving out the container itself prevents endless recursion when its groupNumber equals
        // its own number.
        if (!m || m == container || m->groupNumber != own) continue;
        setFlag(m, elementflag::memberSelected, on != 0);
        if (isGroupType(m->type)) markGroupMembers(d, m, on);
    }
}

// Works out memberSelected afresh for the whole list, clearing it as well as setting it, so it can
// follow any batch of changes to the selected flags.
void markSelectedMembers(GraphDocument* d) {
    RecordList* list = d->elements;
    const int32_t n = countRecords(list, 1);
    // Whether each group number lies below a selected container: -1 not yet
    // known, then 0 or 1; resolved once per group along its chain.
    std::vector<int8_t> below(static_cast<size_t>(list->groupSlots) + 1, -1);
    // Climbs from a group to its containers until one is selected, an answer is known or the top
    // is reached, then stores the answer for all groups passed. If group 5 lies in the selected
    // group 2, both get 1, and the next member of 5 is answered from the table.
    auto resolve = [&](int16_t number) {
        std::vector<int16_t> chain;
        int8_t answer = 0;
        // The size limit ends the climb when groups contain one another in a circle; the table
        // cannot do so, as it is filled after the loop.
        while (number > 0 && chain.size() <= 32767) {
            if (below[static_cast<size_t>(number)] >= 0) {
                answer = below[static_cast<size_t>(number)];
                break;
            }
            auto* g = static_cast<GraphElement*>(getGroupElement(list, number));
            if (!g) break;
            chain.push_back(number);
            if (g->flags & kSelectionBits & elementflag::selected) {
                answer = 1;
                break;
            }
            if (g->groupNumber == number) break;
            number = g->groupNumber;
        }
        for (int16_t c : chain) below[static_cast<size_t>(c)] = answer;
        return answer;
    };
    for (int32_t i = 1; i <= n; ++i) {
        GraphElement* e = elementAt(list, i);
        if (!e) continue;
        // The range is tested before resolve uses the number as an index into the table.
        const bool member = e->groupNumber > 0 && e->groupNumber <= list->groupSlots && resolve(e->groupNumber) == 1;
        setFlag(e, elementflag::memberSelected, member);
    }
}

// A member of a selected group follows its container and cannot be changed alone. A call that
// would change nothing returns early, which keeps selectedCount in step with the flags.
void setElementSelected(GraphDocument* d, GraphElement* e, int16_t on) {
    if (e->flags & elementflag::memberSelected) return;
    const bool selected = (e->flags & elementflag::selected) != 0;
    if (selected == (on != 0)) return;
    setFlag(e, elementflag::selected, on != 0);
    if (on)
        ++d->selectedCount;
    else if (d->selectedCount > 0)
        --d->selectedCount;
    if (isGroupType(e->type)) markGroupMembers(d, e, on);
}

// The same inverting draw shows the handles on selecting and removes them on deselecting. It also
// happens when the state did not change, so call this for real changes, or visible handles
// disappear.
void selectElement(GraphDocument* d, GraphElement* e, int16_t on) {
    setElementSelected(d, e, on);
    if (e->groupNumber == 0) drawSelectionHandles(d, e);
}

// Returns the selection bits from before the call, so nonzero means the element was already
// selected, itself or through its group.
uint8_t toggleSelection(GraphDocument* d, GraphElement* e) {
    const uint8_t former = e->flags & kSelectionBits;
    selectElement(d, e, former ? 0 : 1);
    return former;
}

// Clears flags without touching the screen, so handles have to be erased beforehand. The walk
// depends on selectedCount: setting that to 0 first would leave the flags standing.
void deselectAll(GraphDocument* d) {
    d->lastHitElement = nullptr;
    if (d->selectedCount > 0) {
        const int32_t n = countRecords(d->elements, 0);
        for (int32_t i = 1; i <= n; ++i)
            if (GraphElement* e = elementAt(d->elements, i)) setFlag(e, kSelectionBits, false);
    }
    d->selectedCount = 0;
}

// Selects top-level elements; their members get memberSelected in a single pass at the end instead
// of one walk per group.
void selectAll(GraphDocument* d, int16_t withoutMarks) {
    const int32_t n = countRecords(d->elements, 1);
    for (int32_t i = 1; i <= n; ++i) {
        GraphElement* e = elementAt(d->elements, i);
        if (!e || e->groupNumber != 0 || (e->flags & elementflag::selected)) continue;
        e->flags |= elementflag::selected;
        ++d->selectedCount;
        if (!withoutMarks) drawSelectionHandles(d, e);
    }
    markSelectedMembers(d);
}

// Drawing the same shape twice in this mix restores the picture, which the band and the handles
// use to erase themselves. The mix stays set on the vgc afterwards.
void beginInvertDraw(Vgc* vgc) {
    setLineAttr(vgc, kFeedbackPen);
    FillAttr fill = kDefaultFillAttr;
    fill.kind = kFillSolid;
    fill.colour = {0, 0, 0, 255};
    setFillAttr(vgc, fill);
    vgc->drawMode = kInvertMix;
}

void drawSelectionHandles(GraphDocument* d, GraphElement* e) {
    Vgc* vgc = d->viewVgc;
    if (!vgc) return;
    beginInvertDraw(vgc);
    const Rect& b = e->bounds;
    // A side of at least 2 keeps opposite handles apart: x 10 with width 0 puts them at 10 and 11.
    const int32_t w = std::max(b.w, 2), h = std::max(b.h, 2);
    const int32_t x1 = b.x + w - 1, y1 = b.y + h - 1;
    // A locked element shows two opposite corners instead of four corners and four edge middles.
    if (e->flags & elementflag::locked) {
        const Point two[2] = {{b.x, b.y}, {x1, y1}};
        drawHandles(vgc, 2, two, 0);
        return;
    }
    const Point eight[8] = {{b.x, b.y},         {x1, b.y},         {x1, y1},          {b.x, y1},
                            {b.x + w / 2, b.y}, {x1, b.y + h / 2}, {b.x + w / 2, y1}, {b.x, b.y + h / 2}};
    drawHandles(vgc, 8, eight, 1);
}

// The argument goes to the tool's own marks; for the pointer tool it is a device rectangle to
// redraw, or 0 for the visible part of the page.
void drawSelectionMarks(GraphDocument* d, intptr_t argument) {
    if (d->selectedCount > 0 && d->marksEnabled) drawToolSelectionMarks(d, argument);
}

// Counts the selected elements again from their flags while drawing. Those outside the area are
// counted too, just not drawn.
void drawAllSelectionHandles(GraphDocument* d, const Rect* deviceRect) {
    Vgc* vgc = d->viewVgc;
    d->selectedCount = 0;
    if (!vgc) return;
    Rect area{};
    if (deviceRect) {
        vgc->fromLogical.rect(&vgc->fromLogical, deviceRect, &area);
    } else {
        Rect page{};
        const Rect doc = pageRect(d);
        vgc->toLogical.rect(&vgc->toLogical, &doc, &page);
        Rect visible = d->viewWindow ? d->viewWindow->view : normalizedRect(page);
        Rect cut{};
        if (!overlapRect(&cut, normalizedRect(page), visible)) cut = Rect{0, 0, 0, 0};
        vgc->fromLogical.rect(&vgc->fromLogical, &cut, &area);
    }
    // Conversion can turn an axis round and leave negative sizes, which the overlap test below
    // should not get.
    area = normalizedRect(area);
    const int32_t h7 = handleSize(d);
    const int32_t n = countRecords(d->elements, 1);
    for (int32_t i = 1; i <= n; ++i) {
        GraphElement* e = elementAt(d->elements, i);
        if (!e || !(e->flags & elementflag::selected)) continue;
        ++d->selectedCount;
        // Handles reach past the bounds by half their size. With size 8, x 100 and width 50 become
        // 96 and 58, so an element just outside the area still gets its handles repaired.
        const Rect grown = {e->bounds.x - h7 / 2, e->bounds.y - h7 / 2, e->bounds.w + h7, e->bounds.h + h7};
        Rect cut{};
        if (overlapRect(&cut, grown, area)) drawSelectionHandles(d, e);
    }
}

namespace {
void drawPointerMarks(GraphDocument* d, intptr_t argument) {
    drawAllSelectionHandles(d, reinterpret_cast<const Rect*>(argument));
}
} // namespace

const SelectionMarkOps kPointerSelectionMarks{.drawMarks = drawPointerMarks};

// Expects a direction of 1 or -1. Without a selection the walk begins just outside the list, at 0
// or n + 1, so its first step lands on the first or last record.
int16_t selectNeighbour(GraphDocument* d, int16_t mode, int16_t direction) {
    const int32_t n = countRecords(d->elements, 1);
    int32_t start = direction < 0 ? n + 1 : 0;
    if (d->selectedCount > 0) {
        start = -1;
        // Forward looks for the last selected element, backward for the first, leaving out the end
        // record that has no neighbour on that side. With 2 and 4 of 5 selected, forward goes on
        // to 5 and backward to 1.
        const int32_t first = direction < 0 ? 2 : n - 1, last = direction < 0 ? n : 1, step = direction < 0 ? 1 : -1;
        for (int32_t i = first; start < 0 && (step > 0 ? i <= last : i >= last); i += step)
            if (GraphElement* e = elementAt(d->elements, i); e && (e->flags & elementflag::selected)) start = i;
        if (start < 0) return 0;
    }
    Rect visible = pageRect(d);
    if (d->viewVgc && d->viewWindow) {
        const Rect device = d->viewWindow->view;
        d->viewVgc->fromLogical.rect(&d->viewVgc->fromLogical, &device, &visible);
        visible = normalizedRect(visible);
    }
    for (int32_t i = start + direction; i >= 1 && i <= n; i += direction) {
        GraphElement* e = elementAt(d->elements, i);
        // Group members and elements not wholly in view are passed over, and the walk goes on to
        // the next one.
        if (!e || e->groupNumber != 0 || !isElementInside(e, visible)) continue;
        // Mode 2 toggles the element found and leaves the rest of the selection alone.
        if (mode == 2) {
            toggleSelection(d, e);
        } else {
            // Drawing the marks again erases them. This has to precede deselectAll, which clears
            // the flags and the count that the drawing depends on.
            drawSelectionMarks(d, 0);
            deselectAll(d);
            selectElement(d, e, 1);
            d->selectedCount = 1;
        }
        return 1;
    }
    return 0;
}
