// The fill command and its undo step.
#include "graph/editor/styles/fillstyle.h"

#include "framework/windows/pointers.h"
#include "graph/editor/graphwindow.h"
#include "graph/editor/styles/fillpatterndialog.h"
#include "graph/editor/styles/stylechange.h"
#include "graph/model/elementdispatch.h"
#include "graph/model/graphdocument.h"
#include "graph/model/graphprefs.h"
#include "graph/model/recordlist.h"
#include "resources/stringids.h"

namespace {

// The element counts only if it is selected, unlocked and has a fill; the property call serves
// here just as a yes or no.
int16_t takesFill(GraphDocument*, GraphElement* e) {
    return isSelectedUnlocked(*e) && getElementProperty(e, propertycode::fill, nullptr) ? 1 : 0;
}

void saveFill(GraphElement* e, const void*, void* saved) { getElementProperty(e, propertycode::fill, saved); }

// Serves both directions: with `saved` the element gets its own old fill back, without it the
// common new one. The last argument, which giveLine uses for the colour, has no meaning for fills.
void giveFill(GraphDocument* d, GraphElement* e, const void* values, const void* saved, int16_t) {
    if (!getElementProperty(e, propertycode::fill, nullptr)) return;
    // The bounds are computed on the element the call returns, not on `e`, and skipped when it
    // returns null.
    if (GraphElement* changed = setElementProperty(d, e, propertycode::fill, saved ? saved : values))
        computeElementBounds(d, changed);
}

// savedSize must be the size of what saveFill writes for one element.
constexpr StyleChangeKind kFillChange{
    .takes = takesFill,
    .savedSize = sizeof(ElementFillAttr),
    .save = saveFill,
    .give = giveFill,
    .applyNew = applyNewFill,
    .restoreOld = restoreOldFill,
    .menuText = ids::grapheditor::undoFill,
};

} // namespace

int16_t applyNewFill(QplWindow* view, void* data, int16_t type) { return runStyleChange(view, data, type, false); }
int16_t restoreOldFill(QplWindow* view, void* data, int16_t type) { return runStyleChange(view, data, type, true); }

// The first match in record order wins, not the element selected first. `fill` is set in either
// case.
int16_t readSelectionFill(GraphDocument* d, ElementFillAttr* fill) {
    const int32_t n = countRecords(d->elements, 1);
    for (int32_t i = 1; i <= n; ++i) {
        auto* e = static_cast<GraphElement*>(getRecord(d->elements, i));
        if (e && isSelectedUnlocked(*e) && getElementProperty(e, propertycode::fill, fill)) return 1;
    }
    *fill = d->defaultFill;
    return 0;
}

int16_t applySelectionFill(GraphDocument* d, const ElementFillAttr& fill) {
    return applyStyleChange(d, kFillChange, &fill, sizeof fill, 0);
}

int16_t editSelectionFill(GraphDocument* d) {
    ElementFillAttr fill{};
    const int16_t found = readSelectionFill(d, &fill);
    int16_t model = d->colourModel;
    // The dialog works on local copies, so a cancel returns before the document or the preferences
    // change.
    if (!editFillPattern(&model, d->unit, &fill, fillkinds::all)) return 0;
    d->colourModel = model;
    d->defaultFill = fill;
    graphPreferences().defaultFill = fill;
    // Without an element that gave its fill, only the defaults change.
    if (found) {
        setPointer(pointershape::wait);
        applySelectionFill(d, fill);
        setPointer(pointershape::arrow);
    }
    return 1;
}

void editSelectionFillCommand(QplWindow* view) {
    if (GraphDocument* d = graphDocumentOf(view)) editSelectionFill(d);
}
