// Undo records of graph documents: the records on the frame window's undo
// list, the shared snapshots of element sets with their selection
// references, the single-element records of created and changed elements,
// and the accounting of the undo memory.
#pragma once
#include <cstdint>

#include "framework/base/rect.h"
#include "framework/base/stringid.h"

struct GraphDocument;
struct GraphElement;
struct QplWindow;
struct RecordList;
struct DynArray;
struct UndoEntry;

// An undo handler: (view window of the document, data, type 1 undo / 2 redo
// / -1 release) -> nonzero on success; 0 makes the window drop its list.
using GraphUndoHandler = int16_t (*)(QplWindow* view, void* data, int16_t type);

// One undo step, owned by the frame's undo list entry and freed after its
// release. Kind 0: `data` is the handler's block, owned by the record and
// freed by its handler on release. Kind 1: `value` belongs to the element's
// class and `position` names the element.
struct UndoRecord {
    int16_t kind;
    void* data;
    GraphUndoHandler handler;
    intptr_t value;
    int32_t position;
};

// A slot of the selection reference table.
struct SelectionRef {
    int16_t users;
    int16_t inUse;
};

// The data of most element operations: positions (ascending, 1-based) of
// the elements concerned. The positions array is shared by the records that
// share `selectionRef` and freed by the last of them.
struct ElementSelection {
    int32_t count;
    int32_t* positions;
    int32_t byteSize;
    int32_t selectionRef; // -1 while none is taken
};

// The form with copies: copy i + 1 of `copies` belongs to positions[i].
struct ElementSelectionCopies {
    ElementSelection selection;
    RecordList* copies;
    DynArray* charts; // charts taken out with the elements, or null
};

// The data of single-element records.
struct ElementSnapshot {
    int32_t position;
    int32_t ownedSize;
    int32_t recordSize;
    void* copy;           // byte copy of the element record, or null
    int16_t copyOwnsData; // 1: the copy holds owned data of its own
};

// What the model asks of the graph window while it applies undo steps.
struct GraphModelOps {
    // Repaints the view over a changed document rectangle. Empty (or no
    // table): nothing is repainted.
    void (*invalidateDocRect)(GraphDocument* document, const Rect& rect);
};
void setGraphModelOps(const GraphModelOps* ops);
void invalidateDocumentRect(GraphDocument* document, const Rect& rect);

// Undo list.
int16_t pushUndoRecord(GraphDocument* document, void* data, GraphUndoHandler handler, int16_t shared, StringId text);
int16_t pushElementUndo(GraphDocument* document, GraphElement* element, intptr_t value, int16_t kind, int16_t shared,
                        StringId text);
// The data (kind 0) or value (other kinds) of the next undo's record when
// it is of `kind`; else 0.
intptr_t peekUndoRecord(GraphDocument* document, int16_t kind);
void addUndoSize(GraphDocument* document, int32_t bytes);
void releaseUndoSize(GraphDocument* document, int32_t bytes);
// Shows that undo could not be recorded; unless `keep`, clears the list.
void abandonUndo(GraphDocument* document, int16_t keep);

// Selection references.
int32_t newSelectionRef(GraphDocument* document);
void addSelectionRef(GraphDocument* document, int32_t ref);
void dropSelectionRef(GraphDocument* document, int32_t ref);
int16_t isSelectionRefUsed(GraphDocument* document, int32_t ref);
void freeSelectionRef(GraphDocument* document, int32_t ref);

// Snapshots and records. A predicate chooses the elements; without one the
// selected (or member of a selected group), unlocked elements are taken.
using ElementPredicate = int16_t (*)(GraphDocument* document, GraphElement* element);
int32_t* listSelectedIndexes(GraphDocument* document, int32_t* count, ElementPredicate predicate);
int16_t snapshotSelection(GraphDocument* document, ElementSelection* selection, ElementPredicate predicate);
int16_t snapshotSelectionCopies(GraphDocument* document, ElementSelectionCopies* selection, ElementPredicate predicate);
// Records a copy of the block (whose first fields are an ElementSelection)
// and returns it, or null; an unshared selection's positions belong to the
// record from then on and are freed (and cleared in the block) when it fails.
void* recordUndo(GraphDocument* document, void* block, int32_t size, GraphUndoHandler handler, int16_t shared,
                 StringId text);
void* recordUndoWithCopies(GraphDocument* document, ElementSelectionCopies* selection, int32_t size,
                           GraphUndoHandler handler, int16_t shared, StringId text);
int16_t releaseSelectionRecord(GraphDocument* document, ElementSelection* selection);
// Releases and frees the record (a block of `size` bytes).
int16_t releaseSelectionCopies(GraphDocument* document, ElementSelectionCopies* selection, int32_t size);
int16_t restoreElements(GraphDocument* document, RecordList* copies, const int32_t* positions, int32_t count);
void recordElementCreated(GraphDocument* document, int32_t position);
int16_t recordElementChange(GraphDocument* document, GraphElement* element);

// The handlers of this module.
int16_t undoElementCreation(QplWindow* view, void* data, int16_t type);
int16_t reinsertElement(QplWindow* view, void* data, int16_t type);
int16_t restoreElementState(QplWindow* view, void* data, int16_t type);

// Applies (mode 1 undo, 2 redo) or releases (-1) the record of an undo list
// entry; `active`, the element in in-place editing, first ends its editing.
int16_t runUndoRecord(GraphDocument* document, UndoEntry* entry, int16_t mode, GraphElement* active);
