// Operations on element lists that go through the element classes.
#include "graph/model/elementlist.h"

#include "framework/base/alert.h"
#include "graph/model/elementdispatch.h"
#include "graph/model/graphdocument.h"
#include "graph/model/recordlist.h"
#include "graphics/geometry.h"
#include "resources/stringids.h"

// Global: a switch of the whole program: whether changing a part of a chart
// asks first.
int16_t askBeforeChartPartChange = 1;

namespace {

// Positions count from 1, as the loops in this file do, and the result can be null, so callers
// test it.
GraphElement* elementAt(RecordList* list, int32_t position) {
    return static_cast<GraphElement*>(getRecord(list, position));
}

// Works on a copy of the bounds, so growing them by the extent leaves the element unchanged.
void addBounds(Rect* rect, const GraphElement* element, int16_t withExtent) {
    Rect bounds = element->bounds;
    if (withExtent) getElementBounds(element, &bounds);
    extendRect(rect, bounds);
}

} // namespace

int freeElementList(RecordList* list) {
    if (!list) return 0;
    int32_t n = countRecords(list, 1);
    for (int32_t p = 1; p <= n; ++p) {
        GraphElement* element = elementAt(list, p);
        if (element) destroyElement(nullptr, element);
    }
    // The list goes last, since the loop still fetches the elements from it.
    freeRecordList(list);
    return 1;
}

GraphElement* transferElement(GraphDocument* document, RecordList* source, RecordList* destination, int32_t position,
                              int16_t flags, int32_t target) {
    const bool move = (flags & transferflag::move) != 0;
    // From here on the record is already in the destination, so a later failure has to undo the
    // transfer.
    auto* element = static_cast<GraphElement*>(transferRecord(source, destination, position, target, move));
    if (!element) return nullptr;
    // Null means only that the class failed, because a class without owned data answers with the
    // element itself.
    if (!copyElementOwnedData(document, element, flags)) {
        // Both lists go back to what they held: a copy, which still shares
        // its original's data, is freed without the class; a moved element
        // returns to its place in the source.
        revertRecordTransfer(source, destination, position, element, move ? 1 : 0);
        return nullptr;
    }
    // This comes after the last step that can fail, so an undone transfer leaves the selection
    // count and group number alone. Group 7 becomes -7 and 0 stays 0; without a document the count
    // is skipped but the number is still negated.
    if (flags & transferflag::relink) {
        if ((element->flags & elementflag::selected) && !(element->flags & elementflag::locked) && document)
            ++document->selectedCount;
        element->groupNumber = int16_t(-element->groupNumber);
    }
    return element;
}

Rect* getElementBounds(const GraphElement* element, Rect* out) {
    *out = element->bounds;
    // With extent 3, an x of 10 and a width of 20 become 7 and 26.
    const int32_t e = element->extent;
    if (e > 0) {
        out->x -= e;
        out->y -= e;
        out->w += 2 * e;
        out->h += 2 * e;
    }
    return out;
}

int32_t unionSelectedBounds(RecordList* list, Rect* rect, int16_t withExtent) {
    int32_t n = countRecords(list, 1);
    int32_t added = 0;
    for (int32_t p = 1; p <= n; ++p) {
        GraphElement* element = elementAt(list, p);
        if (!element || !isSelectedUnlocked(*element)) continue;
        addBounds(rect, element, withExtent);
        ++added;
    }
    return added;
}

// Only the value 1 turns on the extent or the reset, whereas unionSelectedBounds takes any nonzero
// withExtent. The result is n even when some positions held no element.
int32_t unionBoundsAt(RecordList* list, const int32_t* positions, int32_t n, Rect* rect, int16_t withExtent,
                      int16_t reset) {
    if (reset == 1) *rect = Rect{0, 0, 0, 0};
    for (int32_t i = 0; i < n; ++i) {
        GraphElement* element = elementAt(list, positions[i]);
        if (element) addBounds(rect, element, withExtent == 1);
    }
    return n;
}

int32_t updateSelectedGroupBounds(GraphDocument* document, int16_t purge) {
    int32_t n = countRecords(document->elements, purge);
    int32_t updated = 0;
    for (int32_t p = 1; p <= n; ++p) {
        GraphElement* element = elementAt(document->elements, p);
        if (!element || !isGroupType(element->type) || !isSelectedUnlocked(*element)) continue;
        // The answer is not looked at, so a group counts as updated even if its class computed
        // nothing.
        computeElementBounds(document, element);
        ++updated;
    }
    return updated;
}

int32_t updateGroupBoundsAt(GraphDocument* document, const int32_t* positions, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
        GraphElement* element = elementAt(document->elements, positions[i]);
        if (element && isGroupType(element->type)) computeElementBounds(document, element);
    }
    return n;
}

int16_t confirmChartPartChange(GraphDocument* document) {
    // With the preference off the list is not touched, not even purged by the count.
    if (!askBeforeChartPartChange) return 1;
    int32_t n = countRecords(document->elements, 1);
    for (int32_t p = 1; p <= n; ++p) {
        GraphElement* element = elementAt(document->elements, p);
        // The first match returns at once, so several selected chart parts still lead to a single
        // question.
        if (element && element->type == elementtype::chartPart && isSelectedUnlocked(*element))
            return askMessage(ids::grapheditor::confirmChartPartChange) == 0 ? 1 : 0;
    }
    return 1;
}

// The array must hold int32 values and i must name an existing entry, as the item is read without
// a test. The position is stored before the lookup, so the caller has it even when the element is
// null.
GraphElement* elementAtListIndex(RecordList* list, const DynArray* positions, int32_t i, int32_t* position) {
    *position = *static_cast<const int32_t*>(getArrayItem(positions, i));
    return elementAt(list, *position);
}
