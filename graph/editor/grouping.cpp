// Group and ungroup commands and their undo steps.
#include "graph/editor/grouping.h"

#include <cstring>
#include <vector>

#include "framework/base/alert.h"
#include "framework/base/dynarray.h"
#include "framework/base/memory.h"
#include "framework/windows/pointers.h"
#include "framework/windows/undolist.h"
#include "graph/editor/chartpartops.h"
#include "graph/editor/graphwindow.h"
#include "graph/editor/selection.h"
#include "graph/editor/viewgeometry.h"
#include "graph/model/elementdispatch.h"
#include "graph/model/elementlist.h"
#include "graph/model/elements/chartpartclassops.h"
#include "graph/model/elements/chartpartelement.h"
#include "graph/model/elements/groupelement.h"
#include "graph/model/graphdocument.h"
#include "graph/model/graphundo.h"
#include "graph/model/recordlist.h"
#include "resources/stringids.h"

namespace {

// The data of the group and ungroup steps: the members' positions and the
// group's position.
struct GroupRecord {
    // Positions rather than pointers are kept, since compaction and resizing may move records
    // between the command and its undo.
    ElementSelection selection;
    int32_t groupPosition;
};

// One member of a dissolved group: its position and its group's number,
// negated, as relinking expects it.
struct MemberEntry {
    int32_t position;
    int32_t groupNumber;
};

// A chart part that the dissolving of its chart turns into a plain group,
// with what makes it a chart part again.
struct PartEntry {
    int32_t position;
    int32_t chartKey;
    int16_t partId;
    int16_t partKind;
    int32_t partFlags;
};

// The data of the dissolve and restore steps: the containers' positions
// (selection), their copies and their members; the charts dissolved and
// their parts that become plain groups.
struct UngroupRecord {
    // The record in copies at i + 1 belongs to selection.positions[i]; applyRestore relies on this
    // pairing. Positions count as they did before the dissolve.
    ElementSelection selection;
    RecordList* copies;
    MemberEntry* members;
    int32_t memberCount;
    int32_t* charts; // identity keys
    int32_t chartCount;
    PartEntry* parts;
    int32_t partCount;
};

constexpr int32_t kGroupRecordSize = static_cast<int32_t>(sizeof(GroupRecord));
constexpr int32_t kUngroupRecordSize = static_cast<int32_t>(sizeof(UngroupRecord));
constexpr int16_t kRestoreFlags = transferflag::relink | 0x04;
constexpr int32_t kGroupHeadSize = static_cast<int32_t>(sizeof(GroupElement));
constexpr int32_t kPartHeadSize = static_cast<int32_t>(sizeof(ChartPartElement));

// Answers null for a deleted record as well, so callers can walk positions while removed elements
// still hold their places and skip the null results.
GraphElement* elementAt(GraphDocument* d, int32_t position) {
    auto* e = static_cast<GraphElement*>(getRecord(d->elements, position));
    return e && !isRecordDeleted(e) ? e : nullptr;
}

// Has the form of a filter for snapshotSelection. A locked element does not count even if its
// selected flag is set, and neither does one that is only selected as a group member.
int16_t directlySelected(GraphDocument*, GraphElement* e) {
    return (e->flags & elementflag::selected) && !(e->flags & elementflag::locked) ? 1 : 0;
}

int16_t selectedGroup(GraphDocument* d, GraphElement* e) {
    return isGroupType(e->type) && directlySelected(d, e) ? 1 : 0;
}

int16_t ownNumber(GraphElement* e) {
    int16_t number = 0;
    getElementProperty(e, propertycode::ownGroup, &number);
    return number;
}

// Type 0 is the command itself, as groupSelection calls it. Types 0 and 1 record the opposite
// step, while other types change the document without recording. A failed insertion returns before
// a member has been touched.
int16_t applyGroup(GraphDocument* d, GroupRecord* r, int16_t type) {
    drawSelectionMarks(d, 0);
    compactRecordList(d->elements);
    const int16_t number = insertGroupElement(d, r->groupPosition);
    if (number < 0) {
        drawSelectionMarks(d, 0);
        showMessage(ids::graph::outOfMemory, 1);
        return 0;
    }
    for (int32_t i = 0; i < r->selection.count; ++i) {
        GraphElement* m = elementAt(d, r->selection.positions[i]);
        if (!m) continue;
        m->groupNumber = number;
        // Members hand their selection over to the group: three selected members lower
        // selectedCount by three. The test for a positive count keeps it from dropping below zero.
        if ((m->flags & elementflag::selected) && d->selectedCount > 0) --d->selectedCount;
        m->flags = static_cast<uint8_t>((m->flags & ~elementflag::selected) | elementflag::memberSelected);
    }
    // The bounds are computed last, once the members carry the group's number.
    computeElementBounds(d, elementAt(d, r->groupPosition));
    drawSelectionMarks(d, 0);
    d->modified = 1;
    if (type == 0 || type == 1) recordUndo(d, r, kGroupRecordSize, ungroupStep, type, ids::grapheditor::undoGroup);
    return 1;
}

// Members are found by their group number, not by the positions in the record. A position that no
// longer holds a group ends the step with 0 before anything changes.
int16_t applyUngroup(GraphDocument* d, GroupRecord* r, int16_t type) {
    GraphElement* g = elementAt(d, r->groupPosition);
    if (!g || !isGroupType(g->type)) return 0;
    const bool selected = directlySelected(d, g) != 0;
    if (selected) drawSelectionMarks(d, 0);
    setPointer(pointershape::wait);
    // Read while the group still exists, because the loop below needs the number to recognise the
    // members.
    const int16_t own = ownNumber(g);
    const int32_t n = countRecords(d->elements, 1);
    for (int32_t i = 1; i <= n; ++i) {
        GraphElement* m = elementAt(d, i);
        if (!m || m == g || m->groupNumber != own) continue;
        m->groupNumber = 0;
        // If the group was selected, its members take over the selection; otherwise they come out
        // unselected and the count stays as it is.
        if (selected) {
            m->flags = static_cast<uint8_t>((m->flags & ~elementflag::memberSelected) | elementflag::selected);
            ++d->selectedCount;
        }
    }
    removeElement(d, g);
    compactRecordList(d->elements);
    // Takes off the group's own entry in the count. For a selected group of three, the loop has
    // added three for the members and this subtracts one for the group.
    if (selected && d->selectedCount > 0) --d->selectedCount;
    drawSelectionMarks(d, 0);
    setPointer(pointershape::arrow);
    d->modified = 1;
    if (type == 1) recordUndo(d, r, kGroupRecordSize, groupStep, 1, ids::grapheditor::undoGroup);
    return 1;
}

void releaseGroupRecord(GraphDocument* d, GroupRecord* r) {
    if (d) {
        releaseSelectionRecord(d, &r->selection);
        releaseUndoSize(d, kGroupRecordSize);
    }
    freeMem(r);
}

// A release in the dissolved state frees the dissolved charts with it: the
// document keeps them without elements only as long as the step may be
// undone.
// The lists are shared by the undo and redo records of one Ungroup and go
// with the last of them.
void releaseUngroupRecord(GraphDocument* d, UngroupRecord* r, bool freeCharts) {
    // The result of releaseSelectionRecord decides whether this was the last holder; until then
    // the other record of the same Ungroup still needs the shared lists. The record itself is
    // separate and is freed each time.
    if (d && releaseSelectionRecord(d, &r->selection)) {
        freeElementList(r->copies);
        freeMem(r->members);
        if (freeCharts)
            for (int32_t i = 0; i < r->chartCount; ++i) freePartChart(d, r->charts[i]);
        freeMem(r->charts);
        freeMem(r->parts);
    }
    if (d) releaseUndoSize(d, kUngroupRecordSize);
    freeMem(r);
}

// The element-part flag of a container part (20000, 22000, 23000, 23100).
int16_t elementPartBit(int16_t partId) {
    switch (partId) {
        case chartpartid::wholeChart: return 0x02;
        case 22000: return 0x04;
        case 23000: return 0x08;
        case 23100: return 0x10;
        default: return 0;
    }
}

// Keeps the chart's element-part flags in step with its container elements: cleared when a
// container is dissolved, set when it is restored. Plain groups and other chart parts are left
// alone.
void flagContainerPart(GraphDocument* d, GraphElement* e, int16_t on) {
    const ChartPartElement* part = asChartPart(e);
    if (!part) return;
    if (const int16_t bit = elementPartBit(part->partId)) setChartElementParts(d, part->chartKey, bit, on);
}

// A chart part becomes a plain group in place: the name moves behind the
// group fields (the record keeps its size).
void makePlainGroup(GraphElement* e) {
    ChartPartElement* part = asChartPart(e);
    if (!part) return;
    const int16_t length = e->nameLength > 0 ? e->nameLength : 0;
    char* to = reinterpret_cast<char*>(e) + kGroupHeadSize;
    // The old and new places of the name may overlap, hence memmove. The name is fetched while the
    // element is still a chart part; the type changes last. The chart fields may be overwritten
    // here, so they must already be saved in a PartEntry.
    std::memmove(to, chartPartName(part), static_cast<size_t>(length));
    to[length] = 0;
    e->type = elementtype::group;
}

// A plain group becomes the chart part it was; its record grows when a
// rename made it too small. 0 when memory ran out (the group stays).
int16_t makeChartPartAgain(GraphDocument* d, const PartEntry& entry) {
    GraphElement* e = elementAt(d, entry.position);
    // An entry whose element is gone or is no longer a plain group is skipped and counts as
    // success; 0 is kept for lack of memory.
    if (!e || e->type != elementtype::group) return 1;
    const int16_t length = e->nameLength > 0 ? e->nameLength : 0;
    // Part head, name and closing zero: a name of 5 characters needs the head size plus 6 bytes.
    const int32_t needed = kPartHeadSize + length + 1;
    if (recordDataSize(e) < needed) {
        void* data = e;
        if (!resizeRecord(d->elements, &data, needed)) return 0;
        // Resizing may move the record, so the old pointer must not be used again and the group
        // table has to be given the new address.
        e = static_cast<GraphElement*>(data);
        setGroupElement(d->elements, reinterpret_cast<GroupElement*>(e)->ownGroupNumber, e);
    }
    char* name = reinterpret_cast<char*>(e) + kGroupHeadSize;
    // The name must move before the chart fields are written, since it still lies right behind the
    // group head, where the larger part head continues.
    std::memmove(reinterpret_cast<char*>(e) + kPartHeadSize, name, static_cast<size_t>(length));
    reinterpret_cast<char*>(e)[kPartHeadSize + length] = 0;
    auto* part = reinterpret_cast<ChartPartElement*>(e);
    part->chartKey = entry.chartKey;
    part->partFlags = entry.partFlags;
    part->partId = entry.partId;
    part->partKind = entry.partKind;
    e->type = elementtype::chartPart;
    return 1;
}

int16_t applyDissolve(GraphDocument* d, UngroupRecord* r, int16_t type) {
    // The parts are converted first, while their recorded positions still hold. Removal and
    // compaction below would shift them.
    for (int32_t i = 0; i < r->partCount; ++i) makePlainGroup(elementAt(d, r->parts[i].position));
    drawSelectionMarks(d, 0);
    // Just one level is opened: an inner group is itself a member here, so it is released and
    // selected but stays a group.
    for (int32_t i = 0; i < r->memberCount; ++i) {
        GraphElement* m = elementAt(d, r->members[i].position);
        if (!m) continue;
        m->groupNumber = 0;
        m->flags = static_cast<uint8_t>((m->flags & ~elementflag::memberSelected) | elementflag::selected);
        ++d->selectedCount;
    }
    for (int32_t i = r->selection.count - 1; i >= 0; --i) {
        GraphElement* g = elementAt(d, r->selection.positions[i]);
        if (!g) continue;
        // Must come before the removal, because the part id and chart key are read from the
        // element.
        flagContainerPart(d, g, 0);
        removeElement(d, g);
        if (d->selectedCount > 0) --d->selectedCount;
    }
    compactRecordList(d->elements);
    markSelectedMembers(d);
    drawSelectionMarks(d, 0);
    d->modified = 1;
    if (type == 0 || type == 1) {
        // The pointers are taken before recordUndo so that the cleanup does not depend on the
        // record after that call. If the command itself cannot be recorded, no step owns the lists
        // and they are freed here. With type 1 the step being run still shares them.
        RecordList* copies = r->copies;
        MemberEntry* members = r->members;
        int32_t* charts = r->charts;
        PartEntry* parts = r->parts;
        if (!recordUndo(d, r, kUngroupRecordSize, restoreGroupsStep, type, ids::grapheditor::undoUngroup) &&
            type == 0) {
            freeElementList(copies);
            freeMem(members);
            freeMem(charts);
            freeMem(parts);
        }
    }
    return 1;
}

int16_t applyRestore(GraphDocument* d, UngroupRecord* r, int16_t type) {
    compactRecordList(d->elements);
    drawSelectionMarks(d, 0);
    // The containers go back from first to last, the reverse of their removal, so that each
    // insertion restores the numbering for the next. With containers at 3 and 7, the element once
    // at 5 has moved to 4; inserting at 3 brings it back to 5, and 7 is then right as well.
    for (int32_t i = 0; i < r->selection.count; ++i) {
        if (!transferElement(d, r->copies, d->elements, i + 1, kRestoreFlags, r->selection.positions[i])) {
            // The containers inserted so far are taken out again. The members have not been
            // touched at this point and stay loose.
            for (int32_t k = i - 1; k >= 0; --k)
                if (GraphElement* g = elementAt(d, r->selection.positions[k])) removeElement(d, g);
            compactRecordList(d->elements);
            drawSelectionMarks(d, 0);
            return 0;
        }
        flagContainerPart(d, elementAt(d, r->selection.positions[i]), 1);
    }
    // The member positions are valid again only now that the containers are back in place.
    for (int32_t i = 0; i < r->memberCount; ++i) {
        GraphElement* m = elementAt(d, r->members[i].position);
        if (!m) continue;
        m->groupNumber = static_cast<int16_t>(r->members[i].groupNumber);
        if ((m->flags & elementflag::selected) && !(m->flags & elementflag::locked) && d->selectedCount > 0)
            --d->selectedCount;
        m->flags = static_cast<uint8_t>((m->flags & ~elementflag::selected) | elementflag::memberSelected);
    }
    // Until this call the members carry negative numbers, such as -4 for a former member of group
    // 4. It therefore has to follow both the insertion of the containers and the loop over the
    // members.
    fixGroupsAfterLoad(d);
    markSelectedMembers(d);
    drawSelectionMarks(d, 0);
    d->modified = 1;
    // Runs after the relinking, because a record that moves while growing is entered in the group
    // table under its own group number.
    for (int32_t i = 0; i < r->partCount; ++i) {
        if (!makeChartPartAgain(d, r->parts[i])) {
            showMessage(ids::graph::outOfMemory, 1);
            return 0;
        }
    }
    if (type == 1) recordUndo(d, r, kUngroupRecordSize, dissolveStep, 1, ids::grapheditor::undoUngroup);
    return 1;
}

// Charts with parts in the selection take part only as a whole.
bool chartsAllowGrouping(GraphDocument* d) {
    DynArray charts{};
    initArrayStep(&charts, sizeof(void*), 4);
    bool ok = collectMarkedCharts(d, &charts) != 0;
    // Answer 0 agrees to extend the selection to the whole charts. Another answer, or a failure to
    // select the parts, stops the grouping.
    if (ok && charts.count > 0 && !areChartsFullySelected(d, &charts))
        ok = askMessage(ids::grapheditor::groupWholeCharts) == 0 && selectChartParts(d, &charts);
    freeArray(&charts);
    return ok;
}

bool isContainerId(int16_t id) { return id == chartpartid::wholeChart || elementPartBit(id) != 0; }

bool contains(const std::vector<int32_t>& keys, int32_t key) {
    for (int32_t k : keys)
        if (k == key) return true;
    return false;
}

// The charts to dissolve: those with a part selected directly and unlocked
// that is not one of the containers (ungrouping a whole chart only opens
// its outer container). 0 when the collection failed.
bool collectChartsToDissolve(GraphDocument* d, std::vector<int32_t>* keys) {
    DynArray marked{};
    initArrayStep(&marked, sizeof(void*), 4);
    const bool ok = collectMarkedCharts(d, &marked) != 0;
    std::vector<int32_t> candidates;
    // Charts are kept by identity key, the value that chart parts store, so the scan below can
    // compare them directly. A chart with key 0 is passed over.
    for (int32_t i = 0; ok && i < marked.count; ++i)
        if (const int32_t key = getPartChartIdentity(static_cast<Chart*>(getArrayPtr(&marked, i))))
            candidates.push_back(key);
    freeArray(&marked);
    if (!ok) return false;
    if (candidates.empty()) return true;
    const int32_t n = countRecords(d->elements, 1);
    for (int32_t p = 1; p <= n; ++p) {
        const ChartPartElement* part = asChartPart(elementAt(d, p));
        // A selected part 22000 alone leaves its chart intact, while a selected part with an id
        // outside the four containers puts the chart on the list, once however many of its parts
        // are selected.
        if (!part || !directlySelected(d, elementAt(d, p)) || isContainerId(part->partId)) continue;
        if (contains(candidates, part->chartKey) && !contains(*keys, part->chartKey)) keys->push_back(part->chartKey);
    }
    return true;
}

// Every part of the charts that is not itself dissolved (not selected
// directly, or locked), from the last position to the first.
void collectPartsToDissolve(GraphDocument* d, const std::vector<int32_t>& keys, std::vector<PartEntry>* parts) {
    for (int32_t p = countRecords(d->elements, 1); p >= 1; --p) {
        GraphElement* e = elementAt(d, p);
        const ChartPartElement* part = asChartPart(e);
        if (!part || directlySelected(d, e) || !contains(keys, part->chartKey)) continue;
        parts->push_back({p, part->chartKey, part->partId, part->partKind, part->partFlags});
    }
}

} // namespace

// Recorded by applyUngroup as its opposite, just as applyGroup records ungroupStep. Type -1
// releases the data and answers 1 even without a document; the other types need one.
int16_t groupStep(QplWindow* view, void* data, int16_t type) {
    GraphDocument* d = graphDocumentOf(view);
    auto* r = static_cast<GroupRecord*>(data);
    if (type == -1) {
        releaseGroupRecord(d, r);
        return 1;
    }
    return d ? applyGroup(d, r, type) : 0;
}

int16_t ungroupStep(QplWindow* view, void* data, int16_t type) {
    GraphDocument* d = graphDocumentOf(view);
    auto* r = static_cast<GroupRecord*>(data);
    if (type == -1) {
        releaseGroupRecord(d, r);
        return 1;
    }
    return d ? applyUngroup(d, r, type) : 0;
}

int16_t dissolveStep(QplWindow* view, void* data, int16_t type) {
    GraphDocument* d = graphDocumentOf(view);
    auto* r = static_cast<UngroupRecord*>(data);
    if (type == -1) {
        // While this step waits in the list, the charts have been restored and belong to the
        // document again, so releasing it must not free them.
        releaseUngroupRecord(d, r, false);
        return 1;
    }
    return d ? applyDissolve(d, r, type) : 0;
}

int16_t restoreGroupsStep(QplWindow* view, void* data, int16_t type) {
    GraphDocument* d = graphDocumentOf(view);
    auto* r = static_cast<UngroupRecord*>(data);
    if (type == -1) {
        if (d) compactRecordList(d->elements);
        // While this step waits, the charts are dissolved and no elements show them any more.
        // Dropping it gives up the way back, so the charts are freed too.
        releaseUngroupRecord(d, r, true);
        return 1;
    }
    return d ? applyRestore(d, r, type) : 0;
}

int16_t groupSelection(GraphDocument* d) {
    if (!chartsAllowGrouping(d)) return 0;
    GroupRecord r{};
    r.selection.selectionRef = -1;
    if (!snapshotSelection(d, &r.selection, directlySelected)) return 0;
    // Counted after the chart question, which may have enlarged the selection. Fewer than two
    // elements make no group, and the positions are freed here because no undo step owns them yet.
    if (r.selection.count < 2) {
        freeMem(r.selection.positions);
        return 0;
    }
    // The group goes behind the last record, so the positions of its members do not shift.
    r.groupPosition = countRecords(d->elements, 1) + 1;
    if (applyGroup(d, &r, 0)) return 1;
    freeMem(r.selection.positions);
    return 0;
}

int16_t ungroupSelection(GraphDocument* d) {
    std::vector<int32_t> charts;
    std::vector<PartEntry> parts;
    if (!collectChartsToDissolve(d, &charts)) return 0;
    if (!charts.empty()) {
        // Answer 1 cancels before anything has been changed or allocated for the step.
        if (askMessage(ids::analysis::dissolveChartAsk) == 1) return 0;
        collectPartsToDissolve(d, charts, &parts);
    }
    UngroupRecord r{};
    r.selection.selectionRef = -1;
    if (!snapshotSelection(d, &r.selection, selectedGroup)) return 0;
    RecordList* copies = newRecordList();
    std::vector<MemberEntry> members;
    bool failed = !copies;
    // A table indexed by group number: with 8 group slots it has 9 entries, so the numbers 1 to 8
    // fit and 0, meaning no group, is never marked.
    std::vector<char> dissolved(static_cast<size_t>(d->elements->groupSlots) + 1, 0);
    for (int32_t i = 0; !failed && i < r.selection.count; ++i) {
        const int32_t position = r.selection.positions[i];
        r.selection.byteSize += getRecordSize(d->elements, position);
        GraphElement* g = elementAt(d, position);
        // Copied before the dissolve, while the container still has its chart fields and number.
        // Copies are appended in selection order, which gives the pairing that applyRestore uses.
        failed = !g || !transferElement(d, d->elements, copies, position, 0, -1);
        if (!failed) {
            const int16_t number = ownNumber(g);
            if (number > 0 && number < static_cast<int16_t>(dissolved.size()))
                dissolved[static_cast<size_t>(number)] = 1;
        }
    }
    if (!failed) {
        const int32_t n = countRecords(d->elements, 1);
        for (int32_t p = 1; p <= n; ++p) {
            GraphElement* m = elementAt(d, p);
            if (!m || m->groupNumber <= 0 || m->groupNumber >= static_cast<int16_t>(dissolved.size())) continue;
            if (dissolved[static_cast<size_t>(m->groupNumber)]) members.push_back({p, -m->groupNumber});
        }
        // One entry more than needed, so that an empty list still asks for memory and a null
        // result can only mean failure. A MemberEntry takes 8 bytes, two 32-bit numbers.
        r.members = static_cast<MemberEntry*>(allocMem(static_cast<int32_t>(members.size() + 1) * 8));
        r.charts = static_cast<int32_t*>(allocMem(static_cast<int32_t>(charts.size() + 1) * 4));
        r.parts = static_cast<PartEntry*>(allocMem(static_cast<int32_t>((parts.size() + 1) * sizeof(PartEntry))));
        failed = !r.members || !r.charts || !r.parts;
    }
    // The document's elements are still unchanged here, so giving up only means freeing what was
    // collected.
    if (failed) {
        freeElementList(copies);
        freeMem(r.selection.positions);
        freeMem(r.members);
        freeMem(r.charts);
        freeMem(r.parts);
        showMessage(ids::graph::outOfMemory, 1);
        return 0;
    }
    for (size_t i = 0; i < members.size(); ++i) r.members[i] = members[i];
    r.memberCount = static_cast<int32_t>(members.size());
    for (size_t i = 0; i < charts.size(); ++i) r.charts[i] = charts[i];
    r.chartCount = static_cast<int32_t>(charts.size());
    for (size_t i = 0; i < parts.size(); ++i) r.parts[i] = parts[i];
    r.partCount = static_cast<int32_t>(parts.size());
    // Adds the lists to the container sizes summed above: one chart, three parts and five members
    // add 4 + 48 + 40 = 92 bytes.
    r.selection.byteSize += 4 * r.chartCount + 16 * r.partCount + 8 * r.memberCount;
    r.copies = copies;
    d->modified = 1;
    const int16_t done = applyDissolve(d, &r, 0);
    // A dissolved chart cannot come back: the steps before it go, and the
    // release of this one frees the charts.
    if (done && r.chartCount > 0 && d->frameWindow) clearUndoList(d->frameWindow);
    return done;
}
