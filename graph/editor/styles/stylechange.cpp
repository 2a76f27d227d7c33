// The style change of the selection and its undo step.
#include "graph/editor/styles/stylechange.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "framework/base/alert.h"
#include "framework/base/dynarray.h"
#include "framework/base/memory.h"
#include "graph/editor/graphwindow.h"
#include "graph/editor/viewgeometry.h"
#include "graph/model/elementdispatch.h"
#include "graph/model/elementlist.h"
#include "graph/model/graphdocument.h"
#include "graph/model/recordlist.h"
#include "graphics/geometry.h"
#include "resources/stringids.h"

namespace {

// The undo block: the elements, the kind, the new values and the old values
// of each element in the order of the selection (shared by both records).
struct StyleChangeRecord {
    ElementSelection selection;
    // Kept as a pointer for as long as the undo step exists, so a kind must have static storage,
    // as the constants of the commands do.
    const StyleChangeKind* kind;
    unsigned char values[kStyleValuesSize];
    int16_t option;
    // One item of savedSize bytes per selected position; item i belongs to positions[i].
    DynArray* old;
};
constexpr int32_t kRecordSize = static_cast<int32_t>(sizeof(StyleChangeRecord));

// The part of the undo size that lies outside the record: ten elements of 36 bytes count 360. It
// has to be asked for before freeSaved, since it is 0 afterwards.
int32_t savedBytes(const StyleChangeRecord& r) { return r.old ? r.old->count * r.kind->savedSize : 0; }

void freeSaved(StyleChangeRecord* r) {
    if (!r->old) return;
    freeArray(r->old);
    freeMem(r->old);
    // The null marks the values as gone: it makes a second call harmless and stops the saving loop
    // in applyStyleChange.
    r->old = nullptr;
}

// The area is taken before and after the change and joined, so that an element that shrinks or
// moves is also repainted where it was. Group bounds are updated between the two, once all members
// have their new values.
void giveValues(GraphDocument* d, StyleChangeRecord* r, bool restore) {
    const ElementSelection& s = r->selection;
    Rect area{};
    unionBoundsAt(d->elements, s.positions, s.count, &area, 1, 1);
    for (int32_t i = 0; i < s.count; ++i) {
        auto* e = static_cast<GraphElement*>(getRecord(d->elements, s.positions[i]));
        // Skipping keeps i in step with the saved items.
        if (!e) continue;
        r->kind->give(d, e, r->values, restore ? getArrayItem(r->old, i) : nullptr, r->option);
    }
    updateGroupBoundsAt(d, s.positions, s.count);
    Rect after{};
    unionBoundsAt(d->elements, s.positions, s.count, &after, 1, 1);
    extendRect(&area, after);
    d->modified = 1;
    invalidateDocRect(d, area);
}

} // namespace

int16_t runStyleChange(QplWindow* view, void* data, int16_t type, bool restore) {
    GraphDocument* d = graphDocumentOf(view);
    auto* r = static_cast<StyleChangeRecord*>(data);
    // The record is being dropped, not carried out, so the elements stay untouched and only memory
    // and undo size are given back.
    if (type == -1) {
        if (d) {
            // The saved values go with the last record of the pair.
            if (releaseSelectionRecord(d, &r->selection) && r->old) {
                releaseUndoSize(d, savedBytes(*r));
                freeSaved(r);
            }
            releaseUndoSize(d, kRecordSize);
        }
        freeMem(r);
        return 1;
    }
    if (!d) return 0;
    giveValues(d, r, restore);
    // Records the opposite handler with the same block, which lets undo and redo alternate without
    // saving the old values again.
    if (type == 1)
        recordUndo(d, r, kRecordSize, restore ? r->kind->applyNew : r->kind->restoreOld, 1, r->kind->menuText);
    return 1;
}

int16_t applyStyleChange(GraphDocument* d, const StyleChangeKind& kind, const void* values, int32_t size,
                         int16_t option) {
    if (size > kStyleValuesSize || !confirmChartPartChange(d)) return 0;
    StyleChangeRecord r{};
    r.selection.selectionRef = -1;
    if (!snapshotSelection(d, &r.selection, kind.takes)) return 0;
    r.kind = &kind;
    std::memcpy(r.values, values, static_cast<size_t>(size));
    r.option = option;
    r.old = static_cast<DynArray*>(allocMem(sizeof(DynArray)));
    if (r.old) initArray(r.old, kind.savedSize);
    std::vector<unsigned char> saved(static_cast<size_t>(kind.savedSize));
    for (int32_t i = 0; r.old && i < r.selection.count; ++i) {
        // The buffer is reused, so without clearing it an element lacking a property would save
        // the previous element's bytes.
        std::fill(saved.begin(), saved.end(), 0);
        if (auto* e = static_cast<GraphElement*>(getRecord(d->elements, r.selection.positions[i])))
            kind.save(e, values, saved.data());
        // A failed append frees everything saved so far; r.old becomes null, which ends the loop
        // and leads to the message below.
        if (!appendArrayItem(r.old, saved.data())) freeSaved(&r);
    }
    // The old values are all collected before the first element is changed, so giving up here
    // leaves the document as it was.
    if (!r.old) {
        showMessage(ids::graph::outOfMemory, 1);
        releaseSelectionRecord(d, &r.selection);
        return 0;
    }
    giveValues(d, &r, false);
    if (recordUndo(d, &r, kRecordSize, kind.restoreOld, 0, kind.menuText))
        addUndoSize(d, savedBytes(r));
    else {
        // Nothing took the block (undo is off, or no memory for it): the
        // saved values go, and the positions unless recordUndo freed them.
        freeSaved(&r);
        freeMem(r.selection.positions);
    }
    return 1;
}
