// Duplicate, fit, move and resize of the selection, and their undo records.
#include "graph/editor/arrange.h"

#include <cmath>
#include <cstdlib>

#include "framework/base/alert.h"
#include "framework/base/dynarray.h"
#include "framework/base/memory.h"
#include "framework/windows/menus.h"
#include "framework/windows/pointers.h"
#include "framework/windows/undolist.h"
#include "graph/editor/chartpartops.h"
#include "graph/editor/deletion.h"
#include "graph/editor/graphwindow.h"
#include "graph/editor/selection.h"
#include "graph/editor/snapping.h"
#include "graph/editor/viewgeometry.h"
#include "graph/model/elementdispatch.h"
#include "graph/model/elementlist.h"
#include "graph/model/elements/groupelement.h"
#include "graph/model/elementtransform.h"
#include "graph/model/graphdocument.h"
#include "graph/model/graphundo.h"
#include "graph/model/recordlist.h"
#include "graphics/geometry.h"
#include "resources/stringids.h"

namespace {

// The shift its handler applies to the recorded elements. In the undo list it holds the way back:
// a move by (50, 0) is stored as (-50, 0).
struct MoveRecord {
    ElementSelection selection;
    int32_t dx, dy;
};

// Describes the change that maps the rectangle `from` onto `to`. Undoing it is the same operation
// with the two swapped, so no element sizes are stored.
struct ResizeRecord {
    ElementSelection selection;
    Rect from;
    Rect to;
    int16_t mode;
};

constexpr int32_t kMoveRecordSize = static_cast<int32_t>(sizeof(MoveRecord));
constexpr int32_t kResizeRecordSize = static_cast<int32_t>(sizeof(ResizeRecord));
constexpr int32_t kDuplicateOffset = 2000;
// Copies entering the document: relinked group numbers, chart parts kept
// and bound to copied charts.
constexpr int16_t kDuplicateFlags = transferflag::relink | 0x04 | 0x08;
constexpr int32_t kInsertRecordSize = static_cast<int32_t>(sizeof(ElementSelectionCopies));

// Null for a deleted record as well as a missing one; positions count from 1, and callers skip the
// nulls.
GraphElement* elementAt(GraphDocument* d, int32_t position) {
    auto* e = static_cast<GraphElement*>(getRecord(d->elements, position));
    return e && !isRecordDeleted(e) ? e : nullptr;
}

void refreshMenus(GraphDocument* d) {
    if (d->frameWindow) updateUndoMenus(d->frameWindow);
}

// Invalidates the two areas as one rectangle when they overlap.
void invalidateBoth(GraphDocument* d, const Rect& before, const Rect& after) {
    // Areas that don't overlap are invalidated one by one, so a move across the page does not
    // redraw everything in between.
    Rect cut{};
    if (overlapRect(&cut, before, after)) {
        Rect both = before;
        extendRect(&both, after);
        invalidateDocRect(d, both);
        return;
    }
    invalidateDocRect(d, before);
    invalidateDocRect(d, after);
}

// Moves and redraws without recording anything. applyMoveRecord adds the inverse itself, and
// nudgeSelection corrects the record already in the undo list.
void moveRecorded(GraphDocument* d, const ElementSelection& s, int32_t dx, int32_t dy) {
    Rect before{}, after{};
    unionBoundsAt(d->elements, s.positions, s.count, &before, 1, 1);
    for (int32_t i = 0; i < s.count; ++i)
        if (GraphElement* e = elementAt(d, s.positions[i])) moveElement(d, e, dx, dy);
    d->modified = 1;
    unionBoundsAt(d->elements, s.positions, s.count, &after, 1, 1);
    invalidateBoth(d, before, after);
}

int16_t applyMoveRecord(GraphDocument* d, MoveRecord* r, int16_t type) {
    moveRecorded(d, r->selection, r->dx, r->dy);
    // Type 0 comes from a fresh move and type 1 from a replay; both are handed on to recordUndo
    // with the inverse. Another type only moves the elements.
    if (type == 0 || type == 1) {
        MoveRecord inverse = *r;
        inverse.dx = -r->dx;
        inverse.dy = -r->dy;
        recordUndo(d, &inverse, kMoveRecordSize, applyMove, type, ids::grapheditor::undoMove);
        if (type == 0) r->selection.positions = nullptr;
    }
    return 1;
}

// Plain groups follow their members: after a move or a scale their boxes
// are the unions of the members' boxes, recomputed for all groups in one
// pass over the list (a pass per group would make many groups quadratic).
void fitGroupsAfterTransform(GraphDocument* d, const ElementTransform& t) {
    // Flags of 0 mean the transform changes nothing, the same test with which resizeSelection
    // gives up early, so the boxes need no new pass.
    if (t.flags != 0) updateAllGroupBounds(d);
}

int16_t applyResizeRecord(GraphDocument* d, ResizeRecord* r, int16_t type) {
    setPointer(pointershape::wait);
    ElementTransform t{};
    // `to` is passed by pointer, so the inverse further down is built from whatever value this
    // call leaves in it.
    makeRectTransform(&t, r->from, &r->to, r->mode);
    Rect before{}, after{};
    unionBoundsAt(d->elements, r->selection.positions, r->selection.count, &before, 1, 1);
    // Plain groups are passed over because their boxes are recomputed from the members just below;
    // scaling them here as well would be overwritten.
    for (int32_t i = 0; i < r->selection.count; ++i)
        if (GraphElement* e = elementAt(d, r->selection.positions[i]); e && e->type != elementtype::group)
            transformElement(d, e, &t);
    fitGroupsAfterTransform(d, t);
    d->modified = 1;
    unionBoundsAt(d->elements, r->selection.positions, r->selection.count, &after, 1, 1);
    setPointer(pointershape::arrow);
    extendRect(&before, after);
    invalidateDocRect(d, before);
    if (type == 0 || type == 1) {
        // If the resize took a width from 100 to 200, the inverse maps 200 back to 100. The copy
        // shares the positions array with r.
        ResizeRecord inverse = *r;
        inverse.from = r->to;
        inverse.to = r->from;
        recordUndo(d, &inverse, kResizeRecordSize, applyRectTransform, type, ids::grapheditor::undoResize);
    }
    return 1;
}

bool hasSelectedChartPart(GraphDocument* d) {
    const int32_t n = countRecords(d->elements, 1);
    for (int32_t i = 1; i <= n; ++i) {
        GraphElement* e = elementAt(d, i);
        if (e && e->type == elementtype::chartPart && isSelectedUnlocked(*e)) return true;
    }
    return false;
}

// Charts of the selection that are copied along: all their parts must be
// selected, or the user drops them and the parts are copied alone.
bool chooseChartsToCopy(GraphDocument* d, DynArray* charts) {
    // False makes duplicateSelection give up before anything is copied. On true, `charts` lists
    // the charts to clone, and it may be empty.
    if (!collectMarkedCharts(d, charts)) return false;
    if (charts->count == 0 || areChartsFullySelected(d, charts)) return true;
    // Answer 0 selects the missing parts, so that the charts are copied whole. Another answer
    // empties the list, and the parts are copied without their charts.
    if (askMessage(ids::grapheditor::duplicateWholeCharts) == 0) return selectChartParts(d, charts) != 0;
    // Only the count is reset; the array's storage stays and is freed by duplicateSelection.
    charts->count = 0;
    return true;
}

} // namespace

int16_t applyMove(QplWindow* view, void* data, int16_t type) {
    GraphDocument* d = graphDocumentOf(view);
    auto* r = static_cast<MoveRecord*>(data);
    // Type -1 discards the record: its selection and undo size are given back to the document, if
    // there is one, and the block itself is freed either way.
    if (type == -1) {
        if (d) {
            releaseSelectionRecord(d, &r->selection);
            releaseUndoSize(d, kMoveRecordSize);
        }
        freeMem(r);
        return 1;
    }
    return d ? applyMoveRecord(d, r, type) : 0;
}

int16_t applyRectTransform(QplWindow* view, void* data, int16_t type) {
    GraphDocument* d = graphDocumentOf(view);
    auto* r = static_cast<ResizeRecord*>(data);
    if (type == -1) {
        if (d) {
            releaseSelectionRecord(d, &r->selection);
            releaseUndoSize(d, kResizeRecordSize);
        }
        freeMem(r);
        return 1;
    }
    return d ? applyResizeRecord(d, r, type) : 0;
}

// Transforms the selection without recording an undo step or invalidating anything; both are left
// to the caller.
int16_t transformSelection(GraphDocument* d, const Rect& from, Rect* to, int16_t mode) {
    ElementTransform t{};
    makeRectTransform(&t, from, to, mode);
    // Planned only when the size changes, and before any element is touched, since the plan is
    // worked out from the charts as they are. It is applied after the loop, when the elements have
    // their new shape.
    void* plan = from.w != to->w || from.h != to->h ? planChartRescale(d, from, *to, mode) : nullptr;
    const int32_t n = countRecords(d->elements, 1);
    for (int32_t i = 1; i <= n; ++i) {
        GraphElement* e = elementAt(d, i);
        if (e && isSelectedUnlocked(*e) && e->type != elementtype::group) transformElement(d, e, &t);
    }
    fitGroupsAfterTransform(d, t);
    applyChartRescale(d, plan);
    freeChartRescale(plan);
    d->modified = 1;
    return 1;
}

// Neither records nor invalidates; duplicateSelection does both once the copies are in place.
void shiftSelection(GraphDocument* d, int32_t dx, int32_t dy) {
    const int32_t n = countRecords(d->elements, 1);
    for (int32_t i = 1; i <= n; ++i) {
        GraphElement* e = elementAt(d, i);
        if (e && isSelectedUnlocked(*e)) moveElement(d, e, dx, dy);
    }
    d->modified = 1;
}

int16_t duplicateSelection(GraphDocument* d, int32_t dx, int32_t dy) {
    DynArray charts{}, copiedCharts{};
    initArrayStep(&charts, sizeof(void*), 4);
    initArrayStep(&copiedCharts, sizeof(void*), 4);
    if (!chooseChartsToCopy(d, &charts)) {
        freeArray(&charts);
        return 0;
    }
    if (charts.count > 0 && !cloneCharts(d, &charts, &copiedCharts)) showMessage(ids::graph::outOfMemory, 1);
    freeArray(&charts);
    drawSelectionMarks(d, 0);
    // Read once, so copies that lengthen the list during the loop do not extend it.
    const int32_t n = countRecords(d->elements, 1);
    for (int32_t p = 1; p <= n; ++p) {
        GraphElement* e = elementAt(d, p);
        if (!e || !isSelectedUnlocked(*e)) continue;
        GraphElement* copy = transferElement(d, d->elements, d->elements, p, kDuplicateFlags, -1);
        if (!copy) {
            showMessage(ids::graph::outOfMemory, 1);
            fixGroupsAfterLoad(d);
            freeArray(&copiedCharts);
            return 0;
        }
        if (!isGroupType(copy->type)) computeElementBounds(d, copy);
        // The original is deselected as soon as its copy exists. The shift, the redraw and the
        // undo snapshot below all work on the selection and must not take in the originals.
        setElementSelected(d, e, 0);
    }
    d->modified = 1;
    fixGroupsAfterLoad(d);
    attachLoadedCharts(d, 1);
    // The shift comes after the groups and charts have been put in order, and before the area and
    // the snapshot are taken, so both see the copies where they end up.
    shiftSelection(d, dx, dy);
    Rect area{0, 0, 0, 0};
    unionSelectedBounds(d->elements, &area, 1);
    invalidateDocRect(d, area);
    ElementSelectionCopies s{};
    s.selection.selectionRef = -1;
    if (snapshotSelection(d, &s.selection, nullptr)) {
        if (copiedCharts.count > 0) {
            s.charts = static_cast<DynArray*>(allocMem(sizeof(DynArray)));
            // The struct copy hands the array's storage to the record, so copiedCharts must not be
            // freed after this. If there were no charts or the allocation failed, the next line
            // frees it instead.
            if (s.charts) *s.charts = copiedCharts;
        }
        if (!s.charts) freeArray(&copiedCharts);
        // A refused record leaves the chart list with this function: first the array's storage is
        // freed, then the block that holds it.
        if (!recordUndo(d, &s, kInsertRecordSize, undoElementInsertion, 0, ids::grapheditor::undoDuplicate) &&
            s.charts) {
            freeArray(s.charts);
            freeMem(s.charts);
        }
    } else {
        freeArray(&copiedCharts);
    }
    refreshMenus(d);
    return 1;
}

int16_t duplicateCommand(GraphDocument* d) {
    int32_t step = 0;
    int16_t fromStart = 0;
    getSnapGrid(d, &step, &fromStart);
    // A whole grid step keeps each copy in the same place relative to the grid as its original.
    // Without a step the fixed 2000 is used.
    const int32_t offset = step > 0 ? step : kDuplicateOffset;
    return duplicateSelection(d, offset, offset);
}

int16_t fitSelectionToRect(GraphDocument* d, Rect* target, int16_t fitKind) {
    Rect b{0, 0, 0, 0};
    // An empty selection or one without width or height is refused, because the ratios below
    // divide by both.
    if (unionSelectedBounds(d->elements, &b, 0) == 0 || b.w == 0 || b.h == 0) return 0;
    const int32_t cx = target->x + ((target->w - 1) >> 1), cy = target->y + ((target->h - 1) >> 1);
    const double rx = double(target->w) / b.w, ry = double(target->h) / b.h;
    int16_t mode = 0;
    switch (fitKind) {
        // Keeps the size and only centres: a selection 40 wide around cx 50 starts at x 30.
        case 8: *target = {cx - (b.w >> 1), cy - (b.h >> 1), b.w, b.h}; break;
        // The height fills the target and the width follows. A 200 x 100 selection in a 300 x 50
        // target has ry 0.5, so w becomes 100 and x moves right by 100, which keeps the result
        // centred.
        case 1: {
            const int32_t w = clampCoordinate(b.w * ry);
            target->x -= (w - target->w) / 2;
            target->w = w;
            mode = 1;
            break;
        }
        // The width fills the target and the height follows: the same selection and target give rx
        // 1.5, h 150, and y lowered by 50.
        case 2: {
            const int32_t h = clampCoordinate(b.h * rx);
            target->y -= (h - target->h) / 2;
            target->h = h;
            mode = 1;
            break;
        }
        default:
            // Stretched into the box (4, and each tile of 16): sizes scale
            // along, as with the kinds that keep proportions, so that texts
            // and line widths stay in scale with the fitted copy.
            mode = 1;
            break;
    }
    const int16_t result = transformSelection(d, b, target, mode);
    // `target` also carries the result: the caller gets back the bounds the selection really has
    // after the transform.
    unionSelectedBounds(d->elements, target, 0);
    return result;
}

void resizeSelection(GraphDocument* d, const Rect& from, Rect to, int16_t mode) {
    ElementTransform t{};
    makeRectTransform(&t, from, &to, mode);
    if (t.flags == 0) {
        // Paths that leave the elements unchanged call drawSelectionMarks themselves; a resize
        // that is carried out redraws through the invalidation in applyResizeRecord.
        drawSelectionMarks(d, 0);
        return;
    }
    // Has to be planned while the elements still have their old sizes. From here on every exit
    // must free the plan, including the refusal below.
    void* plan = planChartRescale(d, from, to, mode);
    // A nonzero answer cancels the resize. The question comes up only when the setting asks for it
    // and a chart part is selected.
    if (askBeforeChartPartChange && hasSelectedChartPart(d) &&
        askMessage(ids::grapheditor::confirmChartPartResize) != 0) {
        drawSelectionMarks(d, 0);
        freeChartRescale(plan);
        return;
    }
    ResizeRecord r{};
    r.selection.selectionRef = -1;
    if (snapshotSelection(d, &r.selection, nullptr)) {
        r.from = from;
        r.to = to;
        r.mode = mode;
        applyResizeRecord(d, &r, 0);
    } else {
        drawSelectionMarks(d, 0);
    }
    applyChartRescale(d, plan);
    freeChartRescale(plan);
    refreshMenus(d);
}

void moveSelectionBy(GraphDocument* d, int32_t dx, int32_t dy) {
    // The move is refused as a whole as soon as one flagged curve is counted; nothing is moved in
    // part.
    if (countFlaggedCurves(d) > 0) {
        showMessage(ids::grapheditor::moveRefusedFlaggedCurves, 1);
        drawSelectionMarks(d, 0);
        return;
    }
    MoveRecord r{};
    r.selection.selectionRef = -1;
    if (!snapshotSelection(d, &r.selection, nullptr)) return;
    r.dx = dx;
    r.dy = dy;
    applyMoveRecord(d, &r, 0);
    refreshMenus(d);
}

void nudgeSelection(GraphDocument* d, int32_t dx, int32_t dy) {
    UndoEntry* entry = d->frameWindow ? peekUndoEntry(d->frameWindow) : nullptr;
    auto* record = entry ? static_cast<UndoRecord*>(entry->record) : nullptr;
    // Repeated nudges share one undo step. That needs the flag still set and the newest undo entry
    // to be a move, otherwise an ordinary recorded move starts a new step.
    if (d->nudging == 1 && record && record->kind == 0 && record->handler == applyMove) {
        auto* r = static_cast<MoveRecord*>(record->data);
        // Moves the elements named in the record, not the present selection, so `nudging` must not
        // stay 1 once the selection has changed.
        moveRecorded(d, r->selection, dx, dy);
        // The record holds the way back, so the step is subtracted: three nudges by 10 leave dx at
        // -10, -20 and then -30, and one undo returns the whole distance.
        r->dx -= dx;
        r->dy -= dy;
    } else {
        moveSelectionBy(d, dx, dy);
    }
    d->nudging = 1;
}
