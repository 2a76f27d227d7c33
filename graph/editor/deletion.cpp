// Deletion of elements and its undo.
#include "graph/editor/deletion.h"

#include "framework/base/alert.h"
#include "framework/base/dynarray.h"
#include "framework/base/memory.h"
#include "framework/windows/pointers.h"
#include "graph/editor/chartpartops.h"
#include "graph/editor/graphwindow.h"
#include "graph/editor/selection.h"
#include "graph/editor/viewgeometry.h"
#include "graph/model/elementlist.h"
#include "graph/model/elements/groupelement.h"
#include "graph/model/graphdocument.h"
#include "graph/model/graphundo.h"
#include "graph/model/recordlist.h"
#include "graphics/geometry.h"
#include "resources/stringids.h"

namespace {

// Deletes elements of a graph document and brings them back through undo records. One
// ElementSelectionCopies record carries the positions, the copies and the list of charts.
// deleteSelection and the undo handlers all delete through removeRecorded, which works by
// position, and undeleteElements puts the copies back at those same positions. The positions fit
// only the list state they were taken in, so removal and restoration have to alternate. A handler
// called with type -1 changes no elements and just releases what its record holds.
constexpr int32_t kRecordSize = static_cast<int32_t>(sizeof(ElementSelectionCopies));
// Restoring copies: entering the document (relinked group numbers), chart
// parts stay chart parts.
constexpr int16_t kRestoreFlags = transferflag::relink | 0x04;

// The range check makes an unset reference of -1 answer false, so the charts are then not released
// on its account.
bool isLastUser(GraphDocument* d, int32_t ref) {
    if (ref < 0 || ref >= d->selectionRefs.count) return false;
    return static_cast<SelectionRef*>(getArrayItem(&d->selectionRefs, ref))->users == 1;
}

// A heap copy of the chart list for the record, or null when it is empty.
DynArray* takeCharts(DynArray* charts) {
    if (charts->count == 0) {
        freeArray(charts);
        return nullptr;
    }
    auto* kept = static_cast<DynArray*>(allocMem(sizeof(DynArray)));
    if (!kept) {
        freeArray(charts);
        return nullptr;
    }
    *kept = *charts;
    // The struct copy hands over the item storage without duplicating it. Whichever way this
    // function returns, the caller's array is used up and must not be freed again.
    return kept;
}

// The apply part of deletion: removes the elements at the positions and,
// for types 0 and 1, records their restoration.
int16_t removeRecorded(GraphDocument* d, ElementSelectionCopies* s, int16_t type) {
    setPointer(pointershape::wait);
    Rect area{0, 0, 0, 0};
    // The bounds have to be read before the loop, since the elements that supply them are gone
    // when the area is redrawn.
    unionBoundsAt(d->elements, s->selection.positions, s->selection.count, &area, 1, 1);
    for (int32_t i = 0; i < s->selection.count; ++i) {
        auto* e = static_cast<GraphElement*>(getRecord(d->elements, s->selection.positions[i]));
        if (!e || isRecordDeleted(e)) continue;
        // Only selected elements that are not locked are counted off, and the test for a positive
        // count keeps it from going below zero.
        if ((e->flags & elementflag::selected) && !(e->flags & elementflag::locked) && d->selectedCount > 0)
            --d->selectedCount;
        removeElement(d, e);
    }
    // Compacting waits until the loop is over, because closing gaps earlier could shift the
    // positions still to be visited.
    compactRecordList(d->elements);
    setPointer(pointershape::arrow);
    invalidateDocRect(d, area);
    d->modified = 1;
    // If no undo record is made, nothing else will own the chart list, so it is freed here: first
    // its storage, then the heap block that holds the pointer to it.
    if (type == 0 && !recordUndoWithCopies(d, s, kRecordSize, undeleteElements, 0, ids::grapheditor::undoDelete) &&
        s->charts) {
        freeArray(s->charts);
        freeMem(s->charts);
        s->charts = nullptr;
    }
    if (type == 1) recordUndo(d, s, kRecordSize, undeleteElements, 1, ids::grapheditor::undoDelete);
    return 1;
}

} // namespace

int16_t deleteElements(QplWindow* view, void* data, int16_t type) {
    GraphDocument* d = graphDocumentOf(view);
    auto* s = static_cast<ElementSelectionCopies*>(data);
    if (type == -1) {
        // The charts are in the document: only the list goes.
        if (d) releaseSelectionCopies(d, s, kRecordSize);
        return 1;
    }
    if (!d) return 0;
    return removeRecorded(d, s, type);
}

int16_t undeleteElements(QplWindow* view, void* data, int16_t type) {
    GraphDocument* d = graphDocumentOf(view);
    auto* s = static_cast<ElementSelectionCopies*>(data);
    if (type == -1) {
        // The charts left the document with the elements: they go too.
        if (d && s->charts && isLastUser(d, s->selection.selectionRef)) releaseCharts(d, s->charts);
        if (d) releaseSelectionCopies(d, s, kRecordSize);
        return 1;
    }
    if (!d || !s->copies) return 0;
    Rect area{0, 0, 0, 0};
    // Elements put back before a failure stay in the document, so the groups are fixed and the
    // area redrawn on this path too.
    if (!putBackSelectionCopies(d, s, &area)) {
        fixGroupsAfterLoad(d);
        invalidateDocRect(d, area);
        abandonUndo(d, 0);
        return 0;
    }
    fixGroupsAfterLoad(d);
    invalidateDocRect(d, area);
    d->modified = 1;
    if (type == 1) recordUndo(d, s, kRecordSize, deleteElements, 1, ids::grapheditor::undoDelete);
    return 1;
}

int16_t undoElementInsertion(QplWindow* view, void* data, int16_t type) {
    GraphDocument* d = graphDocumentOf(view);
    auto* s = static_cast<ElementSelectionCopies*>(data);
    if (releaseDiscardedCopies(d, s, kRecordSize, type)) return 1;
    if (!d) return 0;
    // A record applied again keeps the copies it made the first time: undo
    // has brought the elements back to the state they were copied in.
    if (!s->copies) {
        RecordList* copies = newRecordList();
        if (!copies) {
            showMessage(ids::graph::outOfMemory, 1);
            abandonUndo(d, 0);
            return 0;
        }
        int32_t bytes = 0;
        for (int32_t i = 0; i < s->selection.count; ++i) {
            const int32_t position = s->selection.positions[i];
            bytes += getRecordSize(d->elements, position);
            if (!transferElement(d, d->elements, copies, position, 0, -1)) {
                freeElementList(copies);
                abandonUndo(d, 0);
                return 0;
            }
        }
        s->copies = copies;
        // The size of the copies is added to the record and to the document's undo total only
        // after all of them succeeded. A failure above leaves both sums unchanged and the record
        // without copies.
        s->selection.byteSize += bytes;
        addUndoSize(d, bytes);
    }
    return removeRecorded(d, s, type);
}

void deleteSelection(GraphDocument* d) {
    DynArray charts{};
    initArrayStep(&charts, sizeof(void*), 4);
    if (!collectMarkedCharts(d, &charts)) {
        freeArray(&charts);
        return;
    }
    // A chart goes as a whole or not at all. If the selection covers only part of one, answer 0
    // extends it to the chart's parts, and any other answer ends the command with nothing deleted.
    if (charts.count > 0 && !areChartsFullySelected(d, &charts)) {
        if (askMessage(ids::grapheditor::deleteWholeCharts) != 0 || !selectChartParts(d, &charts)) {
            freeArray(&charts);
            return;
        }
    }
    drawSelectionMarks(d, 0);
    ElementSelectionCopies s{};
    s.selection.selectionRef = -1;
    if (!snapshotSelectionCopies(d, &s, nullptr)) {
        freeArray(&charts);
        return;
    }
    // From here on the local array must not be freed, as takeCharts has either passed its storage
    // on or released it.
    s.charts = takeCharts(&charts);
    removeRecorded(d, &s, 0);
    d->selectedCount = 0;
    d->modified = 1;
}

bool putBackSelectionCopies(GraphDocument* d, ElementSelectionCopies* copies, Rect* area) {
    // Copies are numbered from 1 and positions from index 0: with positions 3 and 5, copy 1 goes
    // to 3 and copy 2 to 5.
    for (int32_t i = 0; i < copies->selection.count; ++i) {
        GraphElement* e =
            transferElement(d, copies->copies, d->elements, i + 1, kRestoreFlags, copies->selection.positions[i]);
        if (!e) return false;
        Rect b{};
        extendRect(area, *getElementBounds(e, &b));
    }
    return true;
}

bool releaseDiscardedCopies(GraphDocument* d, ElementSelectionCopies* copies, int32_t size, int16_t type) {
    if (type != -1) return false;
    if (d) releaseSelectionCopies(d, copies, size);
    return true;
}
