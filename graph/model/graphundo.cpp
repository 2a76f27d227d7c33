// Undo records of graph documents.
#include "graph/model/graphundo.h"

#include <cstring>

#include "framework/base/alert.h"
#include "framework/base/memory.h"
#include "framework/windows/undolist.h"
#include "framework/windows/window.h"
#include "graph/model/elementclass.h"
#include "graph/model/elementdispatch.h"
#include "graph/model/elementlist.h"
#include "graph/model/graphdocument.h"
#include "graph/model/recordlist.h"
#include "graphics/geometry.h"
#include "resources/stringids.h"

namespace {

// Global: the graph window's table, installed when the first window opens.
const GraphModelOps* modelOps = nullptr;

// Recording adds this fixed part to the undo byte count and release subtracts it again, so both
// places must use the same sum.
constexpr int32_t kSnapshotSize = static_cast<int32_t>(sizeof(ElementSnapshot));

// A null view gives a null document: the handlers can then still release their block, but neither
// apply it nor adjust the byte count.
GraphDocument* documentOfView(QplWindow* view) { return view ? static_cast<GraphDocument*>(view->userData) : nullptr; }

// References are 0-based slot numbers. Anything outside the table, including the -1 of a selection
// without a reference, gives null, which the callers below treat as nothing to do.
SelectionRef* refAt(GraphDocument* d, int32_t ref) {
    if (ref < 0 || ref >= d->selectionRefs.count) return nullptr;
    return static_cast<SelectionRef*>(getArrayItem(&d->selectionRefs, ref));
}

// True when the class has a copier for data kept outside the record. For such elements a byte copy
// alone would share that data with the original.
bool hasOwnedData(const GraphElement* e) {
    const ElementClass* row = getElementClass(e->type);
    return row && row->copyOwnedData;
}

// The class writes its answer through the address passed as the last argument; the size stays 0
// when it writes nothing.
int32_t askOwnedSize(GraphDocument* d, GraphElement* e) {
    int32_t size = 0;
    sendElementMessage(e->type, d, elementmsg::ownedBytes, e, reinterpret_cast<intptr_t>(&size));
    return size;
}

// A byte copy of an element record, or null.
void* copyRecordBytes(const GraphElement* e, int32_t size) {
    void* copy = allocMem(size);
    if (copy) std::memcpy(copy, e, static_cast<size_t>(size));
    return copy;
}

// Frees a snapshot, its copy and, when the copy owns it, the copy's data.
void freeSnapshot(ElementSnapshot* s) {
    if (!s) return;
    // The flag decides who frees the owned data. A copy whose pointers still belong to a live
    // element must have it at 0, or the element would lose its data here.
    if (s->copy && s->copyOwnsData) destroyElement(nullptr, static_cast<GraphElement*>(s->copy));
    freeMem(s->copy);
    freeMem(s);
}

// Fills a snapshot with a byte copy of the element and a copy of its owned
// data. False when memory ran out: the snapshot then holds no copy.
bool copyIntoSnapshot(GraphDocument* d, GraphElement* e, ElementSnapshot* s) {
    s->recordSize = recordDataSize(e);
    s->copy = copyRecordBytes(e, s->recordSize);
    if (!s->copy) return false;
    if (hasOwnedData(e)) {
        // The byte copy still points at the element's own data until this call gives it
        // duplicates. On failure just the bytes are freed, without destroyElement, because the
        // data remains the element's.
        if (!copyElementOwnedData(d, static_cast<GraphElement*>(s->copy), 0)) {
            freeMem(s->copy);
            s->copy = nullptr;
            return false;
        }
        s->copyOwnsData = 1;
        // An element without owned data skips this, so the sums built from ownedSize need allocMem
        // to hand out zeroed memory.
        s->ownedSize = askOwnedSize(d, e);
    }
    return true;
}

Rect boundsOf(const GraphElement* e) {
    Rect r{};
    getElementBounds(e, &r);
    return r;
}

// Takes an element out of the document through its class and closes the gap.
void removeDocumentElement(GraphDocument* d, GraphElement* e) {
    const ElementClass* row = getElementClass(e->type);
    if (row && row->destroy)
        destroyElement(d, e);
    else
        markRecordDeleted(d->elements, e);
    // Undo records name elements by list position, so the gap is closed before another handler
    // looks one up.
    compactRecordList(d->elements);
}

} // namespace

// The pointer is kept, not the table, so the table must outlive its use here. Null switches
// repainting off.
void setGraphModelOps(const GraphModelOps* ops) { modelOps = ops; }

void invalidateDocumentRect(GraphDocument* d, const Rect& rect) {
    if (modelOps && modelOps->invalidateDocRect) modelOps->invalidateDocRect(d, rect);
}

// Pushes a kind 0 record, which is applied through its handler. On failure 0 is returned and just
// the record is freed: `data` is still the caller's to free.
int16_t pushUndoRecord(GraphDocument* d, void* data, GraphUndoHandler handler, int16_t shared, StringId text) {
    auto* r = static_cast<UndoRecord*>(allocMem(sizeof(UndoRecord)));
    if (!r) return 0;
    r->kind = 0;
    r->data = data;
    r->handler = handler;
    if (!d->frameWindow || !pushUndoEntry(d->frameWindow, UndoEntry{r, text}, shared ? 0 : 1)) {
        freeMem(r);
        return 0;
    }
    return 1;
}

// Pushes a record that the element's class applies itself, through messages from runUndoRecord.
// `kind` must not be 0, since no handler is set here. Finding the position purges the element list
// first.
int16_t pushElementUndo(GraphDocument* d, GraphElement* e, intptr_t value, int16_t kind, int16_t shared,
                        StringId text) {
    auto* r = static_cast<UndoRecord*>(allocMem(sizeof(UndoRecord)));
    if (!r) return 0;
    r->kind = kind;
    r->value = value;
    r->position = findRecordIndex(d->elements, e);
    if (!d->frameWindow || !pushUndoEntry(d->frameWindow, UndoEntry{r, text}, shared ? 0 : 1)) {
        freeMem(r);
        return 0;
    }
    return 1;
}

// Checking the kind keeps a caller from reading another sort of record as its own. A stored 0
// looks the same as no match.
intptr_t peekUndoRecord(GraphDocument* d, int16_t kind) {
    UndoEntry* entry = d->frameWindow ? peekUndoEntry(d->frameWindow) : nullptr;
    if (!entry || !entry->record) return 0;
    auto* r = static_cast<UndoRecord*>(entry->record);
    if (r->kind != kind) return 0;
    return kind == 0 ? reinterpret_cast<intptr_t>(r->data) : r->value;
}

void addUndoSize(GraphDocument* d, int32_t bytes) {
    if (d->frameWindow) addUndoBytes(d->frameWindow, bytes);
}

void releaseUndoSize(GraphDocument* d, int32_t bytes) {
    if (d->frameWindow) subUndoBytes(d->frameWindow, bytes);
}

// Clearing the list releases its records, so a handler must be finished with its data block before
// it calls this.
void abandonUndo(GraphDocument* d, int16_t keep) {
    showMessage(ids::grapheditor::undoAbandoned, 1);
    if (!keep && d->frameWindow) clearUndoList(d->frameWindow);
}

// Takes the first free slot, else appends one, and starts it with one user. With slots 0 and 2 in
// use and 1 free, it returns 1. The result is -1 when the table cannot grow.
int32_t newSelectionRef(GraphDocument* d) {
    for (int32_t i = 0; i < d->selectionRefs.count; ++i) {
        SelectionRef* r = refAt(d, i);
        if (!r->inUse) {
            *r = {1, 1};
            return i;
        }
    }
    const SelectionRef fresh = {1, 1};
    if (!appendArrayItem(&d->selectionRefs, &fresh)) return -1;
    return d->selectionRefs.count - 1;
}

void addSelectionRef(GraphDocument* d, int32_t ref) {
    if (SelectionRef* r = refAt(d, ref)) ++r->users;
}

// Only the count changes here; the slot stays taken until freeSelectionRef, so the caller checks
// isSelectionRefUsed in between.
void dropSelectionRef(GraphDocument* d, int32_t ref) {
    if (SelectionRef* r = refAt(d, ref)) --r->users;
}

int16_t isSelectionRefUsed(GraphDocument* d, int32_t ref) {
    SelectionRef* r = refAt(d, ref);
    return r && r->users != 0 ? 1 : 0;
}

// Slots in the middle stay in place because references are indexes; just the free tail is cut off.
// With slot 0 in use, 1 free and 2 now freed, the table shrinks to one entry.
void freeSelectionRef(GraphDocument* d, int32_t ref) {
    SelectionRef* r = refAt(d, ref);
    if (!r) return;
    r->inUse = 0;
    while (d->selectionRefs.count > 0 && !refAt(d, d->selectionRefs.count - 1)->inUse)
        deleteArrayItem(&d->selectionRefs, d->selectionRefs.count - 1);
}

// Counts the matching elements, allocates exactly that many positions, then fills them in a second
// pass. A null result means no match when count is 0 and no memory when it is -1. The caller owns
// the array.
int32_t* listSelectedIndexes(GraphDocument* d, int32_t* count, ElementPredicate predicate) {
    *count = 0;
    // The purge comes first so that the positions count live entries and do not shift at the next
    // purge.
    const int32_t n = countRecords(d->elements, 1);
    auto taken = [&](GraphElement* e) {
        if (!e || isRecordDeleted(e)) return false;
        // A predicate replaces the flag test altogether, the locked check included. It runs twice
        // per element and must answer the same both times, because the array is sized from the
        // first pass.
        if (predicate) return predicate(d, e) != 0;
        return (e->flags & (elementflag::selected | elementflag::memberSelected)) != 0 &&
               (e->flags & elementflag::locked) == 0;
    };
    int32_t found = 0;
    for (int32_t i = 1; i <= n; ++i)
        if (taken(static_cast<GraphElement*>(getRecord(d->elements, i)))) ++found;
    if (found == 0) return nullptr;
    auto* positions = static_cast<int32_t*>(allocMem(found * 4));
    if (!positions) {
        showMessage(ids::graph::outOfMemory, 1);
        *count = -1;
        return nullptr;
    }
    int32_t k = 0;
    for (int32_t i = 1; i <= n; ++i)
        if (taken(static_cast<GraphElement*>(getRecord(d->elements, i)))) positions[k++] = i;
    *count = found;
    return positions;
}

// Returns 1 only with at least one position listed. A document without selected elements gives 0
// at once, even when a predicate is passed.
int16_t snapshotSelection(GraphDocument* d, ElementSelection* s, ElementPredicate predicate) {
    s->byteSize = 0;
    s->count = 0;
    s->positions = nullptr;
    if (d->selectedCount < 1) return 0;
    s->positions = listSelectedIndexes(d, &s->count, predicate);
    // The -1 that marks a lack of memory is turned into 0 here, so that callers can use count as a
    // plain loop bound.
    if (s->count == -1) {
        s->count = 0;
        abandonUndo(d, 0);
        return 0;
    }
    if (s->count == 0) return 0;
    s->byteSize = 4 * s->count;
    return 1;
}

// Adds a copy of each listed element to the positions. On a result of 0 the caller must not rely
// on `copies`, since an early failure returns before it is set.
int16_t snapshotSelectionCopies(GraphDocument* d, ElementSelectionCopies* s, ElementPredicate predicate) {
    if (!snapshotSelection(d, &s->selection, predicate)) return 0;
    s->copies = nullptr;
    s->charts = nullptr;
    // With undo off the positions alone are enough for the operation, so this succeeds with
    // `copies` null.
    if (!d->undoEnabled) return 1;
    RecordList* copies = newRecordList();
    bool failed = !copies;
    for (int32_t i = 0; !failed && i < s->selection.count; ++i) {
        const int32_t position = s->selection.positions[i];
        // byteSize grows into the size of everything the sharing records hold together. Two
        // elements of 100 and 60 bytes give 8 + 160 = 168.
        s->selection.byteSize += getRecordSize(d->elements, position);
        failed = !transferElement(d, d->elements, copies, position, 0, -1);
    }
    if (failed) {
        freeElementList(copies);
        showMessage(ids::graph::outOfMemory, 1);
        freeMem(s->selection.positions);
        s->selection.positions = nullptr;
        s->selection.count = 0;
        abandonUndo(d, 0);
        return 0;
    }
    s->copies = copies;
    return 1;
}

// The record gets a copy of the block but the same positions array, so an unshared block hands
// that array over. A shared record joins the selection reference already in the block, while an
// unshared one takes a new reference.
void* recordUndo(GraphDocument* d, void* block, int32_t size, GraphUndoHandler handler, int16_t shared, StringId text) {
    auto* s = static_cast<ElementSelection*>(block);
    // No record will keep the positions, so they are freed and the block is left empty. Null is
    // thus also the normal result with undo off, not just a failure.
    if (!d->undoEnabled) {
        freeMem(s->positions);
        s->positions = nullptr;
        s->count = 0;
        return nullptr;
    }
    auto* copy = static_cast<ElementSelection*>(allocMem(size));
    if (copy) {
        std::memcpy(copy, block, static_cast<size_t>(size));
        bool refOk = true;
        if (shared) {
            addSelectionRef(d, copy->selectionRef);
        } else {
            copy->selectionRef = newSelectionRef(d);
            refOk = copy->selectionRef != -1;
        }
        if (refOk && pushUndoRecord(d, copy, handler, shared, text)) {
            // The shared part is counted once, by the unshared record. With size 40 and byteSize
            // 168, the first record adds 208 and a second that shares its reference adds 40.
            addUndoSize(d, size + (shared ? 0 : copy->byteSize));
            return copy;
        }
        // A shared record takes back just the user it added, because the positions belong to the
        // records made before it. An unshared one gives up positions and reference together.
        if (refOk && shared) {
            dropSelectionRef(d, copy->selectionRef);
        } else if (!shared) {
            freeMem(copy->positions);
            s->positions = nullptr;
            s->count = 0;
            if (refOk) freeSelectionRef(d, copy->selectionRef);
        }
        freeMem(copy);
    } else if (!shared) {
        // The positions were the record's to keep: they go with it.
        freeMem(s->positions);
        s->positions = nullptr;
        s->count = 0;
    }
    abandonUndo(d, 0);
    return nullptr;
}

void* recordUndoWithCopies(GraphDocument* d, ElementSelectionCopies* s, int32_t size, GraphUndoHandler handler,
                           int16_t shared, StringId text) {
    RecordList* copies = s->copies;
    void* recorded = recordUndo(d, s, size, handler, shared, text);
    // Copies are freed just when this call was to become their owner. Shared ones belong to an
    // earlier record, and with undo off snapshotSelectionCopies made none.
    if (!recorded && d->undoEnabled && !shared) {
        freeElementList(copies);
        s->copies = nullptr;
    }
    return recorded;
}

// Gives up one user of the selection reference. The last one frees the positions, the slot and the
// shared byte count, and returns 1 so that the caller frees what else was shared. A reference
// outside the table counts as unused. The block itself stays with the caller.
int16_t releaseSelectionRecord(GraphDocument* d, ElementSelection* s) {
    dropSelectionRef(d, s->selectionRef);
    if (isSelectionRefUsed(d, s->selectionRef)) return 0;
    freeMem(s->positions);
    s->positions = nullptr;
    s->count = 0;
    freeSelectionRef(d, s->selectionRef);
    releaseUndoSize(d, s->byteSize);
    return 1;
}

int16_t releaseSelectionCopies(GraphDocument* d, ElementSelectionCopies* s, int32_t size) {
    const int16_t last = releaseSelectionRecord(d, &s->selection);
    // Copies and charts are shared like the positions, so they go with the last record.
    if (last) {
        freeElementList(s->copies);
        if (s->charts) {
            freeArray(s->charts);
            freeMem(s->charts);
        }
    }
    // Each record added its own block size, so each subtracts it, last or not. Two records of 40
    // bytes sharing 168 thus give back 40, then 40 + 168.
    releaseUndoSize(d, size);
    freeMem(s);
    return last;
}

// Writes saved record bytes back over the elements at the given positions, pairing copy i + 1 with
// positions[i]. Pairs with a missing side are skipped. When a resize fails, 0 is returned and the
// elements already handled keep their restored bytes.
int16_t restoreElements(GraphDocument* d, RecordList* copies, const int32_t* positions, int32_t count) {
    Rect area{};
    bool any = false;
    for (int32_t i = 0; i < count; ++i) {
        auto* saved = static_cast<GraphElement*>(getRecord(copies, i + 1));
        void* current = getRecord(d->elements, positions[i]);
        if (!saved || !current) continue;
        // Both states are measured before the overwrite, so the repaint covers where the element
        // was as well as where it goes.
        for (const GraphElement* e :
             {static_cast<const GraphElement*>(saved), static_cast<const GraphElement*>(current)}) {
            if (any) {
                extendRect(&area, boundsOf(e));
            } else {
                area = boundsOf(e);
                any = true;
            }
        }
        const int32_t size = recordDataSize(saved);
        // Resizing may move the record; `current` is updated through its address, and earlier
        // pointers to the element must not be used afterwards.
        if (size != recordDataSize(current) && !resizeRecord(d->elements, &current, size)) {
            showMessage(ids::graph::outOfMemory, 1);
            return 0;
        }
        std::memcpy(current, saved, static_cast<size_t>(size));
    }
    if (any) invalidateDocumentRect(d, area);
    return 1;
}

// Stores just the position, as undoing a creation needs no old state. Nothing is returned: without
// memory the element stays and the undo list is given up.
void recordElementCreated(GraphDocument* d, int32_t position) {
    if (!d->undoEnabled) return;
    auto* s = static_cast<ElementSnapshot*>(allocMem(kSnapshotSize));
    if (!s) {
        abandonUndo(d, 0);
        return;
    }
    s->position = position;
    if (!pushUndoRecord(d, s, undoElementCreation, 0, ids::grapheditor::undoCreateElement)) {
        freeMem(s);
        abandonUndo(d, 0);
        return;
    }
    addUndoSize(d, kSnapshotSize);
}

// Must run before the element is changed, since it saves the present state. With undo off it
// returns 1, so a caller can go on; 0 means that the state was not recorded.
int16_t recordElementChange(GraphDocument* d, GraphElement* e) {
    if (!d->undoEnabled) return 1;
    auto* s = static_cast<ElementSnapshot*>(allocMem(kSnapshotSize));
    if (!s) {
        abandonUndo(d, 0);
        return 0;
    }
    s->position = findRecordIndex(d->elements, e);
    if (s->position < 0) {
        freeMem(s);
        abandonUndo(d, 0);
        return 0;
    }
    if (!copyIntoSnapshot(d, e, s)) {
        freeMem(s);
        abandonUndo(d, 0);
        return 0;
    }
    if (!pushUndoRecord(d, s, restoreElementState, 0, ids::grapheditor::undoChangeElement)) {
        // The copy already owns duplicated data here, so freeMem on the snapshot alone would leak
        // it.
        freeSnapshot(s);
        abandonUndo(d, 0);
        return 0;
    }
    // restoreElementState subtracts this same sum on release. An element of 120 bytes with 200
    // bytes of owned data counts 320 plus the snapshot.
    addUndoSize(d, s->ownedSize + s->recordSize + kSnapshotSize);
    return 1;
}

// Removes the element at the saved position. On undo it first saves the element in a new snapshot
// and pushes reinsertElement, which can bring it back; on redo it pushes nothing.
int16_t undoElementCreation(QplWindow* view, void* data, int16_t type) {
    GraphDocument* d = documentOfView(view);
    auto* s = static_cast<ElementSnapshot*>(data);
    if (type == -1) {
        if (d) releaseUndoSize(d, kSnapshotSize);
        freeSnapshot(s);
        return 1;
    }
    if (!d) return 0;
    auto* e = static_cast<GraphElement*>(getRecord(d->elements, s->position));
    auto* n = static_cast<ElementSnapshot*>(allocMem(kSnapshotSize));
    if (!e || !n) {
        freeMem(n);
        abandonUndo(d, 0);
        return 0;
    }
    n->position = s->position;
    // The duplicate is made while the element still exists, because removing it also ends its
    // owned data. A failure up to here leaves the document as it was.
    if (!copyIntoSnapshot(d, e, n)) {
        freeMem(n);
        abandonUndo(d, 0);
        return 0;
    }
    // The bounds must be read before the removal, after which `e` is no longer valid.
    const Rect former = boundsOf(e);
    removeDocumentElement(d, e);
    invalidateDocumentRect(d, former);
    if (type != 1) {
        freeSnapshot(n);
        return 1;
    }
    if (!pushUndoRecord(d, n, reinsertElement, 1, ids::grapheditor::undoCreateElement)) {
        freeSnapshot(n);
        abandonUndo(d, 0);
        return 0;
    }
    addUndoSize(d, n->ownedSize + n->recordSize + kSnapshotSize);
    return 1;
}

// Puts the saved element back at its old position. The record keeps its own copy and the element
// gets duplicated owned data, so the same record can be applied again later.
int16_t reinsertElement(QplWindow* view, void* data, int16_t type) {
    GraphDocument* d = documentOfView(view);
    auto* s = static_cast<ElementSnapshot*>(data);
    if (type == -1) {
        if (d) releaseUndoSize(d, s->ownedSize + s->recordSize + kSnapshotSize);
        freeSnapshot(s);
        return 1;
    }
    if (!d || !s->copy) return 0;
    // insertRecord takes a 0-based index while snapshots hold 1-based positions: position 3
    // becomes index 2, and the element is record 3 again.
    void* inserted = insertRecord(d->elements, s->recordSize, s->position - 1);
    if (!inserted) {
        abandonUndo(d, 0);
        return 0;
    }
    std::memcpy(inserted, s->copy, static_cast<size_t>(s->recordSize));
    auto* e = static_cast<GraphElement*>(inserted);
    if (hasOwnedData(e) && !copyElementOwnedData(d, e, 2)) {
        // The new record still shares the saved copy's owned data: it goes
        // again (without its class), so that the document and the record
        // that the cleared list releases never hold the same block.
        markRecordDeleted(d->elements, e);
        compactRecordList(d->elements);
        abandonUndo(d, 0);
        return 0;
    }
    invalidateDocumentRect(d, boundsOf(e));
    if (type != 1) return 1;
    auto* n = static_cast<ElementSnapshot*>(allocMem(kSnapshotSize));
    if (!n) {
        abandonUndo(d, 0);
        return 0;
    }
    // The opposite step needs just the position; undoElementCreation takes a fresh copy when it
    // runs.
    n->position = s->position;
    if (!pushUndoRecord(d, n, undoElementCreation, 1, ids::grapheditor::undoCreateElement)) {
        freeMem(n);
        abandonUndo(d, 0);
        return 0;
    }
    addUndoSize(d, kSnapshotSize);
    return 1;
}

// Exchanges the element's present state with the saved one. The present bytes and owned data move
// into a new snapshot, and the element receives the saved bytes with duplicates of the saved data,
// so `s` stays complete for another run.
int16_t restoreElementState(QplWindow* view, void* data, int16_t type) {
    GraphDocument* d = documentOfView(view);
    auto* s = static_cast<ElementSnapshot*>(data);
    if (type == -1) {
        if (d) releaseUndoSize(d, s->ownedSize + s->recordSize + kSnapshotSize);
        freeSnapshot(s);
        return 1;
    }
    if (!d || !s->copy) return 0;
    void* current = getRecord(d->elements, s->position);
    auto* n = static_cast<ElementSnapshot*>(allocMem(kSnapshotSize));
    if (!current || !n) {
        freeMem(n);
        abandonUndo(d, 0);
        return 0;
    }
    auto* e = static_cast<GraphElement*>(current);
    Rect area = boundsOf(e);
    n->position = s->position;
    n->recordSize = recordDataSize(e);
    // A plain byte copy is enough, unlike in copyIntoSnapshot, because the owned data changes
    // hands instead of being duplicated.
    n->copy = copyRecordBytes(e, n->recordSize);
    if (!n->copy) {
        freeMem(n);
        abandonUndo(d, 0);
        return 0;
    }
    const bool owned = hasOwnedData(e);
    // The element's present owned data moves into the new snapshot with its
    // bytes: the snapshot is their only holder from now on.
    if (owned) {
        n->ownedSize = askOwnedSize(d, e);
        n->copyOwnsData = 1;
    }
    if (s->recordSize != n->recordSize && !resizeRecord(d->elements, &current, s->recordSize)) {
        // The element was not overwritten and still owns its data, so the snapshot must let go of
        // it before it is freed.
        n->copyOwnsData = 0;
        freeSnapshot(n);
        abandonUndo(d, 0);
        return 0;
    }
    std::memcpy(current, s->copy, static_cast<size_t>(s->recordSize));
    // The resize may have moved the record, so `e` is taken again from `current`.
    e = static_cast<GraphElement*>(current);
    if (owned && !copyElementOwnedData(d, e, 0)) {
        // The element would share the saved copy's data: it takes its
        // previous state back, so that nothing is shared or lost.
        void* back = current;
        if (n->recordSize == s->recordSize || resizeRecord(d->elements, &back, n->recordSize))
            std::memcpy(back, n->copy, static_cast<size_t>(n->recordSize));
        else
            markRecordDeleted(d->elements, back);
        // The data has gone back to the element with its bytes, so freeing the snapshot must not
        // destroy it.
        n->copyOwnsData = 0;
        freeSnapshot(n);
        abandonUndo(d, 0);
        return 0;
    }
    sendElementMessage(e->type, d, elementmsg::memberTextChanged, e, 0);
    extendRect(&area, boundsOf(e));
    invalidateDocumentRect(d, area);
    // On redo nothing is pushed, and freeing the snapshot also frees the replaced state's owned
    // data, which has no other holder.
    if (type != 1) {
        freeSnapshot(n);
        return 1;
    }
    if (!pushUndoRecord(d, n, restoreElementState, 1, ids::grapheditor::undoChangeElement)) {
        freeSnapshot(n);
        abandonUndo(d, 0);
        return 0;
    }
    addUndoSize(d, n->ownedSize + n->recordSize + kSnapshotSize);
    return 1;
}

// Kind 0 records go to their handler, whose result is returned. Other kinds are sent as messages
// to the element's class and give 1, even when no element is found at the position.
int16_t runUndoRecord(GraphDocument* d, UndoEntry* entry, int16_t mode, GraphElement* active) {
    auto* r = static_cast<UndoRecord*>(entry->record);
    if (!r) return 0;
    int16_t result = 1;
    if (r->kind == 0) {
        // A handler may change or remove elements, the active one among them, so editing ends
        // before it runs. A mere release leaves the editing alone.
        if (mode != -1 && active) sendElementMessage(active->type, d, elementmsg::editingEnds, active, 0);
        result = r->handler ? r->handler(d->viewWindow, r->data, mode) : 0;
    } else if (mode == -1) {
        if (r->kind == 1) {
            // The element may be gone by the time of release, so the message goes to the text
            // class with a null element and carries the value and text id.
            intptr_t pair[2] = {r->value, static_cast<intptr_t>(entry->textId)};
            sendElementMessage(elementtype::text, d, elementmsg::releaseOwnUndo, nullptr,
                               reinterpret_cast<intptr_t>(pair));
        }
    } else {
        auto* e = static_cast<GraphElement*>(getRecord(d->elements, r->position));
        // An element undoing its own step keeps its editing; just a different active element has
        // to end it.
        if (active && active != e) sendElementMessage(active->type, d, elementmsg::editingEnds, active, 0);
        if (e) {
            intptr_t pair[2] = {r->value, static_cast<intptr_t>(entry->textId)};
            sendElementMessage(e->type, d, mode == 1 ? elementmsg::undoOwn : elementmsg::redoOwn, e,
                               reinterpret_cast<intptr_t>(pair));
        }
    }
    // Applying a record leaves it in place; the release is its last use. The handler has had its
    // data block by then, so just the record remains to be freed.
    if (mode == -1) freeMem(r);
    return result;
}
