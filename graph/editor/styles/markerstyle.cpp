// The marker command and its undo step.
#include "graph/editor/styles/markerstyle.h"

#include <cstring>

#include "framework/windows/pointers.h"
#include "framework/windows/window.h"
#include "graph/editor/chartpartops.h"
#include "graph/editor/graphwindow.h"
#include "graph/editor/hittest.h"
#include "graph/editor/selection.h"
#include "graph/editor/styles/stylechange.h"
#include "graph/editor/viewmapping.h"
#include "graph/model/elementdispatch.h"
#include "graph/model/graphdocument.h"
#include "graph/model/recordlist.h"
#include "resources/stringids.h"

namespace {

// Marker, outline and fill: the new values and what each element saves.
struct MarkerValues {
    MarkerRecord marker;
    ElementLineAttr line;
    ElementFillAttr fill;
};
// applyStyleChange copies this struct into the fixed values block of the undo record and refuses
// anything larger.
static_assert(sizeof(MarkerValues) <= kStyleValuesSize);

// Positions count from 1. The result can be null, which the loops below test before using it.
GraphElement* elementAtMarkerStyle(GraphDocument* d, int32_t position) {
    return static_cast<GraphElement*>(getRecord(d->elements, position));
}

// Groups are taken but passed over, and so are the markers inside a
// selected group (their flag is only memberSelected): they keep their markers.
// Chart parts are left out: their curves take the marker in a step of
// their own.
int16_t takesMarker(GraphDocument*, GraphElement* e) {
    if (!isSelectedUnlocked(*e) || e->type == elementtype::chartPart) return 0;
    if (isGroupType(e->type)) return 1;
    return e->type == elementtype::marker && (e->flags & elementflag::selected) ? 1 : 0;
}

// Also serves readSelectionMarker, hence the ignored second parameter. Both callers clear the
// target first, so a property that cannot be read stays zero. What is saved for a group is not
// used, as giveMarker passes over groups.
void saveMarker(GraphElement* e, const void*, void* saved) {
    auto* v = static_cast<MarkerValues*>(saved);
    getElementProperty(e, propertycode::marker, &v->marker);
    getElementProperty(e, propertycode::line, &v->line);
    getElementProperty(e, propertycode::fill, &v->fill);
}

void giveMarker(GraphDocument* d, GraphElement* e, const void* values, const void* saved, int16_t) {
    if (e->type != elementtype::marker) return; // groups keep their members' markers
    const auto* v = static_cast<const MarkerValues*>(saved ? saved : values);
    // Each step continues with the element returned by the one before, not with e, and a null ends
    // the chain. The bounds come last because they have to reflect all three properties.
    GraphElement* changed = setElementProperty(d, e, propertycode::marker, &v->marker);
    if (changed) changed = setElementProperty(d, changed, propertycode::line, &v->line);
    if (changed) changed = setElementProperty(d, changed, propertycode::fill, &v->fill);
    if (changed) computeElementBounds(d, changed);
}

constexpr StyleChangeKind kMarkerChange{
    .takes = takesMarker,
    .savedSize = sizeof(MarkerValues),
    .save = saveMarker,
    .give = giveMarker,
    .applyNew = applyNewMarker,
    .restoreOld = restoreOldMarker,
    .menuText = ids::grapheditor::undoMarker,
};

} // namespace

// The two handlers form a pair: restoreOldMarker gives the saved values and records applyNewMarker
// for redo, which in turn records restoreOldMarker.
int16_t applyNewMarker(QplWindow* view, void* data, int16_t type) { return runStyleChange(view, data, type, false); }
int16_t restoreOldMarker(QplWindow* view, void* data, int16_t type) { return runStyleChange(view, data, type, true); }

int16_t readSelectionMarker(GraphDocument* d, MarkerRecord* marker, ElementLineAttr* line, ElementFillAttr* fill) {
    const int32_t n = countRecords(d->elements, 1);
    for (int32_t i = 1; i <= n; ++i) {
        GraphElement* e = elementAtMarkerStyle(d, i);
        if (!e || e->type != elementtype::marker || !isSelectedUnlocked(*e)) continue;
        MarkerValues v{};
        saveMarker(e, nullptr, &v);
        *marker = v.marker;
        *line = v.line;
        *fill = v.fill;
        // The first match in list order wins; differing markers further on are not merged in.
        return 1;
    }
    *marker = {kDefaultMarkerSize, 1};
    *line = d->defaultLine;
    // Symbol 1 is an open shape and the fill is set to none below, so a default line that is not
    // drawn would leave the marker invisible.
    line->packed = static_cast<uint16_t>((line->packed & ~linebits::lineModeMask) | linemode::drawn << 11);
    *fill = d->defaultFill;
    fill->kind = 0;
    return 0;
}

int16_t applySelectionMarker(GraphDocument* d, const MarkerRecord& marker, const ElementLineAttr& line,
                             const ElementFillAttr& fill) {
    const MarkerValues v{marker, line, fill};
    // Run before the expression below so that curves and marker elements are both changed,
    // whichever of them reports a change. The curves take their marker in a step of their own, so
    // a mixed selection can need two undos.
    const int16_t curves = applyCurveMarkers(d, marker.size, marker.symbol, line, fill);
    return applyStyleChange(d, kMarkerChange, &v, sizeof v, 0) || curves ? 1 : 0;
}

// Compares symbol and size only; markers with another outline or fill match as well. The count
// starts with the curves selected by the same two values.
int32_t selectMarkersByMarker(GraphDocument* d, const MarkerRecord& chosen) {
    if (d->viewWindow) setVisibleArea(d, d->viewWindow->view);
    int32_t selected = selectCurvesByMarker(d, chosen.size, chosen.symbol);
    const int32_t n = countRecords(d->elements, 1);
    for (int32_t i = 1; i <= n; ++i) {
        GraphElement* e = elementAtMarkerStyle(d, i);
        MarkerRecord m{};
        if (!e || isRecordDeleted(e) || e->type != elementtype::marker || (e->flags & elementflag::selected) ||
            !getElementProperty(e, propertycode::marker, &m) || m.symbol != chosen.symbol || m.size != chosen.size)
            continue;
        // A marker inside a group stands for its outermost group. When three members match, the
        // first selects the group and the flag test below skips the other two, so the group counts
        // once.
        GraphElement* top = outermostGroup(d, e, 0);
        if (!top) top = e;
        if (top->flags & elementflag::selected) continue;
        selectElement(d, top, 1);
        ++selected;
    }
    return selected;
}

// Opens the dialog even when no marker element is selected, starting from the default values; that
// way curves can still be given a marker or similar markers be searched for.
int16_t editSelectionMarker(GraphDocument* d) {
    MarkerRecord marker{};
    ElementLineAttr line{};
    ElementFillAttr fill{};
    readSelectionMarker(d, &marker, &line, &fill);
    // A copy, so that cancelling leaves the document's colour model alone.
    int16_t model = d->colourModel;
    const int16_t result = editMarker(&model, d->unit, 0, &marker, &line, &fill, 1);
    if (result == markerresult::cancelled) return result;
    d->colourModel = model;
    // This button only selects: the values from the dialog serve as the search pattern and no
    // element is changed.
    if (result == markerresult::selectSame) {
        selectMarkersByMarker(d, marker);
        return result;
    }
    setPointer(pointershape::wait);
    applySelectionMarker(d, marker, line, fill);
    setPointer(pointershape::arrow);
    return result;
}

void editSelectionMarkerCommand(QplWindow* view) {
    if (GraphDocument* d = graphDocumentOf(view)) editSelectionMarker(d);
}
