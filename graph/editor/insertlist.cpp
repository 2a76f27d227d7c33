// Inserting a loaded element list into a document.
#include "graph/editor/insertlist.h"

#include <cmath>
#include <cstdlib>

#include "framework/base/alert.h"
#include "framework/base/dynarray.h"
#include "framework/base/memory.h"
#include "framework/windows/windowlist.h"
#include "graph/editor/arrange.h"
#include "graph/editor/chartpartops.h"
#include "graph/editor/deletion.h"
#include "graph/editor/graphwindow.h"
#include "graph/editor/selection.h"
#include "graph/editor/units.h"
#include "graph/model/elementlist.h"
#include "graph/model/elements/groupelement.h"
#include "graph/model/graphdocument.h"
#include "graph/model/graphundo.h"
#include "graph/model/recordlist.h"
#include "resources/stringids.h"

namespace {

// Moved into a document: relinked, group kinds keep their kind.
constexpr int16_t kInsertTransfer = transferflag::move | transferflag::relink | 0x04;
constexpr int32_t kInsertRecordSize = static_cast<int32_t>(sizeof(ElementSelectionCopies));

// The smallest extent the view's device shows: one of its pixels.
int32_t minimumDeviceSize(GraphDocument* d) {
    if (!d->viewVgc) return 1;
    const double pixelsPerUnit = getDevicePixelsPerUnit(d->viewVgc);
    // Written as a negation so that a result that is not a number is caught along with zero and
    // negative ones, before the division.
    if (!(pixelsPerUnit > 0)) return 1;
    // Rounded up, so the length covers a whole pixel: 0.03 pixels per unit gives 34 units.
    return static_cast<int32_t>(std::ceil(1.0 / pixelsPerUnit));
}

// Takes the elements moved so far (positions first + 1 onwards) out of the
// document again.
void removeMovedElements(GraphDocument* d, int32_t first) {
    const int32_t n = countRecords(d->elements, 0);
    for (int32_t p = first + 1; p <= n; ++p) {
        auto* e = static_cast<GraphElement*>(getRecord(d->elements, p));
        if (!e) continue;
        // The count covers selected, unlocked elements, so it must be lowered while the flags can
        // still be read.
        if ((e->flags & elementflag::selected) && !(e->flags & elementflag::locked)) --d->selectedCount;
        removeElement(d, e);
    }
    // The loop relies on positions standing still while elements are removed; the gaps are closed
    // only afterwards.
    compactRecordList(d->elements);
}

// Must run while the inserted elements are the selection, because the snapshot is what the undo
// step knows of them. If the snapshot fails, the insertion stays but has no undo step.
void recordInsertion(GraphDocument* d) {
    DynArray charts{};
    initArrayStep(&charts, sizeof(void*), 4);
    collectMarkedCharts(d, &charts);
    ElementSelectionCopies s{};
    s.selection.selectionRef = -1;
    if (!snapshotSelection(d, &s.selection, nullptr)) {
        freeArray(&charts);
        return;
    }
    if (charts.count > 0) {
        s.charts = static_cast<DynArray*>(allocMem(sizeof(DynArray)));
        // Copies the array's header, not its entries: the storage now belongs to the heap copy,
        // and the local one is freed only when there is no such copy.
        if (s.charts) *s.charts = charts;
    }
    if (!s.charts) freeArray(&charts);
    if (!recordUndo(d, &s, kInsertRecordSize, undoElementInsertion, 0, ids::grapheditor::undoInsert) && s.charts) {
        freeArray(s.charts);
        freeMem(s.charts);
    }
}

} // namespace

int16_t insertElementList(QplWindow* window, RecordList* list, Rect target) {
    GraphDocument* d = graphDocumentOf(window);
    if (!d || !list) {
        freeElementList(list);
        return 0;
    }
    // The old selection goes first, so that afterwards only the new elements are selected and
    // recorded.
    drawSelectionMarks(d, 0);
    deselectAll(d);

    RecordList* own = d->elements;
    // transformSelection works on the document's own list, so the new list takes its place for the
    // fitting. The old one must be back before elements are transferred.
    d->elements = list;
    Rect box{0, 0, 0, 0};
    unionSelectedBounds(list, &box, 0);
    const int32_t minimum = minimumDeviceSize(d);
    // Sizes are compared without their sign. One side that is too small replaces both: a box of
    // 400 by 300 with a target of 0 by 200 is placed at 400 by 300.
    if (std::abs(target.w) < minimum || std::abs(target.h) < minimum) {
        target.w = box.w;
        target.h = box.h;
    }
    // If fitting to the target fails, the elements keep their size and are only moved to its
    // position.
    if (!transformSelection(d, box, &target, 1)) {
        target.w = box.w;
        target.h = box.h;
        transformSelection(d, box, &target, 1);
    }
    d->elements = own;

    const int32_t n = countRecords(list, 1);
    // Taken before the first transfer, since the rollback removes everything behind this position.
    const int32_t first = countRecords(own, 1);
    for (int32_t p = 1; p <= n; ++p) {
        if (!getRecord(list, p)) continue;
        if (transferElement(d, list, own, p, kInsertTransfer, -1)) continue;
        showMessage(ids::graph::outOfMemory, 1);
        removeMovedElements(d, first);
        fixGroupsAfterLoad(d);
        freeElementList(list);
        return 0;
    }
    // The elements now belong to the document. Detaching them keeps the final freeElementList from
    // destroying them.
    detachRecords(list, 0);
    fixGroupsAfterLoad(d);
    if (d->frameWindow) updateWindowMenus(d->frameWindow);
    recordInsertion(d);
    freeElementList(list);
    return 1;
}

// Each axis is decided on its own. With visible.x = 0, a visible width of 20000 and a box of 5000,
// x is 7500; a box exactly as wide as the view gets the inset.
Rect placeInsertedBox(const Rect& visible, const Rect& box) {
    constexpr int32_t kInset = 10000; // micrometres
    const int32_t x = box.w < visible.w ? visible.x + (visible.w - box.w) / 2 : visible.x + kInset;
    const int32_t y = box.h < visible.h ? visible.y + (visible.h - box.h) / 2 : visible.y + kInset;
    return Rect{x, y, box.w, box.h};
}
