// The charts of a graph document and the elements made of a chart's output.
#include "graph/editor/graphcharts.h"

#include <vector>

#include "framework/base/alert.h"
#include "framework/base/memory.h"
#include "graph/editor/graphwindow.h"
#include "graph/model/elementdispatch.h"
#include "graph/model/elements/groupelement.h"
#include "graph/model/elementlist.h"
#include "graph/model/graphdocument.h"
#include "graph/model/graphprefs.h"
#include "graph/model/graphundo.h"
#include "graph/model/recordlist.h"
#include "resources/stringids.h"

namespace {

// Chart output enters the document as moved records, relinked, chart parts
// kept as chart parts.
constexpr int16_t kChartOutputTransfer = transferflag::move | transferflag::relink | 0x04;
// Undo memory of one chart record.
constexpr int32_t kChartUndoBytes = 8;

// The data of both chart undo records.
struct ChartUndoRecord {
    Chart* chart;
    int32_t selectionRef;
};

const GraphServiceOps* services() { return getGraphServiceOps(); }

// The elements the document's selected count holds.
bool countsAsSelected(const GraphElement& e) {
    return (e.flags & elementflag::selected) && !(e.flags & elementflag::locked);
}

Chart* chartAt(GraphDocument* d, int32_t i) { return *static_cast<Chart**>(getArrayItem(&d->charts, i)); }

GraphElement* elementAt(RecordList* list, int32_t position) {
    auto* e = static_cast<GraphElement*>(getRecord(list, position));
    return e && !isRecordDeleted(e) ? e : nullptr;
}

// Pushes a chart record sharing `ref` (one more user); 0 when it cannot.
int16_t pushChartRecord(GraphDocument* d, Chart* chart, int32_t ref, GraphUndoHandler handler, int16_t shared) {
    auto* r = static_cast<ChartUndoRecord*>(allocMem(sizeof(ChartUndoRecord)));
    if (!r) return 0;
    *r = {chart, ref};
    addSelectionRef(d, ref);
    if (!pushUndoRecord(d, r, handler, shared, ids::grapheditor::undoAddChart)) {
        dropSelectionRef(d, ref);
        freeMem(r);
        return 0;
    }
    addUndoSize(d, kChartUndoBytes);
    return 1;
}

// Release of either record: the reference goes with its last user, and with
// it a removed chart that can no longer come back.
void releaseChartRecord(QplWindow* view, GraphDocument* d, ChartUndoRecord* r, bool removal) {
    dropSelectionRef(d, r->selectionRef);
    if (!isSelectionRefUsed(d, r->selectionRef)) {
        freeSelectionRef(d, r->selectionRef);
        if (removal) {
            if (services() && services()->freeChart)
                services()->freeChart(view, r->chart);
            else
                removeChartFromGraph(d->frameWindow, r->chart);
        }
    }
    releaseUndoSize(d, kChartUndoBytes);
    freeMem(r);
}

// Elements that entered the list from another one carry negated group
// numbers: groups relink their members, the rest become top-level.
void relinkGroups(GraphDocument* d) { fixGroupsAfterLoad(d); }

GraphElement* groupOf(GraphDocument* d, const GraphElement* e) {
    return e->groupNumber > 0 ? static_cast<GraphElement*>(getGroupElement(d->elements, e->groupNumber)) : nullptr;
}

// The outermost group that holds `e` (itself when it is top-level); the
// chain is bounded by the number of groups, so a damaged chain ends.
GraphElement* topLevelOf(GraphDocument* d, GraphElement* e) {
    for (int32_t steps = countGroups(d->elements); steps >= 0; --steps) {
        GraphElement* group = groupOf(d, e);
        if (!group) return e;
        e = group;
    }
    return e;
}

// Takes the marked elements out of the document again after a failed
// transfer.
void removeMarked(GraphDocument* d) {
    const int32_t n = countRecords(d->elements, 1);
    for (int32_t i = 1; i <= n; ++i) {
        GraphElement* e = elementAt(d->elements, i);
        if (!e || !(e->flags & elementflag::inserting)) continue;
        if (countsAsSelected(*e)) --d->selectedCount;
        if (isGroupType(e->type)) unregisterGroup(d->elements, reinterpret_cast<GroupElement*>(e)->ownGroupNumber);
        if (!destroyElement(d, e)) markRecordDeleted(d->elements, e);
    }
    compactRecordList(d->elements);
}

// The new elements take their group's selection: members of a selected,
// unlocked top-level element are selected through it, others not at all.
// Clears the insertion marks.
void settleInserted(GraphDocument* d, int16_t groupNumber) {
    bool throughGroup = false;
    if (groupNumber != 0) {
        if (auto* group = static_cast<GraphElement*>(getGroupElement(d->elements, groupNumber))) {
            updateBoundsUpward(d, group);
            const GraphElement* top = topLevelOf(d, group);
            throughGroup = (top->flags & elementflag::selected) && !(top->flags & elementflag::locked);
        }
    }
    const int32_t n = countRecords(d->elements, 1);
    for (int32_t i = 1; i <= n; ++i) {
        GraphElement* e = elementAt(d->elements, i);
        if (!e || !(e->flags & elementflag::inserting)) continue;
        e->flags &= static_cast<uint8_t>(~elementflag::inserting);
        if (e->groupNumber == 0) continue;
        if (countsAsSelected(*e)) --d->selectedCount;
        e->flags &= static_cast<uint8_t>(~(elementflag::selected | elementflag::memberSelected));
        if (throughGroup) e->flags |= elementflag::memberSelected;
    }
}

// Moves the converted elements of `temporary` into the document; 0 after the
// first transfer that fails (reported).
int16_t transferOutput(GraphDocument* d, RecordList* temporary, int32_t position, int16_t groupNumber) {
    const int32_t count = countRecords(temporary, 1);
    for (int32_t i = 1; i <= count; ++i) {
        const int32_t target = position < 1 ? -1 : position + i - 1;
        GraphElement* e = transferElement(d, temporary, d->elements, i, kChartOutputTransfer, target);
        if (!e) {
            showMessage(ids::graph::outOfMemory, 1);
            return 0;
        }
        e->flags |= elementflag::inserting;
        if (e->groupNumber == 0) e->groupNumber = groupNumber;
    }
    return 1;
}

} // namespace

int16_t addChartToGraph(QplWindow* frame, Chart* chart) {
    GraphDocument* d = graphDocumentOf(frame);
    if (!d) return 0;
    return appendArrayItem(&d->charts, &chart) ? 1 : 0;
}

void removeChartFromGraph(QplWindow* frame, Chart* chart) {
    GraphDocument* d = graphDocumentOf(frame);
    if (!d) return;
    for (int32_t i = 0; i < d->charts.count; ++i)
        if (chartAt(d, i) == chart) {
            deleteArrayItem(&d->charts, i);
            return;
        }
}

int16_t addChartWithUndo(QplWindow* frame, Chart* chart) {
    GraphDocument* d = graphDocumentOf(frame);
    if (!d) return 0;
    if (!addChartToGraph(frame, chart)) {
        abandonUndo(d, 0);
        return 0;
    }
    if (!d->undoEnabled) return 1;
    const int32_t ref = newSelectionRef(d);
    if (ref < 0) {
        abandonUndo(d, 0);
        return 0;
    }
    // The reference's first user is the record about to be pushed.
    dropSelectionRef(d, ref);
    if (!pushChartRecord(d, chart, ref, undoAddChart, 0)) {
        freeSelectionRef(d, ref);
        abandonUndo(d, 0);
        return 0;
    }
    return 1;
}

int16_t undoAddChart(QplWindow* view, void* data, int16_t type) {
    GraphDocument* d = graphDocumentOf(view);
    auto* r = static_cast<ChartUndoRecord*>(data);
    if (!d || !r) return 0;
    if (type == -1) {
        releaseChartRecord(view, d, r, false);
        return 1;
    }
    if (services() && services()->removeChartElements) services()->removeChartElements(d, r->chart);
    if (type == 1) return pushChartRecord(d, r->chart, r->selectionRef, undoRemoveChart, 1);
    return 1;
}

int16_t undoRemoveChart(QplWindow* view, void* data, int16_t type) {
    GraphDocument* d = graphDocumentOf(view);
    auto* r = static_cast<ChartUndoRecord*>(data);
    if (!d || !r) return 0;
    if (type == -1) {
        releaseChartRecord(view, d, r, true);
        return 1;
    }
    if (services() && services()->recalculateChart) services()->recalculateChart(view, r->chart);
    if (type == 1) return pushChartRecord(d, r->chart, r->selectionRef, undoAddChart, 1);
    return 1;
}

void updateBoundsUpward(GraphDocument* d, GraphElement* e) {
    if (!d || !e) return;
    computeElementBounds(d, e);
    for (int32_t steps = countGroups(d->elements); steps > 0; --steps) {
        e = groupOf(d, e);
        if (!e) return;
        computeElementBounds(d, e);
    }
}

int16_t insertChartOutput(QplWindow* frame, Chart* chart, int32_t position, int16_t groupNumber) {
    GraphDocument* d = graphDocumentOf(frame);
    if (!d) return 0;
    RecordList* temporary = newRecordList();
    if (!temporary) {
        showMessage(ids::graph::outOfMemory, 1);
        return 0;
    }
    RecordList* own = d->elements;
    d->elements = temporary;
    const bool converted =
        !services() || !services()->chartOutputToElements || services()->chartOutputToElements(d, chart) == 1;
    if (!converted) {
        d->elements = own;
        freeElementList(temporary);
        return 0;
    }
    relinkGroups(d);
    d->elements = own;
    const bool transferred = transferOutput(d, temporary, position, groupNumber) != 0;
    if (!transferred) {
        removeMarked(d);
    } else {
        relinkGroups(d);
        settleInserted(d, groupNumber);
        // A chart a chart command made is content the user has not saved yet,
        // in a new window as in a chosen one.
        if (services() && services()->takeNewChartFlag && services()->takeNewChartFlag(chart) &&
            addChartWithUndo(frame, chart))
            d->modified = 1;
    }
    d->undoEnabled = graphPreferences().undoOn;
    freeElementList(temporary);
    return 1;
}
