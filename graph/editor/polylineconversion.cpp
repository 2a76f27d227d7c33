// Conversion of the selection to polylines and smoothing, with their undo.
#include "graph/editor/polylineconversion.h"

#include "framework/base/alert.h"
#include "framework/base/memory.h"
#include "framework/windows/pointers.h"
#include "framework/windows/menus.h"
#include "framework/windows/undolist.h"
#include "graph/editor/deletion.h"
#include "graph/editor/graphwindow.h"
#include "graph/editor/viewgeometry.h"
#include "graph/model/elementclass.h"
#include "graph/model/elementdispatch.h"
#include "graph/model/elementlist.h"
#include "graph/model/elements/polylineelement.h"
#include "graph/model/graphdocument.h"
#include "graph/model/graphundo.h"
#include "graph/model/recordlist.h"
#include "graphics/geometry.h"
#include "resources/stringids.h"

namespace {

// The elements as they were before the step, and which step it was.
struct ConversionRecord {
    // Filled by snapshotSelectionCopies before anything is changed. The positions say which
    // records to convert again, the copies what to put back, so one record serves both undo
    // handlers.
    ElementSelectionCopies copies;
    int16_t smooth;
};
constexpr int32_t kConversionRecordSize = static_cast<int32_t>(sizeof(ConversionRecord));

StringId conversionText(const ConversionRecord* r) {
    return r->smooth ? ids::grapheditor::undoSmooth : ids::grapheditor::undoToPolylines;
}

// Null for a deleted record as well as a missing one, so the loops below pass over both.
GraphElement* convertedElementAt(GraphDocument* d, int32_t position) {
    auto* e = static_cast<GraphElement*>(getRecord(d->elements, position));
    return e && !isRecordDeleted(e) ? e : nullptr;
}

bool canBecomePolyline(const GraphElement& e) {
    const ElementClass* row = getElementClass(e.type);
    return row && row->toPolyline;
}

// Filter for the plain conversion, handed to snapshotSelectionCopies.
int16_t isConvertible(GraphDocument*, GraphElement* e) {
    return isSelectedUnlocked(*e) && canBecomePolyline(*e) ? 1 : 0;
}

// Filter for smoothing. The element's own selected flag must be set, and groups are refused. A
// polyline qualifies even when its class has no toPolyline entry, since it needs no conversion
// first.
int16_t isSmoothable(GraphDocument*, GraphElement* e) {
    if (!(e->flags & elementflag::selected) || (e->flags & elementflag::locked) || isGroupType(e->type)) return 0;
    return e->type == elementtype::polyline || canBecomePolyline(*e) ? 1 : 0;
}

// Does the work for the first run and for a redo. Type 0 records the step together with its
// element copies; type 1 comes from the undo list and records the same data again; any other type
// converts without recording.
int16_t applyConversionRecord(GraphDocument* d, ConversionRecord* r, int16_t type) {
    const int32_t* positions = r->copies.selection.positions;
    const int32_t n = r->copies.selection.count;
    setPointer(pointershape::wait);
    Rect area{};
    // The old bounds have to be taken before the loop replaces the shapes. When smoothing, the
    // area is measured after the conversion instead.
    if (!r->smooth) unionBoundsAt(d->elements, positions, n, &area, 1, 1);
    // convertToPolyline gets the address of the local pointer and may change it, so elements are
    // looked up by position in each loop rather than kept from one to the next.
    for (int32_t i = 0; i < n; ++i)
        if (GraphElement* e = convertedElementAt(d, positions[i]); e && e->type != elementtype::polyline)
            convertToPolyline(d, &e);
    // A second pass, because smoothPolyline is given polylines: a shape converted by the loop
    // above has that type by now. A failure shows the message for that element and the loop goes
    // on with the next.
    if (r->smooth) {
        unionBoundsAt(d->elements, positions, n, &area, 1, 1);
        for (int32_t i = 0; i < n; ++i)
            if (GraphElement* e = convertedElementAt(d, positions[i]);
                e && e->type == elementtype::polyline && !smoothPolyline(d, e))
                showMessage(ids::graph::outOfMemory, 1);
    }
    updateGroupBoundsAt(d, positions, n);
    Rect after{};
    unionBoundsAt(d->elements, positions, n, &after, 1, 1);
    // One invalidated rectangle then covers the starting outline as well as the new one.
    extendRect(&area, after);
    d->modified = 1;
    setPointer(pointershape::arrow);
    invalidateDocRect(d, area);
    // A recorded step takes over the positions array. Clearing the pointer keeps the freeMem in
    // startConversion from releasing memory the step still uses.
    if (type == 0 &&
        recordUndoWithCopies(d, &r->copies, kConversionRecordSize, restoreConvertedElements, 0, conversionText(r)))
        r->copies.selection.positions = nullptr; // the step's now
    if (type == 1) recordUndo(d, r, kConversionRecordSize, restoreConvertedElements, 1, conversionText(r));
    return 1;
}

// The snapshot must come before applyConversionRecord, which overwrites the elements the copies
// are taken from.
int16_t startConversion(GraphDocument* d, int16_t smooth) {
    if (!d || !confirmChartPartChange(d)) return 0;
    ConversionRecord r{};
    r.copies.selection.selectionRef = -1;
    r.smooth = smooth;
    if (!snapshotSelectionCopies(d, &r.copies, smooth ? isSmoothable : isConvertible)) return 0;
    applyConversionRecord(d, &r, 0);
    freeMem(r.copies.selection.positions); // still ours when nothing was recorded
    if (d->frameWindow) updateUndoMenus(d->frameWindow);
    return 1;
}

} // namespace

// A discarded step is dealt with before the document is checked, so a call without a document
// still reaches the release.
int16_t applyPolylineConversion(QplWindow* view, void* data, int16_t type) {
    GraphDocument* d = graphDocumentOf(view);
    auto* r = static_cast<ConversionRecord*>(data);
    if (releaseDiscardedCopies(d, &r->copies, kConversionRecordSize, type)) return 1;
    return d ? applyConversionRecord(d, r, type) : 0;
}

// Counterpart of applyPolylineConversion: with type 1 each records the other, so undo and redo
// alternate over the same data.
int16_t restoreConvertedElements(QplWindow* view, void* data, int16_t type) {
    GraphDocument* d = graphDocumentOf(view);
    auto* r = static_cast<ConversionRecord*>(data);
    if (releaseDiscardedCopies(d, &r->copies, kConversionRecordSize, type)) return 1;
    if (!d || !r->copies.copies) return 0;
    const ElementSelection& s = r->copies.selection;
    // When this fails, the document is not marked as modified and no opposite step is recorded.
    if (!restoreElements(d, r->copies.copies, s.positions, s.count)) return 0;
    updateGroupBoundsAt(d, s.positions, s.count);
    d->modified = 1;
    if (type == 1) recordUndo(d, r, kConversionRecordSize, applyPolylineConversion, 1, conversionText(r));
    return 1;
}

int16_t convertSelectionToPolylines(GraphDocument* d) { return startConversion(d, 0); }
int16_t smoothSelection(GraphDocument* d) { return startConversion(d, 1); }
