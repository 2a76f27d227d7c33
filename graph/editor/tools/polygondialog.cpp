// The properties dialog of regular polygons and stars ("RSCPANEL" 12).
#include "graph/editor/tools/polygondialog.h"

#include <algorithm>
#include <memory>

#include "framework/windows/form.h"
#include "framework/windows/formitems.h"
#include "graph/editor/viewgeometry.h"
#include "graph/model/elementdispatch.h"
#include "graph/model/elementgeometry.h"
#include "graph/model/elementlist.h"
#include "graph/model/elements/polygonelement.h"
#include "graph/model/graphdocument.h"
#include "graphics/attributes.h"
#include "graphics/draw.h"
#include "graphics/vgc.h"

namespace {

namespace polygonitem {
constexpr int16_t preview = 2, ratio = 8, ok = 9, ratioLabel = 12, star = 13, corners = 14, rotation = 15;
} // namespace polygonitem

constexpr int kPolygonTemplate = 12;
constexpr int16_t kPolygonHelp = 23502;
constexpr int16_t kPolygonDialogFormFlags = 5; // titled, centred

// The dialog's state: the form's user data.
struct PolygonEdit {
    // The form points back at this struct through its user data, so the struct has to stay alive
    // until closeForm has run.
    QplForm form{};
    // The shape the preview draws. polygonCallback refreshes it after each edit; on OK the
    // controls are read afresh instead.
    PolygonProperties shape{};
};

// Paints from e->shape rather than from the controls, so an edit shows only after polygonCallback
// has stored it and asked for a redraw.
int paintPreview(Vgc* vgc, QplFormItem* item, int32_t x, int32_t y, void* userData, Rect*) {
    const auto* e = static_cast<const PolygonEdit*>(userData);
    // With too few corners there is no polygon to compute, and the item is left without background
    // or outline.
    if (e->shape.corners < kMinPolygonCorners) return 1;
    // Leaves 2 units free on the left and right and 6 at the far y edge: an item at x 10 with
    // width 100 gives a box from 12 to 108.
    const CornerBox box{x + 2, y, x + item->w - 2, y + item->h - 6};
    ElementFillAttr background{};
    background.kind = 1;
    background.colour = {255, 255, 255, 0};
    setAttributesForDraw(vgc, nullptr, &background);
    drawBox(vgc, box);
    setLineAttr(vgc, kOutlineViewPen);
    Point points[kMaxPolygonPoints];
    // polygonPoints fills the array and returns the count, which is worked out before drawPolyline
    // starts to read the points.
    drawPolyline(vgc, polygonPoints(box, e->shape, points), points);
    return 1;
}

void enableRatio(QplForm* form, bool star) {
    enableFormItem(form, polygonitem::ratio, star ? 1 : 0);
    enableFormItem(form, polygonitem::ratioLabel, star ? 1 : 0);
}

// The values stand in the field order of PolygonProperties (corners, rotation, inner ratio, star);
// a changed order would compile and mix them up.
PolygonProperties readShape(QplForm* form) {
    return {static_cast<int16_t>(getFormItemInt(form, polygonitem::corners)),
            static_cast<int16_t>(getFormItemInt(form, polygonitem::rotation)),
            static_cast<int16_t>(getFormItemInt(form, polygonitem::ratio)),
            static_cast<int16_t>(isFormItemChecked(form, polygonitem::star) ? 1 : 0)};
}

// Edits return -1 after refreshing the preview; other items return their own number, which is how
// OK reaches the result of runForm.
int16_t polygonCallback(QplForm* form, int16_t item) {
    auto* e = static_cast<PolygonEdit*>(form->userData);
    switch (item) {
        case polygonitem::ratio:
        case polygonitem::corners:
        case polygonitem::rotation:
        case polygonitem::star:
            // Before the form is visible its controls may not be filled yet, and reading them
            // would overwrite the element's values in e->shape.
            if (!form->visible) return -1;
            e->shape = readShape(form);
            enableRatio(form, e->shape.isStar != 0);
            redrawFormItem(form, polygonitem::preview);
            return -1;
        default: return item;
    }
}

} // namespace

int16_t editPolygonProperties(GraphDocument* d, GraphElement* element) {
    if (!d || !element || element->type != elementtype::polygon) return 0;
    auto* polygon = reinterpret_cast<PolygonElement*>(element);
    auto e = std::make_unique<PolygonEdit>();
    e->shape = {polygon->corners, polygon->rotation, polygon->innerRatio, polygon->isStar};
    e->form.userData = e.get();
    if (!openForm(&e->form, "RSCPANEL", kPolygonTemplate, polygonCallback, kPolygonDialogFormFlags)) return 0;
    e->form.helpId = kPolygonHelp;
    setFormItemCallbacks(&e->form, polygonitem::preview, paintPreview, nullptr, e.get());
    setFormSpinRange(&e->form, polygonitem::corners, kMinPolygonCorners, kMaxPolygonCorners);
    setFormSpinRange(&e->form, polygonitem::rotation, 0, kMaxPolygonRotation);
    setFormSpinRange(&e->form, polygonitem::ratio, 1, 100);
    setFormItemInt(&e->form, polygonitem::corners, e->shape.corners);
    setFormItemInt(&e->form, polygonitem::rotation, e->shape.rotation);
    setFormItemInt(&e->form, polygonitem::ratio, e->shape.innerRatio);
    setFormItemChecked(&e->form, polygonitem::star, e->shape.isStar);
    enableRatio(&e->form, e->shape.isStar != 0);
    const int16_t result = runForm(&e->form, polygonitem::corners);
    if (result == polygonitem::ok) {
        const PolygonProperties shape = readShape(&e->form);
        // The bounds are taken before the change, because the old area has to be repainted as well
        // as the new one.
        Rect before{};
        getElementBounds(element, &before);
        setPolygonProperties(d, polygon, shape);
        invalidateDocRect(d, before);
        Rect after{};
        invalidateDocRect(d, *getElementBounds(element, &after));
        d->modified = 1;
    }
    // The form is a member of *e, so it is closed before the unique_ptr frees it at the return.
    closeForm(&e->form);
    return result == polygonitem::ok ? 1 : 0;
}
