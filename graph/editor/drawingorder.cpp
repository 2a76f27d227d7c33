// To front, to back and one step forward or backward, with their undo records.
#include "graph/editor/drawingorder.h"

#include <cstring>

#include "framework/base/alert.h"
#include "framework/base/dynarray.h"
#include "framework/base/memory.h"
#include "framework/windows/canvas.h"
#include "framework/windows/menus.h"
#include "framework/windows/undolist.h"
#include "graph/editor/chartpartops.h"
#include "graph/editor/graphwindow.h"
#include "graph/editor/hittest.h"
#include "graph/editor/viewgeometry.h"
#include "graph/model/elementdispatch.h"
#include "graph/model/elementlist.h"
#include "graph/model/graphdocument.h"
#include "graph/model/graphundo.h"
#include "graph/model/recordlist.h"
#include "resources/stringids.h"

namespace {

// The mode travels in the undo record, so a redo works out the same kind of move again from it.
// orderText and blockStart treat every value other than the first three as backward.
enum OrderMode : int16_t { toBack = 0, toFront = 1, forward = 2, backward = 3 };

// The selection's positions, where its block starts after the move (0: the
// step moved nothing), and the kind of move.
struct OrderRecord {
    // The positions are 1-based and strictly ascending; permuteRecords refuses anything else.
    ElementSelection selection;
    int32_t start;
    int16_t mode;
};
// recordUndo is given this size and releaseOrderRecord gives the same amount back, so both must
// use the one constant.
constexpr int32_t kOrderRecordSize = static_cast<int32_t>(sizeof(OrderRecord));

StringId orderText(int16_t mode) {
    switch (mode) {
        case toFront: return ids::grapheditor::undoToFront;
        case toBack: return ids::grapheditor::undoToBack;
        case forward: return ids::grapheditor::undoForward;
        default: return ids::grapheditor::undoBackward;
    }
}

// The key of the chart the element at the position belongs to (through its
// outermost chart part), or 0.
int32_t chartRefAt(GraphDocument* d, int32_t position) {
    // 0 stands for "no chart" and also covers an empty position, a deleted record and an element
    // without an outermost group.
    auto* e = static_cast<GraphElement*>(getRecord(d->elements, position));
    if (!e || isRecordDeleted(e)) return 0;
    GraphElement* top = outermostGroup(d, e, 1);
    int32_t ref = 0;
    return top && getElementProperty(top, propertycode::chartRef, &ref) ? ref : 0;
}

bool sameChart(GraphDocument* d, int32_t a, int32_t b) {
    // Without the test against 0, two neighbouring elements outside any chart would both give 0
    // and count as one block.
    const int32_t ra = chartRefAt(d, a);
    return ra != 0 && ra == chartRefAt(d, b);
}

// Where the selection's block starts after the move; 0 when nothing moves.
int32_t blockStart(GraphDocument* d, const ElementSelection& s, int16_t mode) {
    const int32_t n = countRecords(d->elements, 1);
    const int32_t k = s.count;
    switch (mode) {
        // With 10 records and 3 selected the block starts at 8 and fills 8 to 10.
        case toFront: return n - k + 1;
        case toBack: return 1;
        case forward: {
            // The last selected position decides. Take positions 2 and 4 of 8, with parts of one
            // chart at 5 and 6: t starts at 5, grows to 6, and the block starts at 6 - 2 + 1 = 5.
            // The other records from 1, 3, 5 and 6 then fill the first four places, so the
            // selection lands just behind the chart.
            if (s.positions[k - 1] >= n) return 0;
            int32_t t = s.positions[k - 1] + 1;
            while (t < n && sameChart(d, t, t + 1)) ++t;
            return t - k + 1;
        }
        default: {
            // The mirror case goes by the first selected position. With positions 5 and 7 and one
            // chart at 3 and 4, t runs from 4 down to 3, and the block takes 3 and 4 while the
            // chart moves up.
            if (s.positions[0] <= 1) return 0;
            int32_t t = s.positions[0] - 1;
            while (t > 1 && sameChart(d, t, t - 1)) --t;
            return t;
        }
    }
}

void invalidateSelection(GraphDocument* d, const ElementSelection& s) {
    // The area is looked up through the stored positions, so this must run while the selected
    // records stand there: before the gather in applyOrderRecord, after the scatter in
    // restoreOrderRecord.
    Rect area{};
    if (unionBoundsAt(d->elements, s.positions, s.count, &area, 1, 1) > 0) invalidateDocRect(d, area);
}

int16_t applyOrderRecord(GraphDocument* d, OrderRecord* r, int16_t type) {
    // Serves both the first step (type 0, from changeOrder) and a later call through
    // applyDrawingOrder. blockStart reads the first and last position, so an empty selection has
    // to be turned away here.
    if (r->selection.count < 1) return 0;
    r->start = blockStart(d, r->selection, r->mode);
    invalidateSelection(d, r->selection);
    // A start of 0 skips the gather, but the step is still recorded below.
    if (r->start > 0 && !gatherRecords(d->elements, r->selection.positions, r->selection.count, r->start)) {
        showMessage(ids::graph::outOfMemory, 1);
        return 0;
    }
    d->modified = 1;
    if (type == 0 || type == 1) {
        // A new step owns the positions once recorded; a failed record
        // leaves them with the caller unless it freed them already.
        if (recordUndo(d, r, kOrderRecordSize, restoreDrawingOrder, type, orderText(r->mode)) && type == 0)
            r->selection.positions = nullptr;
    }
    // 1 also stands for a step that moved nothing or that recordUndo did not take; 0 means an
    // empty selection or a failed gather.
    return 1;
}

int16_t restoreOrderRecord(GraphDocument* d, OrderRecord* r, int16_t type) {
    // Uses the start saved by applyOrderRecord. blockStart could not give it again, because it
    // would read the order as it is after the move.
    if (r->start > 0 && !scatterRecords(d->elements, r->selection.positions, r->selection.count, r->start)) {
        showMessage(ids::graph::outOfMemory, 1);
        return 0;
    }
    invalidateSelection(d, r->selection);
    d->modified = 1;
    // Names applyDrawingOrder as the handler, while applyOrderRecord names restoreDrawingOrder, so
    // the two take turns on the same record.
    if (type == 1) recordUndo(d, r, kOrderRecordSize, applyDrawingOrder, 1, orderText(r->mode));
    return 1;
}

// Either handler ends up here for type -1. The record itself goes last, since its selection is
// still needed for the release.
int16_t releaseOrderRecord(GraphDocument* d, OrderRecord* r) {
    if (d) {
        releaseSelectionRecord(d, &r->selection);
        releaseUndoSize(d, kOrderRecordSize);
    }
    freeMem(r);
    return 1;
}

// Every part of a chart with a selected part joins the selection.
void extendToWholeCharts(GraphDocument* d) {
    DynArray charts{};
    initArrayStep(&charts, sizeof(void*), 4);
    if (collectMarkedCharts(d, &charts) && charts.count > 0) {
        // The marked parts grow beyond the old selection, so the whole view is repainted, not just
        // one element's box.
        selectChartParts(d, &charts);
        if (d->viewWindow) invalidateWindow(d->viewWindow, nullptr);
    }
    freeArray(&charts);
}

int16_t changeOrder(GraphDocument* d, int16_t mode) {
    if (!d) return 0;
    // Must come before the snapshot, or the recorded positions would miss the chart parts added
    // here and the move would tear a chart apart.
    extendToWholeCharts(d);
    OrderRecord r{};
    r.selection.selectionRef = -1;
    r.mode = mode;
    if (!snapshotSelection(d, &r.selection, nullptr)) return 0;
    const int16_t done = applyOrderRecord(d, &r, 0);
    freeMem(r.selection.positions); // still ours when nothing was recorded
    if (d->frameWindow) updateUndoMenus(d->frameWindow);
    return done;
}

// One pass over the list: each record goes to its place in a new item
// array. `toBlock` gathers the positions into the block, else scatters the
// block back to the positions.
int16_t permuteRecords(RecordList* list, const int32_t* positions, int32_t k, int32_t start, bool toBlock) {
    // An empty block counts as done, not as an error.
    if (!list || k < 1) return 1;
    const int32_t n = list->count;
    if (start < 1 || start + k - 1 > n) return 0;
    // Strictly ascending positions let the single cursor `picked` below find each of them in one
    // pass; a duplicate would never be matched.
    for (int32_t i = 0; i < k; ++i)
        if (positions[i] < 1 || positions[i] > n || (i > 0 && positions[i] <= positions[i - 1])) return 0;
    // The new order is built aside, so a return before the final copy leaves the list untouched.
    auto** out = static_cast<void**>(allocMem(sizeof(void*) * size_t(n)));
    if (!out) return 0;
    int32_t picked = 0, other = 0;
    for (int32_t j = 1; j <= n; ++j) {
        const bool isPicked = picked < k && positions[picked] == j;
        // The place of the next unselected record in the gathered order, stepping over the block.
        // With start 5 and k 2 the first four go to indexes 0 to 3 and the fifth to 6.
        const int32_t otherIndex = other < start - 1 ? other : other + k;
        // Gathering positions 2 and 4 of A B C D E at start 4 gives A C E B D; scattering with the
        // same values reads those places again and gives A B C D E.
        if (toBlock) {
            if (isPicked)
                out[start - 1 + picked++] = list->items[j - 1];
            else
                out[otherIndex] = list->items[j - 1], ++other;
        } else {
            if (isPicked)
                out[j - 1] = list->items[start - 1 + picked++];
            else
                out[j - 1] = list->items[otherIndex], ++other;
        }
    }
    // Just the pointers change places; the records and the list's count stay as they are.
    std::memcpy(list->items, out, sizeof(void*) * size_t(n));
    freeMem(out);
    return 1;
}

} // namespace

int16_t gatherRecords(RecordList* list, const int32_t* positions, int32_t k, int32_t start) {
    return permuteRecords(list, positions, k, start, true);
}

// Undoes a gather only when given the same positions, k and start, which is why the undo record
// keeps them all.
int16_t scatterRecords(RecordList* list, const int32_t* positions, int32_t k, int32_t start) {
    return permuteRecords(list, positions, k, start, false);
}

int16_t applyDrawingOrder(QplWindow* view, void* data, int16_t type) {
    GraphDocument* d = graphDocumentOf(view);
    auto* r = static_cast<OrderRecord*>(data);
    // The release is handled before the document is checked, so the record is freed even when the
    // view has none.
    if (type == -1) return releaseOrderRecord(d, r);
    return d ? applyOrderRecord(d, r, type) : 0;
}

int16_t restoreDrawingOrder(QplWindow* view, void* data, int16_t type) {
    GraphDocument* d = graphDocumentOf(view);
    auto* r = static_cast<OrderRecord*>(data);
    if (type == -1) return releaseOrderRecord(d, r);
    return d ? restoreOrderRecord(d, r, type) : 0;
}

int16_t bringToFront(GraphDocument* d) { return changeOrder(d, toFront); }
int16_t sendToBack(GraphDocument* d) { return changeOrder(d, toBack); }
int16_t bringForward(GraphDocument* d) { return changeOrder(d, forward); }
int16_t sendBackward(GraphDocument* d) { return changeOrder(d, backward); }
