// The grid dialog ("RSCPANEL" index 0).
#include "graph/editor/griddialog.h"

#include <cmath>
#include <cstdio>
#include <memory>

#include "framework/base/alert.h"
#include "framework/windows/canvas.h"
#include "framework/windows/form.h"
#include "framework/windows/formitems.h"
#include "graph/editor/graphwindow.h"
#include "graph/editor/units.h"
#include "graph/model/graphdocument.h"
#include "resources/stringids.h"

namespace {

namespace griditem {
// The six presets take the ids 3 to 8 in one unbroken run: gridCallback and showPresets turn an id
// into an array index and back with firstPreset alone.
constexpr int16_t firstPreset = 3, step = 9, unitName = 10, snap = 11, fromStart = 12, ok = 13;
} // namespace griditem

constexpr int kGridTemplate = 0;
constexpr int16_t kGridHelp = 21310;
constexpr int16_t kFormFlags = 5; // titled, centred
constexpr double kLargestStep = 5.0, kSmallestStep = 0.005;
// A step below the smallest becomes ten times the smallest.
constexpr double kStepBelowSmallest = 0.05;

struct GridEdit {
    QplForm form{};
    double presets[6] = {};
};

// A click on a preset, say id 5, writes presets[2] into the step field and answers -1. Other ids
// pass through unchanged, which is how editGrid gets to see ok as the result.
int16_t gridCallback(QplForm* form, int16_t id) {
    auto* e = static_cast<GridEdit*>(form->userData);
    const int index = id - griditem::firstPreset;
    if (index < 0 || index >= 6) return id;
    setFormItemNumber(form, griditem::step, "%-.5g", e->presets[index]);
    return -1;
}

void showPresets(GridEdit* e, GraphDocument* d, const char* unit) {
    getGridPresets(d, e->presets);
    const double current = cmToCurrentUnit(d, d->gridStepX);
    for (int i = 0; i < 6; ++i) {
        char label[40];
        std::snprintf(label, sizeof label, "%-.5g %s", e->presets[i], unit);
        const auto id = static_cast<int16_t>(griditem::firstPreset + i);
        setFormItemText(&e->form, id, label);
        // Both values are in the window's unit, so the tolerance is too. It absorbs the rounding
        // of the conversion from centimetres, which an exact comparison would trip over.
        if (std::fabs(e->presets[i] - current) < 0.001) setFormItemChecked(&e->form, id, 1);
    }
}

} // namespace

double correctGridStep(double cm, bool* corrected) {
    double step = cm;
    // The negated test also catches a NaN, for which any comparison is false. 0.003 ends up as
    // 0.05, while exactly 0.005 is kept.
    if (!(cm >= kSmallestStep))
        step = kStepBelowSmallest;
    else if (cm > kLargestStep)
        step = kLargestStep;
    if (corrected) *corrected = step != cm;
    return step;
}

void editGrid(QplWindow* view) {
    GraphDocument* d = graphDocumentOf(view);
    if (!d) return;
    auto e = std::make_unique<GridEdit>();
    // Set before the form opens, because gridCallback uses the pointer without a check.
    e->form.userData = e.get();
    if (!openForm(&e->form, "RSCPANEL", kGridTemplate, gridCallback, kFormFlags)) return;
    e->form.helpId = kGridHelp;
    char unit[16] = "";
    getCurrentUnitName(d, unit);
    showPresets(e.get(), d, unit);
    setFormItemNumber(&e->form, griditem::step, "%-.5g", cmToCurrentUnit(d, d->gridStepX));
    setFormItemText(&e->form, griditem::unitName, unit);
    setFormItemChecked(&e->form, griditem::snap, d->snapToGrid ? 1 : 0);
    setFormItemChecked(&e->form, griditem::fromStart, d->snapFromStart ? 1 : 0);
    const int16_t result = runForm(&e->form, griditem::step);
    bool corrected = false;
    if (result == griditem::ok) {
        // The entry goes back to centimetres before it is limited, so the limits are the same
        // whatever unit the window shows. The fields are read while the form is still open.
        const double step =
            correctGridStep(currentUnitToCm(d, getFormItemNumber(&e->form, griditem::step)), &corrected);
        d->gridStepX = step;
        d->gridStepY = step;
        d->snapToGrid = isFormItemChecked(&e->form, griditem::snap) ? 1 : 0;
        d->snapFromStart = isFormItemChecked(&e->form, griditem::fromStart) ? 1 : 0;
    }
    closeForm(&e->form);
    if (result != griditem::ok) return;
    if (corrected) showMessage(ids::grapheditor::gridStepCorrected, 1);
    invalidateWindow(view, nullptr);
}
