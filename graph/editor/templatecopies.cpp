// Replacing the selected elements by copies of the clipboard's elements
// fitted into their boxes, or into tiles over them, as one undo step.
#include <algorithm>
#include <cmath>
#include <new>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "framework/base/alert.h"
#include "framework/base/dynarray.h"
#include "framework/base/memory.h"
#include "framework/windows/pointers.h"
#include "graph/editor/arrange.h"
#include "graph/editor/graphclipboard.h"
#include "graph/editor/graphwindow.h"
#include "graph/editor/internalclipboard.h"
#include "graph/editor/selection.h"
#include "graph/editor/templatereplace.h"
#include "graph/editor/viewgeometry.h"
#include "graph/model/elementdispatch.h"
#include "graph/model/elementlist.h"
#include "graph/model/elements/groupelement.h"
#include "graph/model/file/graphclipboard.h"
#include "graph/model/graphdocument.h"
#include "graph/model/graphundo.h"
#include "graph/model/recordlist.h"
#include "resources/stringids.h"

namespace {

// The undo data: the replaced elements' positions, the template, copies of
// the replaced elements (copy i + 1 belongs to positions[i]), the positions
// of the inserted copies, how many replaced elements were selected
// directly, and the fit.
struct TemplateReplaceRecord {
    // The record is handed to recordUndo as a flat block of kRecordSize bytes, so the list
    // pointers and the position array in it are shared with it, not duplicated.
    ElementSelection selection;
    RecordList* templateList;
    RecordList* saved;
    DynArray inserted; // int32 positions
    int32_t directCount;
    TemplateReplaceParams params;
};
constexpr int32_t kRecordSize = static_cast<int32_t>(sizeof(TemplateReplaceRecord));

// Copies entering the scratch list: relinked, the selection counted.
constexpr int16_t kTemplateFlags = transferflag::relink | 0x04 | 0x08;
// Fitted copies moved into the document at a position.
constexpr int16_t kMoveInFlags = transferflag::move | transferflag::relink | 0x04;
// Group numbers handed out to pending copies before the document relinks
// them; past this the pending ones are relinked first.
constexpr int32_t kPendingGroupLimit = 30000;

// The replacement records the undo handler and the restoring records the redo handler, so both
// names are needed before either function.
int16_t undoTemplateReplace(QplWindow* view, void* data, int16_t type);
int16_t redoTemplateReplace(QplWindow* view, void* data, int16_t type);

// Tested mostly on the saved copies, whose flags still show the selection as it was before
// deselectAll cleared it in the document.
bool isDirect(const GraphElement& e) { return (e.flags & elementflag::selected) && !(e.flags & elementflag::locked); }

// The recorded positions hold only until the list is compacted. Up to then a removed element keeps
// its slot and is reported here as null, so loops may remove elements while they walk the record.
GraphElement* recordedAt(GraphDocument* d, const TemplateReplaceRecord& r, int32_t i) {
    auto* e = static_cast<GraphElement*>(getRecord(d->elements, r.selection.positions[i]));
    return e && !isRecordDeleted(e) ? e : nullptr;
}

// The selection's position array is not freed here; it is released through the selection record or
// by the caller.
void freeRecordLists(TemplateReplaceRecord* r) {
    freeElementList(r->templateList);
    freeElementList(r->saved);
    freeArray(&r->inserted);
    r->templateList = r->saved = nullptr;
}

// The top-level group that holds the element, or null for a top-level one.
GraphElement* outermostGroup(GraphDocument* d, const GraphElement* e) {
    GraphElement* top = nullptr;
    // Climbs from group to group: an element in group 3, which itself lies in group 1 with group
    // number 0, yields group 1. The depth limit ends the walk if group numbers form a circle, and
    // a group that cannot be found leaves the last one reached as the answer.
    for (int16_t number = e->groupNumber, depth = 0; number > 0 && depth < 1000; ++depth) {
        auto* g = static_cast<GraphElement*>(getGroupElement(d->elements, number));
        if (!g) break;
        top = g;
        number = g->groupNumber;
    }
    return top;
}

// The union of the list's top-level boxes; empty for an empty list.
Rect topLevelBounds(RecordList* list) {
    Rect box{0, 0, 0, 0};
    bool any = false;
    const int32_t n = countRecords(list, 1);
    for (int32_t p = 1; p <= n; ++p) {
        auto* e = static_cast<GraphElement*>(getRecord(list, p));
        // Members are skipped, so the template's size is that of its top-level elements and
        // groups.
        if (!e || e->groupNumber != 0) continue;
        if (any)
            unionRect(&box, box, e->bounds);
        else
            box = e->bounds;
        any = true;
    }
    return box;
}

// Destroys what is left in the scratch list and empties it.
void clearScratch(RecordList* scratch) {
    const int32_t left = countRecords(scratch, 0);
    for (int32_t p = 1; p <= left; ++p)
        if (auto* e = static_cast<GraphElement*>(getRecord(scratch, p))) destroyElement(nullptr, e);
    clearRecordList(scratch);
}

// One set of template copies, fitted into `box` in a list of its own and
// then moved into the document before `position`. Its group numbers are
// made unique among the pending sets (from *pendingBase on) so that one
// relinking at the end serves them all. false after the out-of-memory box.
bool insertFittedCopies(GraphDocument* d, RecordList* templateList, RecordList* scratch, Rect box, int16_t fitKind,
                        int32_t position, bool mark, int32_t* pendingBase) {
    // Relinking, selecting and fitting work on the document's current list and selection count, so
    // the scratch list takes their place for a while. Nothing may return before both are put back,
    // which is why a failed copy only ends the loop through ok.
    RecordList* own = d->elements;
    const int32_t selected = d->selectedCount;
    d->elements = scratch;
    d->selectedCount = 0;
    bool ok = true;
    const int32_t n = countRecords(templateList, 1);
    for (int32_t p = 1; p <= n && ok; ++p)
        if (getRecord(templateList, p))
            ok = transferElement(d, templateList, scratch, p, kTemplateFlags, -1) != nullptr;
    if (ok) {
        // The groups are relinked before everything is selected and fitted, so that the set is
        // handled with its group structure intact. The marks are taken off again, so the copies
        // arrive unselected.
        fixGroupsAfterLoad(d);
        selectAll(d, 1);
        fitSelectionToRect(d, &box, fitKind);
        deselectAll(d);
    }
    // Read while the scratch list is still filled; it is the range of group numbers this set takes
    // up among the pending ones.
    const int32_t slots = scratch->groupSlots;
    d->elements = own;
    d->selectedCount = selected;
    if (!ok) {
        clearScratch(scratch);
        showMessage(ids::graph::outOfMemory, 1);
        return false;
    }
    // Group numbers are 16 bits wide. With a base of 29990 and 20 slots the sum is 30010, over the
    // limit, so the pending sets are relinked first and the count starts again at 0.
    if (*pendingBase + slots > kPendingGroupLimit) {
        fixGroupsAfterLoad(d);
        *pendingBase = 0;
    }
    const int32_t count = countRecords(scratch, 1);
    for (int32_t p = 1; p <= count; ++p) {
        auto* e = static_cast<GraphElement*>(getRecord(scratch, p));
        if (!e) continue;
        // Members and their group are shifted by the same amount, so they still match: with a base
        // of 12, group 3 and its members' number 3 both become 15. Zero means top level and must
        // stay zero.
        if (e->groupNumber > 0) e->groupNumber = int16_t(e->groupNumber + *pendingBase);
        if (isGroupType(e->type)) {
            auto* g = reinterpret_cast<GroupElement*>(e);
            if (g->link > 0) g->link = int16_t(g->link + *pendingBase);
        }
        // The mark lets applyTemplateReplace find the new positions after all sets are in, when
        // later insertions no longer shift them. A redo does without it because the positions are
        // already recorded.
        if (mark) e->flags |= elementflag::inserting;
    }
    *pendingBase += slots;
    // Copy p goes to position + p - 1, which keeps the template's order: three copies before
    // position 7 land at 7, 8 and 9.
    for (int32_t p = 1; p <= count && ok; ++p)
        if (getRecord(scratch, p)) ok = transferElement(d, scratch, own, p, kMoveInFlags, position + p - 1) != nullptr;
    if (!ok) showMessage(ids::graph::outOfMemory, 1);
    // What was not moved goes with the scratch list.
    clearScratch(scratch);
    // On failure, copies already moved stay in the document; the caller relinks it and abandons
    // the undo.
    return ok;
}

// Steps 1 to 8 of the replacement; type 0 is the fresh one.
int16_t applyTemplateReplace(GraphDocument* d, TemplateReplaceRecord* r, int16_t type) {
    // Type 0 comes from replaceSelectionWithTemplate with a record on its stack, type 1 from the
    // redo handler with a stored record. Another type replaces the elements without recording a
    // step.
    const bool fresh = type == 0;
    setPointer(pointershape::wait);
    drawSelectionMarks(d, 0);
    deselectAll(d);
    Rect area{0, 0, 0, 0};
    // The old area has to be gathered while the elements still exist, since the redraw at the end
    // must cover it too.
    unionBoundsAt(d->elements, r->selection.positions, r->selection.count, &area, 1, 1);

    // The replaced elements as they were selected, and their boxes.
    std::vector<GraphElement*> direct;
    // Runs parallel to direct: boxes[i] belongs to direct[i] until layoutTiles puts tiles in place
    // of the boxes.
    std::vector<Rect> boxes;
    for (int32_t i = 0; i < r->selection.count; ++i) {
        GraphElement* e = recordedAt(d, *r, i);
        auto* copy = static_cast<GraphElement*>(getRecord(r->saved, i + 1));
        if (!e || !copy) continue;
        // The selection flags come back from the saved copy, because deselectAll has just cleared
        // them and an undo returns elements unselected. The test on the outermost group below
        // reads them from the live element. The inserting mark is kept as the live element has it.
        e->flags = uint8_t((copy->flags & ~elementflag::inserting) | (e->flags & elementflag::inserting));
        if (!isDirect(*copy)) continue;
        direct.push_back(e);
        boxes.push_back(copy->bounds);
    }
    // The count must agree with the flags just restored before elements are removed.
    d->selectedCount = r->directCount;

    // Each directly selected element keeps one placeholder: itself, or for
    // a group its first member that is no group.
    std::unordered_map<GraphElement*, GraphElement*> placeholderOf;
    for (GraphElement* e : direct)
        if (!isGroupType(e->type)) placeholderOf[e] = e;
    // The first recorded member that is no group stands in for its outermost group, however deeply
    // it is nested. A group with no such member gets no placeholder and therefore no job below.
    for (int32_t i = 0; i < r->selection.count; ++i) {
        GraphElement* e = recordedAt(d, *r, i);
        if (!e || isGroupType(e->type)) continue;
        GraphElement* top = outermostGroup(d, e);
        if (top && isDirect(*top) && !placeholderOf.count(top)) placeholderOf[top] = e;
    }
    std::unordered_set<GraphElement*> placeholders;
    for (const auto& [owner, placeholder] : placeholderOf) placeholders.insert(placeholder);
    // The placeholders stay in the list so that their place in the drawing order survives the
    // compaction, which renumbers the rest.
    for (int32_t i = 0; i < r->selection.count; ++i) {
        GraphElement* e = recordedAt(d, *r, i);
        if (e && !placeholders.count(e)) removeElement(d, e);
    }
    compactRecordList(d->elements);

    // Without tiling each box gets one set of copies; with tiling this becomes the number of tiles
    // per box, possibly 0.
    std::vector<int32_t> counts(boxes.size(), 1);
    if (r->params.fitKind == templatefit::tiles) {
        const Rect templateBox = topLevelBounds(r->templateList);
        std::vector<int32_t> perBox;
        if (!layoutTiles(&boxes, &perBox, templateBox, r->params)) {
            setPointer(pointershape::arrow);
            return 0;
        }
        counts = perBox;
    }
    for (const Rect& b : boxes) unionRect(&area, area, b);

    // Where each placeholder stands now, and which boxes are its.
    std::unordered_map<GraphElement*, int32_t> positionOf;
    // The recorded positions are out of date after the compaction, so the placeholders are looked
    // up by pointer.
    const int32_t n = countRecords(d->elements, 1);
    for (int32_t p = 1; p <= n; ++p)
        if (auto* e = static_cast<GraphElement*>(getRecord(d->elements, p)); e && placeholders.count(e))
            positionOf[e] = p;
    // One placeholder's position and its run of consecutive entries in boxes.
    struct Job {
        int32_t position;
        size_t firstBox, boxCount;
    };
    std::vector<Job> jobs;
    size_t next = 0;
    for (size_t i = 0; i < direct.size(); ++i) {
        const size_t first = next;
        // The offset advances even for an element without a placeholder, otherwise later runs
        // would point at the wrong tiles. Counts of 3 and 2 give runs starting at 0 and 3.
        next += size_t(counts[i]);
        auto it = placeholderOf.find(direct[i]);
        if (it != placeholderOf.end()) jobs.push_back({positionOf[it->second], first, size_t(counts[i])});
    }
    // Working from the highest position down keeps the others valid: with placeholders at 4 and 9,
    // copies inserted at 9 do not move the one at 4.
    std::sort(jobs.begin(), jobs.end(), [](const Job& a, const Job& b) { return a.position > b.position; });

    // One scratch list serves all sets; insertFittedCopies leaves it empty each time.
    RecordList* scratch = newRecordList();
    bool ok = scratch != nullptr;
    if (!ok) showMessage(ids::graph::outOfMemory, 1);
    int32_t pendingBase = 0;
    for (const Job& job : jobs) {
        if (!ok) break;
        // Removing the placeholder does not compact the list, so job.position can still be used
        // for the insertions. The tiles of a job are inserted from last to first at that same
        // position, each set pushing the earlier ones up, so the first tile ends up lowest.
        auto* placeholder = static_cast<GraphElement*>(getRecord(d->elements, job.position));
        removeElement(d, placeholder);
        // The copies go before the removed placeholder, the first tile's first.
        for (size_t k = job.boxCount; k-- > 0 && ok;)
            ok = insertFittedCopies(d, r->templateList, scratch, boxes[job.firstBox + k], r->params.fitKind,
                                    job.position, fresh, &pendingBase);
    }
    freeRecordList(scratch);
    // Turns the provisional group numbers of the pending sets into the document's own, also after
    // a failure, when some sets may already be in.
    fixGroupsAfterLoad(d);
    d->selectedCount = 0;
    d->modified = 1;
    setPointer(pointershape::arrow);
    if (!ok) {
        // A fresh record has not reached the undo list, so its lists are freed here. In a redo
        // they belong to the stored record and go with its release.
        if (fresh) freeRecordLists(r);
        invalidateDocRect(d, area);
        abandonUndo(d, 0);
        return 0;
    }
    // The positions are collected once, when no more insertions follow. Undo and later redos reuse
    // them, which holds only as long as a redo inserts in exactly the same way.
    if (fresh) {
        initArrayStep(&r->inserted, sizeof(int32_t), 64);
        const int32_t count = countRecords(d->elements, 1);
        for (int32_t p = 1; p <= count; ++p) {
            auto* e = static_cast<GraphElement*>(getRecord(d->elements, p));
            if (!e || !(e->flags & elementflag::inserting)) continue;
            e->flags &= uint8_t(~elementflag::inserting);
            appendArrayItem(&r->inserted, &p);
        }
    }
    unionBoundsAt(d->elements, static_cast<int32_t*>(r->inserted.data), r->inserted.count, &area, 1, 0);
    invalidateDocRect(d, area);
    if (fresh) {
        // The lists are freed through a copy made before the call, so cleaning up does not depend
        // on what recordUndo leaves in *r.
        TemplateReplaceRecord kept = *r;
        if (!recordUndo(d, r, kRecordSize, undoTemplateReplace, 0, ids::grapheditor::undoTemplateReplace))
            freeRecordLists(&kept);
    } else if (type == 1) {
        // The redo passes the same lists on to the new undo record; nothing is copied again.
        recordUndo(d, r, kRecordSize, undoTemplateReplace, 1, ids::grapheditor::undoTemplateReplace);
    }
    return 1;
}

// Takes the inserted copies out and puts the saved elements back at their old positions. The saved
// list is copied from, not moved, since a redo needs its boxes and flags again.
int16_t restoreReplacedElements(GraphDocument* d, TemplateReplaceRecord* r, int16_t type) {
    drawSelectionMarks(d, 0);
    deselectAll(d);
    Rect area{0, 0, 0, 0};
    const auto* inserted = static_cast<const int32_t*>(r->inserted.data);
    unionBoundsAt(d->elements, inserted, r->inserted.count, &area, 1, 1);
    // The positions refer to the list before compaction. Removing leaves the slots in place, so
    // the loop can go on using them, and the compaction must follow it.
    for (int32_t i = 0; i < r->inserted.count; ++i) {
        auto* e = static_cast<GraphElement*>(getRecord(d->elements, inserted[i]));
        if (e && !isRecordDeleted(e)) removeElement(d, e);
    }
    compactRecordList(d->elements);
    // The elements return in record order. With old positions 2 and 5, the first return shifts the
    // rest by one, so that 5 is the right place again when its turn comes.
    for (int32_t i = 0; i < r->selection.count; ++i) {
        GraphElement* e =
            transferElement(d, r->saved, d->elements, i + 1, transferflag::relink, r->selection.positions[i]);
        // A partly restored document is still relinked and redrawn, but the undo is abandoned
        // because the recorded positions no longer fit.
        if (!e) {
            fixGroupsAfterLoad(d);
            invalidateDocRect(d, area);
            abandonUndo(d, 0);
            return 0;
        }
        Rect box{};
        unionRect(&area, area, *getElementBounds(e, &box));
        // Back unselected; the count is what it was.
        e->flags &= uint8_t(~(elementflag::selected | elementflag::memberSelected));
    }
    d->selectedCount = 0;
    fixGroupsAfterLoad(d);
    d->modified = 1;
    invalidateDocRect(d, area);
    // The redo is recorded only for type 1, with the same record.
    if (type == 1) recordUndo(d, r, kRecordSize, redoTemplateReplace, 1, ids::grapheditor::undoTemplateReplace);
    return 1;
}

void releaseRecord(GraphDocument* d, TemplateReplaceRecord* r) {
    // Undo and redo records carry the same list pointers, so the lists are freed only when
    // releaseSelectionRecord answers nonzero; the record block itself is freed each time.
    if (d && releaseSelectionRecord(d, &r->selection)) freeRecordLists(r);
    if (d) releaseUndoSize(d, kRecordSize);
    freeMem(r);
}

int16_t undoTemplateReplace(QplWindow* view, void* data, int16_t type) {
    GraphDocument* d = graphDocumentOf(view);
    auto* r = static_cast<TemplateReplaceRecord*>(data);
    // Type -1 asks for the record to be released and changes no element.
    if (type == -1) {
        releaseRecord(d, r);
        return 1;
    }
    return d ? restoreReplacedElements(d, r, type) : 0;
}

int16_t redoTemplateReplace(QplWindow* view, void* data, int16_t type) {
    GraphDocument* d = graphDocumentOf(view);
    auto* r = static_cast<TemplateReplaceRecord*>(data);
    if (type == -1) {
        releaseRecord(d, r);
        return 1;
    }
    return d ? applyTemplateReplace(d, r, type) : 0;
}

// Appends copies of the list's elements (all, or those at the positions);
// the bytes copied, or -1 when a copy failed.
int32_t copyInto(GraphDocument* d, RecordList* from, RecordList* to, const int32_t* positions, int32_t count) {
    // The sum counts the source records' sizes and later goes into the step's size.
    int32_t bytes = 0;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t p = positions ? positions[i] : i + 1;
        if (!getRecord(from, p)) continue;
        bytes += getRecordSize(from, p);
        // Flags of 0 neither move nor relink, so the source keeps its elements and the copies keep
        // their group numbers; -1 appends.
        if (!transferElement(d, from, to, p, 0, -1)) return -1;
    }
    return bytes;
}

} // namespace

int16_t replaceWithTemplate(GraphDocument* d) {
    TemplateReplaceParams& p = templateReplaceParams();
    // The dialog writes into the parameters only on OK, so a cancel leaves them as they were.
    if (!editTemplateReplace(&p.fitKind, &p.direction, &p.noRemainder, &p.fitWhole, &p.stepPercent, 0)) return 0;
    return replaceSelectionWithTemplate(d, p);
}

int16_t replaceSelectionWithTemplate(GraphDocument* d, const TemplateReplaceParams& params) {
    if (countClipboardElements() == 0 || d->selectedCount <= 0) return 0;
    TemplateReplaceRecord r{};
    r.selection.selectionRef = -1;
    r.params = params;
    // The positions must be taken before anything is deselected or removed; everything later
    // refers to them.
    if (!snapshotSelection(d, &r.selection, nullptr)) return 0;
    r.templateList = newRecordList();
    r.saved = newRecordList();
    if (!r.templateList || !r.saved) {
        showMessage(ids::graph::outOfMemory, 1);
        freeRecordLists(&r);
        freeMem(r.selection.positions);
        return 0;
    }
    const int32_t templateBytes =
        copyInto(d, clipboardElements, r.templateList, nullptr, countRecords(clipboardElements, 1));
    // A failed template copy skips the second one and passes on its -1, so one test below covers
    // both.
    const int32_t savedBytes =
        templateBytes < 0 ? -1 : copyInto(d, d->elements, r.saved, r.selection.positions, r.selection.count);
    if (savedBytes < 0) {
        freeRecordLists(&r);
        freeMem(r.selection.positions);
        return 0;
    }
    r.selection.byteSize += templateBytes + savedBytes;
    // Counted on the saved copies, whose flags are still those of the selection.
    for (int32_t i = 0; i < r.selection.count; ++i)
        if (auto* copy = static_cast<GraphElement*>(getRecord(r.saved, i + 1)); copy && isDirect(*copy))
            ++r.directCount;
    d->modified = 1;
    return applyTemplateReplace(d, &r, 0);
}

// Replaces the boxes by the tiles laid over them, in box order, and sets counts[i] to the number
// of tiles from box i. The caller finds each box's tiles by adding up the counts.
int16_t layoutTiles(std::vector<Rect>* boxes, std::vector<int32_t>* counts, const Rect& t,
                    const TemplateReplaceParams& params) {
    const bool rows = params.direction == 0;
    // The step as a fraction of a tile, from 0.01 to 1; at 50 percent each tile covers half of the
    // one before.
    const double q = std::clamp<int16_t>(params.stepPercent, 1, 100) / 100.0;
    counts->assign(boxes->size(), 0);
    // A template without width or height has no ratio to divide by: the result is no tiles, counts
    // of 0 and success.
    if (t.w <= 0 || t.h <= 0) {
        boxes->clear();
        return 1;
    }
    // Length along the tiling direction over breadth: a template of 200 by 100 gives 2 for rows
    // and 0.5 for columns.
    const double templateRatio = rows ? double(t.w) / t.h : double(t.h) / t.w;
    double capacity = 0;
    for (const Rect& b : *boxes)
        if (b.w > 0 && b.h > 0)
            capacity += std::round((rows ? double(b.w) / b.h : double(b.h) / b.w) / templateRatio) + 1;
    // An upper bound for the tiles of all boxes together. A box of 1000 by 100 and a ratio of 2
    // give round(10 / 2) + 1 = 6, and at a 50 percent step 12.
    const auto limit = int64_t(capacity / q);
    // Collected apart from the boxes, which are still being read and stay unchanged if memory runs
    // out.
    std::vector<Rect> tiles;
    try {
        for (size_t i = 0; i < boxes->size(); ++i) {
            const Rect b = (*boxes)[i];
            if (b.w <= 0 || b.h <= 0) continue;
            const int32_t length = rows ? b.w : b.h, breadth = rows ? b.h : b.w;
            int32_t tile;
            if (params.fitWhole) {
                // The number of whole tiles along the box: 1000 by 100 at a ratio of 2 gives k = 6
                // and, by integer division, a length of 166, so six tiles cover 996.
                const auto k = int32_t(std::round((double(length) / breadth) / templateRatio)) + 1;
                tile = length / std::max(k, 1);
            } else {
                // Here the tile keeps the template's ratio at the box's full breadth: 100 * 2 =
                // 200.
                tile = int32_t(std::lround(breadth * templateRatio));
            }
            tile = std::max(tile, 1);
            // At least 1, so that the loops below advance and end even for tiny tiles.
            const int32_t step = std::max<int32_t>(1, int32_t(std::lround(tile * q)));
            // A reference, so the count rises only together with a tile actually stored, also when
            // the limit stops the box early.
            int32_t& made = (*counts)[i];
            auto add = [&](Rect r) {
                if (int64_t(tiles.size()) >= limit) return false;
                tiles.push_back(r);
                ++made;
                return true;
            };
            // Rows from the left end, columns from the far end back.
            int32_t at = rows ? b.x : b.y + b.h;
            bool room = true;
            if (rows) {
                for (; at + step <= b.x + b.w && room; at += step) room = add({at, b.y, tile, b.h});
            } else {
                for (; at - step >= b.y && room; at -= step) room = add({b.x, at - tile, b.w, tile});
            }
            const int32_t rest = rows ? b.x + b.w - at : at - b.y;
            if (!params.noRemainder && rest > 0 && room) {
                // The rest is filled by a smaller tile of the same ratio, centred across the box.
                // A box of 1100 by 100 at ratio 2 and full step takes five tiles of 200 and leaves
                // 100: the last one is 100 long, 50 across and offset by 25. Dividing by q gives
                // it the same relation of step to length as the others.
                const auto len = std::max<int32_t>(1, int32_t(std::lround(rest / q)));
                const auto across = std::max<int32_t>(1, int32_t(std::lround(len / templateRatio)));
                const auto offset = int32_t(std::lround(breadth / 2.0 - across / 2.0));
                add(rows ? Rect{at, b.y + offset, len, across} : Rect{b.x + offset, at - len, across, len});
            }
        }
    } catch (const std::bad_alloc&) {
        showMessage(ids::graph::outOfMemory, 1);
        return 0;
    }
    *boxes = std::move(tiles);
    return 1;
}
