// Setting and clearing the hidden, not-printed and locked flags.
#include "graph/editor/selectionflags.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "framework/base/alert.h"
#include "framework/base/memory.h"
#include "framework/windows/menus.h"
#include "framework/windows/undolist.h"
#include "graph/editor/elementnames.h"
#include "graph/editor/graphwindow.h"
#include "graph/editor/viewgeometry.h"
#include "graph/model/elementdispatch.h"
#include "graph/model/elementlist.h"
#include "graph/model/graphdocument.h"
#include "graph/model/graphundo.h"
#include "graph/model/recordlist.h"
#include "resources/stringids.h"

namespace {

// Changes the hidden, not-printed and locked bits of the selected elements, and the names of
// directly selected ones, as one undoable step. setSelectionAttributes fills a record on the stack
// and applyFlagsRecord carries it out, saving the old flags and names in an inverse record served
// by restoreSelectionFlags. Running that inverse records the change again under
// applySelectionFlags, so the two handlers keep passing the step to each other. Records name
// elements by list position, and a handler called with type -1 frees its record instead of running
// it.
constexpr uint8_t kKeptFlags = elementflag::storedMask; // hidden, not printed, locked
constexpr size_t kNameRoom = 256;

// The names an apply replaced: position and former name of each renamed element.
using FormerNames = std::vector<std::pair<int32_t, std::string>>;

// Handed to recordUndo by address and size and released with freeMem, with no destructor run. That
// is why it holds raw pointers and a fixed buffer; a string or vector held by value would not
// survive this.
struct FlagsRecord {
    ElementSelection selection;
    int16_t hidden, notPrinted, locked;
    int16_t mask;
    // Runs parallel to selection.positions: saved[i] belongs to positions[i], and is 0 where no
    // element was found.
    uint8_t* saved; // the flags before the change (restore records only)
    int16_t rename; // 1: the directly selected, unlocked elements get `name`
    char name[kNameRoom];
    FormerNames* former; // the names before the change (restore records only)
    int32_t renamed;     // how many the last apply renamed
};
// recordUndo is given this size and releaseFlagsRecord hands the same amount back through
// releaseUndoSize, so the two must stay equal.
constexpr int32_t kFlagsRecordSize = static_cast<int32_t>(sizeof(FlagsRecord));

// Tests for a missing or deleted record only, not for selection bits. Callers have to skip a null
// result.
GraphElement* flaggedElementAt(GraphDocument* d, int32_t position) {
    auto* e = static_cast<GraphElement*>(getRecord(d->elements, position));
    return e && !isRecordDeleted(e) ? e : nullptr;
}

// Members of selected containers pass too, so flag changes reach them; renameElements tests the
// direct bit again and leaves them out.
int16_t isFlagged(GraphDocument*, GraphElement* e) {
    return (e->flags & (elementflag::selected | elementflag::memberSelected)) != 0 ? 1 : 0;
}

void applyRequest(GraphElement* e, int16_t mask, uint8_t flag, int16_t request) {
    if (!(mask & flag)) return;
    if (request == 1) e->flags |= flag;
    if (request == 0) e->flags &= static_cast<uint8_t>(~flag);
}

void invalidateFlaggedSelection(GraphDocument* d, const ElementSelection& s) {
    Rect area{};
    if (unionBoundsAt(d->elements, s.positions, s.count, &area, 1, 1) > 0) invalidateDocRect(d, area);
}

// Names the directly selected, unlocked elements of the record; the names
// they had before.
FormerNames* renameElements(GraphDocument* d, FlagsRecord* r) {
    auto* former = new FormerNames;
    r->renamed = 0;
    for (int32_t i = 0; i < r->selection.count; ++i) {
        const int32_t position = r->selection.positions[i];
        GraphElement* e = flaggedElementAt(d, position);
        // The lock is read after applyFlagsRecord has changed the flags: an element unlocked by
        // this same step can be renamed, one locked by it can't.
        if (!e || !(e->flags & elementflag::selected) || (e->flags & elementflag::locked)) continue;
        std::string before = readElementName(e);
        // Skipping equal names keeps them out of both the count and the list to put back.
        if (before == r->name) continue;
        if (!setElementProperty(d, e, propertycode::name, r->name)) continue;
        former->emplace_back(position, std::move(before));
        ++r->renamed;
    }
    return former;
}

int16_t applyFlagsRecord(GraphDocument* d, FlagsRecord* r, int16_t type) {
    const int32_t n = r->selection.count;
    // At least one byte is asked for, so that null means failure even for an empty selection. No
    // element has been touched yet, so giving up here needs no rollback.
    auto* saved = static_cast<uint8_t*>(allocMem(n > 0 ? n : 1));
    if (!saved) {
        abandonUndo(d, 0);
        showMessage(ids::graph::outOfMemory, 1);
        return 0;
    }
    for (int32_t i = 0; i < n; ++i) {
        GraphElement* e = flaggedElementAt(d, r->selection.positions[i]);
        saved[i] = e ? e->flags & kKeptFlags : 0;
        if (!e) continue;
        applyRequest(e, r->mask, elementflag::hidden, r->hidden);
        applyRequest(e, r->mask, elementflag::notPrinted, r->notPrinted);
        applyRequest(e, r->mask, elementflag::locked, r->locked);
    }
    FormerNames* former = r->rename ? renameElements(d, r) : nullptr;
    invalidateFlaggedSelection(d, r->selection);
    d->modified = 1;
    if (type == 0 || type == 1) {
        // The copy keeps the requests, mask and new name, which lets the restore step record the
        // same change again for redo.
        FlagsRecord inverse = *r;
        inverse.saved = saved;
        inverse.former = former;
        const bool recorded =
            recordUndo(d, &inverse, kFlagsRecordSize, restoreSelectionFlags, type, ids::grapheditor::undoAttributes);
        // The recorded step now owns both snapshots; clearing the locals keeps the frees below
        // away from them.
        if (recorded) {
            saved = nullptr;
            former = nullptr;
        }
        // A failed record may have freed the positions of a new step.
        if (type == 0) r->selection.positions = recorded ? nullptr : inverse.selection.positions;
    }
    freeMem(saved);
    delete former;
    return 1;
}

int16_t restoreFlagsRecord(GraphDocument* d, FlagsRecord* r, int16_t type) {
    // Names go back before flags: the listed elements were unlocked when renamed, and an old lock
    // bit returns only in the loop below.
    if (r->former)
        for (const auto& [position, name] : *r->former)
            if (GraphElement* e = flaggedElementAt(d, position))
                setElementProperty(d, e, propertycode::name, name.c_str());
    // Only the three kept bits are replaced, so the present selection survives: flags 0x19 with
    // saved 0x08 become 0x09, hidden cleared while locked and selected stay.
    for (int32_t i = 0; i < r->selection.count && r->saved; ++i)
        if (GraphElement* e = flaggedElementAt(d, r->selection.positions[i]))
            e->flags = static_cast<uint8_t>((e->flags & ~kKeptFlags) | r->saved[i]);
    invalidateFlaggedSelection(d, r->selection);
    d->modified = 1;
    if (type == 0 || type == 1) {
        FlagsRecord inverse = *r;
        // The redo step takes fresh snapshots when it runs; the present ones stay with r, which
        // frees them on release.
        inverse.saved = nullptr;
        inverse.former = nullptr;
        recordUndo(d, &inverse, kFlagsRecordSize, applySelectionFlags, type, ids::grapheditor::undoAttributes);
    }
    return 1;
}

// Serves both handlers, and frees the record's own memory even without a document. It frees r
// itself, so it must never be given the stack record of setSelectionAttributes.
int16_t releaseFlagsRecord(GraphDocument* d, FlagsRecord* r) {
    if (d) {
        releaseSelectionRecord(d, &r->selection);
        releaseUndoSize(d, kFlagsRecordSize);
    }
    freeMem(r->saved);
    delete r->former;
    freeMem(r);
    return 1;
}

} // namespace

int16_t applySelectionFlags(QplWindow* view, void* data, int16_t type) {
    GraphDocument* d = graphDocumentOf(view);
    auto* r = static_cast<FlagsRecord*>(data);
    if (type == -1) return releaseFlagsRecord(d, r);
    return d ? applyFlagsRecord(d, r, type) : 0;
}

int16_t restoreSelectionFlags(QplWindow* view, void* data, int16_t type) {
    GraphDocument* d = graphDocumentOf(view);
    auto* r = static_cast<FlagsRecord*>(data);
    if (type == -1) return releaseFlagsRecord(d, r);
    return d ? restoreFlagsRecord(d, r, type) : 0;
}

int16_t setSelectionFlags(GraphDocument* d, int16_t hidden, int16_t notPrinted, int16_t locked, int16_t mask) {
    return setSelectionAttributes(d, hidden, notPrinted, locked, mask, nullptr, nullptr);
}

int16_t setSelectionAttributes(GraphDocument* d, int16_t hidden, int16_t notPrinted, int16_t locked, int16_t mask,
                               const char* name, int32_t* renamed) {
    if (renamed) *renamed = 0;
    if (!d) return 0;
    FlagsRecord r{};
    r.selection.selectionRef = -1;
    r.hidden = hidden;
    r.notPrinted = notPrinted;
    r.locked = locked;
    r.mask = mask;
    if (name) {
        r.rename = 1;
        // r starts zeroed and at most 255 bytes are copied, so the last byte stays 0 and the name
        // is terminated however long the input is.
        std::strncpy(r.name, name, sizeof r.name - 1);
    }
    if (!snapshotSelection(d, &r.selection, isFlagged)) return 0;
    const int16_t done = applyFlagsRecord(d, &r, 0);
    if (renamed) *renamed = r.renamed;
    freeMem(r.selection.positions); // still ours when nothing was recorded
    if (d->frameWindow) updateUndoMenus(d->frameWindow);
    return done;
}
