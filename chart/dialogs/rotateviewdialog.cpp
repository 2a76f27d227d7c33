// The 3-D view dialog: the form, its item procedure and the handle drags.
#include "chart/dialogs/rotateviewdialog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>

#include "chart/dialogs/viewchange.h"
#include "chart/dialogs/viewpreview.h"
#include "chart/layout/emitstate.h"
#include "chart/model/chart.h"
#include "framework/base/alert.h"
#include "framework/resources/formitem.h"
#include "framework/resources/reslib.h"
#include "framework/windows/form.h"
#include "framework/windows/formitems.h"
#include "framework/windows/listcontrol.h"
#include "graph/editor/graphwindow.h"
#include "graph/editor/units.h"
#include "graph/model/recordlist.h"
#include "platform/win/input.h"
#include "resources/stringids.h"

namespace {

namespace ri = rotateitem;

// Lets the user turn a chart's 3-D view through fields, a projection list and two draggable
// handles, on a working copy of the view. An edit saves the previous angles and eye aside, changes
// the copy, rebuilds the preview and places the handles anew. The preview borrows the chart's
// emission state, which is kept before the first build and restored before the change is applied.
// The chart's view gets its new values through a change record, and that happens only after OK on
// a view that differs from the opening one.
constexpr const char* kRotateViewDialogResource = "RSCROT";
constexpr int16_t kRotateViewDialogHelpPanel = 21616;
// Titled, centred; told when the eye distance field is left.
constexpr int16_t kRotateViewDialogFormFlags = 5 | formflag::entryFocusLoss;
// Light and eye lengths are held in these units: 12.5 cm is 125000.
constexpr double kRotateViewDialogUnitsPerCm = 10000.0;
constexpr double kRadian = std::numbers::pi / 180;
constexpr const char* kDistanceFormat = "%-.5g";
constexpr StringId kProjectionTexts[4] = {ids::analysis::projectionNone, ids::analysis::projectionCentral,
                                          ids::analysis::projectionHalfOblique, ids::analysis::projectionOblique};

// While `adjusting` is above zero the item procedure ignores notifications, so values the dialog
// sets itself are not taken as user input. It is a counter, so such sections may nest. The form's
// userData points back to this struct, which therefore has to outlive the form.
struct RotateViewDialog {
    QplForm form{};
    ViewDialogState state{};
    QplWindow* window = nullptr;
    GraphDocument* document = nullptr;
    ControlBlock projections{};
    int16_t adjusting = 0;
};

// The chart's emission state, kept while the preview list takes its slot.
struct KeptEmission {
    RecordList* primitives;
    uint32_t stateFlags;
    const void* attributes;
    const void* attributeData;
    int16_t level;
    uint16_t drawFlags;
    int16_t elementId;
};
// The values are listed in the member order of KeptEmission; reordering either one alone would mix
// up the fields.
KeptEmission keepEmission(Chart* chart) {
    return {chart->primitives, chart->stateFlags, chart->currentAttributes, chart->currentAttributeData,
            chart->level,      chart->drawFlags,  chart->currentElementId};
}
void restoreEmission(Chart* chart, const KeptEmission& kept) {
    // Frees the list the preview left in the slot, but not the chart's own list when that is still
    // there.
    if (chart->primitives && chart->primitives != kept.primitives) freeRecordList(chart->primitives);
    chart->primitives = kept.primitives;
    chart->stateFlags = kept.stateFlags;
    chart->currentAttributes = kept.attributes;
    chart->currentAttributeData = kept.attributeData;
    chart->level = kept.level;
    chart->drawFlags = kept.drawFlags;
    chart->currentElementId = kept.elementId;
    chart->pointCount = 0;
}

RotateViewDialog* dialogOfRotateViewDialog(QplForm* form) { return static_cast<RotateViewDialog*>(form->userData); }

const QplImageData* imageOf(const QplForm* form, int16_t item) {
    return static_cast<const QplImageData*>(form->items[item].data);
}
// Width comes from the bytes of a row at eight pixels each, so 4 bytes give 32. An item without an
// image counts as 8 by 8.
void imageSize(const QplForm* form, int16_t item, int32_t size[2]) {
    const QplImageData* image = imageOf(form, item);
    size[0] = image ? image->widthBytes * 8 : 8;
    size[1] = image ? image->height : 8;
}

// Handle boxes follow from the state and the image sizes, so this is called again after each
// rebuild of the preview.
void placeHandles(RotateViewDialog* d) {
    int32_t light[2], eye[2];
    imageSize(&d->form, ri::lightImage, light);
    imageSize(&d->form, ri::eyeImage, eye);
    placeViewHandles(&d->state, light, eye);
}

double distanceShown(RotateViewDialog* d) {
    return cmToCurrentUnit(d->document, d->state.eyeBlock[viewfield::eyeDistance] / kRotateViewDialogUnitsPerCm);
}

// Items 23, 16, 8 and 7 from the state.
void refreshFields(RotateViewDialog* d) {
    QplForm* f = &d->form;
    const ViewDialogState& s = d->state;
    ++d->adjusting;
    setFormItemNumber(f, ri::distance, kDistanceFormat, distanceShown(d));
    // The field shows whole centimetres: 124000 units are shown as 12.
    setFormItemInt(f, ri::lightZ, static_cast<int32_t>(std::lround(s.lightPosition[2] / kRotateViewDialogUnitsPerCm)));
    setFormItemInt(f, ri::angleX, static_cast<int32_t>(std::lround(s.angles[0])));
    // The field runs opposite to the stored angle: a stored 30 is shown as 60, and applyItem reads
    // 60 back as 90 - 60 = 30.
    setFormItemInt(f, ri::angleY, static_cast<int32_t>(std::lround(90 - s.angles[1])));
    --d->adjusting;
}

// Has to run before the state is changed, so that the saved copies hold the view from before the
// edit. The light is not among them.
void saveAside(RotateViewDialog* d) {
    ViewDialogState& s = d->state;
    std::copy(s.angles, s.angles + 3, s.savedAngles);
    std::copy(s.eyeBlock, s.eyeBlock + 7, s.savedEye);
}

// The preview after a handled item: rebuilt, the fields refreshed when the
// view was refused, the handles placed anew and the picture redrawn.
void finishItem(RotateViewDialog* d, int16_t item, bool refresh) {
    const int16_t accepted = rebuildViewPreview(&d->state, item);
    if (!accepted || refresh) refreshFields(d);
    placeHandles(d);
    redrawFormItem(&d->form, ri::preview);
}

// The eye distance typed into item 23 is taken when the user leaves it: one
// outside 1..640 cm gives the previous text back.
void takeDistance(RotateViewDialog* d) {
    QplForm* f = &d->form;
    const double cm = currentUnitToCm(d->document, getFormItemNumber(f, ri::distance));
    const double old = d->state.eyeBlock[viewfield::eyeDistance];
    // Written as a negated range so that a NaN from the field is rejected too.
    if (!(cm >= 1 && cm <= 640)) {
        ++d->adjusting;
        setFormItemNumber(f, ri::distance, kDistanceFormat, distanceShown(d));
        --d->adjusting;
        return;
    }
    // Leaving the field without a real change costs no rebuild.
    if (std::fabs(cm * kRotateViewDialogUnitsPerCm - old) < 1e-6) return;
    saveAside(d);
    d->state.eyeBlock[viewfield::eyeDistance] = cm * kRotateViewDialogUnitsPerCm;
    finishItem(d, ri::distance, false);
}

// Takes one item's value into the state and tells whether the preview must be rebuilt. Items it
// does not know, such as Cancel, give false and leave the state alone.
bool applyItem(RotateViewDialog* d, int16_t item) {
    ViewDialogState& s = d->state;
    QplForm* f = &d->form;
    switch (item) {
        case ri::angleY: s.angles[1] = 90 - getFormItemInt(f, item); return true;
        case ri::angleX: s.angles[0] = getFormItemInt(f, item); return true;
        case ri::lightZ: s.lightPosition[2] = getFormItemInt(f, item) * kRotateViewDialogUnitsPerCm; return true;
        case ri::shading: s.shadingPercent = static_cast<int16_t>(getFormItemInt(f, item)); return true;
        case ri::projections: {
            const int32_t chosen = getListControlSelection(&d->projections);
            // The list index serves directly as the projection number, 0 to 3; no selection or a
            // refused projection leaves nothing to rebuild.
            if (chosen < 0 || chosen > 3 || !chooseProjection(&s, static_cast<int16_t>(chosen))) return false;
            return true;
        }
        case ri::numbers:
            if (!runViewNumbers(&s, d->document)) return false;
            // The fields are refilled from the new numbers first, because the next steps read
            // light height and distance back from them. The state then holds what the fields show:
            // a light at 12.4 cm becomes 12 cm.
            refreshFields(d);
            s.lightPosition[2] = getFormItemInt(f, ri::lightZ) * kRotateViewDialogUnitsPerCm;
            // A distance under 1 cm is not taken back, and the state keeps the one it has.
            if (const double cm = currentUnitToCm(d->document, getFormItemNumber(f, ri::distance)); cm >= 1)
                s.eyeBlock[viewfield::eyeDistance] = cm * kRotateViewDialogUnitsPerCm;
            return true;
        default: return false;
    }
}

int16_t viewItemChanged(QplForm* form, int16_t item) {
    RotateViewDialog* d = dialogOfRotateViewDialog(form);
    if (!d || d->adjusting) return item;
    // Typing in the distance field does nothing yet; the value is taken once the focus has left.
    if (item == ri::distance) {
        if (form->focusLost) takeDistance(d);
        return -1;
    }
    // A distance still waiting in its field is taken before another item acts, since a later
    // refresh of the fields would overwrite the typed text.
    if (item == ri::ok || item == ri::angleX || item == ri::angleY || item == ri::lightZ || item == ri::shading ||
        item == ri::projections || item == ri::numbers)
        takeDistance(d);
    if (item == ri::ok) return item;
    // Comes after takeDistance, so the saved view already includes the new distance.
    saveAside(d);
    const bool changed = applyItem(d, item);
    if (item == ri::projections && getListControlSelection(&d->projections) != d->state.projection) {
        // A pie keeps the plain projection whatever is chosen.
        ++d->adjusting;
        selectListControlItem(&d->projections, d->state.projection, 1);
        --d->adjusting;
    }
    // An unchanged projection or numbers item ends here with -1, while others return their own
    // number; that is how Cancel gets through.
    if (!changed) return item == ri::projections || item == ri::numbers ? -1 : item;
    finishItem(d, item, item == ri::projections);
    return -1;
}

int paintRotateViewDialogPreview(Vgc* vgc, QplFormItem*, int32_t x, int32_t y, void* userData, Rect*) {
    auto* d = static_cast<RotateViewDialog*>(userData);
    paintViewPreview(vgc, &d->state, imageOf(&d->form, ri::lightImage), imageOf(&d->form, ri::eyeImage), x, y);
    return 1;
}

// The right and bottom edges lie outside: a box at 10 with width 8 covers 10 to 17.
bool inside(const Rect& r, int32_t x, int32_t y) { return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h; }

// Button 1 on a handle grabs it (the light first); moves drag it inside the
// preview; the release takes the light or the eye from it.
int previewMouse(QplFormItem*, int16_t down, int16_t buttonEvent, int16_t x, int16_t y, void* userData) {
    auto* d = static_cast<RotateViewDialog*>(userData);
    ViewDialogState& s = d->state;
    // Null when no drag is running; later moves and releases are then ignored.
    ViewHandle* active = s.light.active ? &s.light : (s.eye.active ? &s.eye : nullptr);
    if (down && buttonEvent) {
        for (ViewHandle* h : {&s.light, &s.eye}) {
            if (!inside(h->box, x, y)) continue;
            h->active = 1;
            // Remembers where inside the box it was grabbed, so it does not jump to the pointer. A
            // box at 100 grabbed at 104 keeps an offset of 4, and a move to 150 puts it at 146.
            s.grabX = x - h->box.x;
            s.grabY = y - h->box.y;
            // The drag goes on outside the preview.
            win::setCapture(formItemWindow(&d->form, ri::preview));
            break;
        }
        return 1;
    }
    if (!active) return 1;
    active->box.x = x - s.grabX;
    active->box.y = y - s.grabY;
    keepInPreview(&s, &active->box);
    // A plain move only redraws the handle; the view itself is rebuilt on release.
    if (!buttonEvent) {
        redrawFormItem(&d->form, ri::preview);
        return 1;
    }
    active->active = 0;
    // The capture is given up only if the preview still holds it, so another window's capture is
    // left alone.
    if (win::queryCapture() == formItemWindow(&d->form, ri::preview)) win::setCapture(0);
    // The state still holds the view from before the drag here, as only the handle's box has
    // moved.
    saveAside(d);
    if (active == &s.light) {
        lightFromHandle(&s);
        finishItem(d, ri::lightImage, false);
    } else {
        eyeFromHandle(&s);
        // An eye drag refreshes the fields even when the view is accepted; a light drag does so
        // only when it is refused.
        finishItem(d, ri::eyeImage, true);
    }
    return 1;
}

// Inserts the texts in the order of the projection numbers, which applyItem relies on. False means
// the list could not be attached or filled, and the caller then closes the dialog.
bool fillProjections(RotateViewDialog* d) {
    if (!attachListControl(&d->projections, &d->form, ri::projections)) return false;
    for (int32_t i = 0; i < 4; ++i) {
        const char* text = getResString(kProjectionTexts[i]);
        if (!text || !insertListControlItem(&d->projections, i, text)) return false;
    }
    ++d->adjusting;
    selectListControlItem(&d->projections, d->state.projection, 1);
    --d->adjusting;
    return true;
}

void fillFields(RotateViewDialog* d) {
    QplForm* f = &d->form;
    char unit[32] = "";
    getCurrentUnitName(d->document, unit);
    // Setting ranges and values here must not reach viewItemChanged as edits.
    ++d->adjusting;
    setFormItemText(f, ri::unit, unit);
    // The range 0 to 180 stands for stored angles from 90 down to -90.
    setFormSpinRange(f, ri::angleY, 0, 180);
    setFormSpinRange(f, ri::angleX, 0, 90);
    setFormSpinRange(f, ri::lightZ, 1, 630);
    setFormSpinRange(f, ri::shading, 0, 100);
    setFormItemInt(f, ri::shading, d->state.shadingPercent);
    --d->adjusting;
    refreshFields(d);
}

// True when the dialog's view is the one it opened with: angles, light,
// eye, projection and shading all as they were. Degrees set back to where
// they stood count as the same (the chart keeps radians; the conversion
// there and back is not exact).
bool isViewAsOpened(const ViewDialogState& now, const ViewDialogState& opened) {
    // The tolerance grows with the values but not below 1e-9: at 125000 units it is about
    // 0.000125.
    const auto same = [](double a, double b) {
        return std::fabs(a - b) <= 1e-9 * std::max({1.0, std::fabs(a), std::fabs(b)});
    };
    return std::equal(now.angles, now.angles + 3, opened.angles, same) &&
           std::equal(now.lightPosition, now.lightPosition + 3, opened.lightPosition, same) &&
           std::equal(now.secondPoint, now.secondPoint + 3, opened.secondPoint, same) &&
           std::equal(now.eyeBlock, now.eyeBlock + 7, opened.eyeBlock, same) && now.projection == opened.projection &&
           now.shadingPercent == opened.shadingPercent;
}

// The change of OK: the chart's record overwritten with the dialog's view.
int16_t applyView(RotateViewDialog* d, Chart* chart) {
    const ViewDialogState& s = d->state;
    ViewChangeRecord record;
    // Fills the record from the chart first; the lines below then replace the view's values.
    initViewChange(&record, chart);
    // The dialog works in degrees, the record in radians: 90 becomes about 1.571.
    record.angleX = s.angles[0] * kRadian;
    record.angleY = s.angles[1] * kRadian;
    record.shadingPercent = s.shadingPercent;
    std::copy(s.lightPosition, s.lightPosition + 3, record.light);
    std::copy(s.secondPoint, s.secondPoint + 3, record.secondPoint);
    // The eye block is a plain array, so these indices must stay in step with its layout.
    record.eyeX = s.eyeBlock[0];
    record.eyeY = s.eyeBlock[1];
    record.eyeDistance = s.eyeBlock[2];
    record.obliqueX = s.eyeBlock[3];
    record.obliqueY = s.eyeBlock[4];
    record.halfObliqueX = s.eyeBlock[5];
    record.halfObliqueY = s.eyeBlock[6];
    record.projection = s.projection;
    return applyChartChange(d->window, &record.head, 0);
}

} // namespace

int16_t rotateViewDialog(QplWindow* window, Chart* chart) {
    if (!chart) return 0;
    RotateViewDialog d;
    d.window = window;
    d.document = window ? graphDocumentOf(window) : nullptr;
    if (!openForm(&d.form, kRotateViewDialogResource, 0, viewItemChanged, kRotateViewDialogFormFlags)) return 0;
    d.form.helpId = kRotateViewDialogHelpPanel;
    d.form.userData = &d;
    // Must come before setAttributes and the clearing of the primitive list, which both change
    // what is kept here.
    const KeptEmission kept = keepEmission(chart);
    setAttributes(chart, &chart->templateCurve.line1, &chart->templateCurve.fill2);
    setFormItemCallbacks(&d.form, ri::preview, paintRotateViewDialogPreview, previewMouse, &d);
    showFormItem(&d.form, ri::lightImage, 0);
    showFormItem(&d.form, ri::eyeImage, 0);
    setFormImage(&d.form, ri::lightImage, ColourRecord{255, 0, 0, 0}, nullptr);
    setFormImage(&d.form, ri::eyeImage, ColourRecord{0, 0, 255, 0}, nullptr);
    // Empties the slot so that the preview builds a list of its own and the chart's list stays
    // untouched.
    chart->primitives = nullptr;
    const QplFormItem& item = d.form.items[ri::preview];
    initViewState(&d.state, chart, item.w, item.h);
    if (!fillProjections(&d)) {
        closeForm(&d.form);
        restoreEmission(chart, kept);
        alertMessage(ids::graph::outOfMemory);
        return 0;
    }
    fillFields(&d);
    chart->stateFlags &= ~chartstate::measuring;
    saveAside(&d);
    // The first build has no edited item behind it, so an angle item is passed.
    rebuildViewPreview(&d.state, ri::angleX);
    placeHandles(&d);
    // Copied after the first build, so anything that build settles in the state does not count as
    // a user change.
    const ViewDialogState opened = d.state;
    const int16_t result = runForm(&d.form, ri::shading);
    // Reads the shading once more in case its last text never came through the item procedure. The
    // form has to be open for this.
    if (result == ri::ok) d.state.shadingPercent = static_cast<int16_t>(getFormItemInt(&d.form, ri::shading));
    closeForm(&d.form);
    // The chart gets its own list back before any change is applied, and on Cancel as well.
    restoreEmission(chart, kept);
    if (result != ri::ok) return 0;
    // OK on the view it opened with changes nothing: no undo step, no new
    // computation, the chart where it stands.
    if (isViewAsOpened(d.state, opened)) return 0;
    return applyView(&d, chart);
}
