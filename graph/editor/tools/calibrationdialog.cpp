// The digitizer's calibration dialog ("RSCPANEL" index 11): the values of
// the four reference points and the scale of each axis.
#include <cmath>
#include <cstdint>

#include "framework/base/alert.h"
#include "framework/resources/reslib.h"
#include "framework/windows/form.h"
#include "framework/windows/formitems.h"
#include "framework/windows/listcontrol.h"
#include "graph/editor/tools/digitizerstate.h"
#include "graph/editor/tools/digitizertool.h"
#include "graph/editor/units.h"
#include "resources/stringids.h"

namespace {

namespace calibitem {
constexpr int16_t x1 = 5, x2 = 6, y1 = 10, y2 = 11, ok = 12, xScale = 16, yScale = 18;
} // namespace calibitem

constexpr int kCalibrationTemplate = 11;
constexpr int16_t kCalibrationHelp = 10612;
constexpr int16_t kCalibrationDialogFormFlags = 5; // titled, centred
constexpr int16_t kScaleEntries = 4;

// Lives on the stack of runCalibrationDialog while the form runs, and the form's userData points
// back to it. The typed values and scale types are kept here because they are used after the form
// and its lists are closed.
struct CalibrationEdit {
    QplForm form{};
    DigitizerState* state = nullptr;
    ListBoxBlock xScales{};
    ListBoxBlock yScales{};
    double values[4]{}; // X1, X2, Y1, Y2 as typed
    int16_t xType = digitizerscale::linear;
    int16_t yType = digitizerscale::linear;
};

// A negative selection means that no entry is chosen; it counts as entry 0, the linear scale.
int16_t chosenScale(ListBoxBlock* list) {
    const int32_t entry = getListBoxSelection(list);
    return scaleTypeOfEntry(static_cast<int16_t>(entry < 0 ? 0 : entry));
}

// Reads the form; the message that refuses it, or 0.
uint32_t readValues(CalibrationEdit* e) {
    QplForm* f = &e->form;
    const int16_t items[4] = {calibitem::x1, calibitem::x2, calibitem::y1, calibitem::y2};
    // The four items are read in the order X1, X2, Y1, Y2, which is also the order of the state's
    // reference points, so one index serves the values and the points alike.
    for (int i = 0; i < 4; ++i) e->values[i] = getFormItemNumber(f, items[i]);
    e->xType = chosenScale(&e->xScales);
    e->yType = chosenScale(&e->yScales);
    Point points[4];
    for (int i = 0; i < 4; ++i) points[i] = {e->state->entries[i].x, e->state->entries[i].y};
    // Infinities and NaN are turned away before checkCalibration sees them, with the message for
    // equal values.
    for (double v : e->values)
        if (!std::isfinite(v)) return ids::analysis::equalValues;
    return checkCalibration(points, e->values, e->xType, e->yType);
}

// Items other than OK pass through unread. OK reads the form into the edit; a refusal shows its
// message and answers -1 in place of the item's id, while accepted values are left in the edit for
// runCalibrationDialog.
int16_t calibrationCallback(QplForm* form, int16_t id) {
    auto* e = static_cast<CalibrationEdit*>(form->userData);
    if (id != calibitem::ok) return id;
    if (const uint32_t refusal = readValues(e)) {
        showMessage(refusal, 1);
        return -1;
    }
    return id;
}

// The string ids of the scales must follow one another from digitizerScaleLinear, in the order
// scaleTypeOfEntry expects. A text that cannot be loaded still gets an empty entry, so that the
// later entries keep their numbers.
bool fillScales(ListBoxBlock* list) {
    for (int16_t i = 0; i < kScaleEntries; ++i) {
        const char* text = getResString(ids::analysis::digitizerScaleLinear + i);
        if (!insertListBoxItem(list, i, text ? text : "")) return false;
    }
    selectListBoxItem(list, 0, 1);
    return true;
}

// Suggests each point's own page position in centimetres as its value. The conversion gives both
// coordinates, and the index picks one: entries 0 and 1 supply x, entries 2 and 3 supply y.
void prefill(CalibrationEdit* e) {
    const DigitizerState& s = *e->state;
    double xCm = 0, yCm = 0;
    const int16_t items[4] = {calibitem::x1, calibitem::x2, calibitem::y1, calibitem::y2};
    for (int16_t i = 0; i < 4; ++i) {
        docPointToPageCm(s.document, s.entries[i].x, s.entries[i].y, &xCm, &yCm);
        setFormItemNumber(&e->form, items[i], "%.4g", i < 2 ? xCm : yCm);
    }
}

} // namespace

int16_t runCalibrationDialog(DigitizerState* state) {
    if (!state || !state->document) return 0;
    CalibrationEdit e{};
    e.state = state;
    // Set before the form opens, because the callback follows this pointer without testing it.
    e.form.userData = &e;
    if (!openForm(&e.form, "RSCPANEL", kCalibrationTemplate, calibrationCallback, kCalibrationDialogFormFlags))
        return 0;
    e.form.helpId = kCalibrationHelp;
    attachListBox(&e.xScales, &e.form, calibitem::xScale);
    attachListBox(&e.yScales, &e.form, calibitem::yScale);
    // If the X list fails, the Y list is not filled at all; both are cleared on this path either
    // way.
    if (!fillScales(&e.xScales) || !fillScales(&e.yScales)) {
        showMessage(ids::graph::outOfMemory, 1);
        clearListBox(&e.xScales);
        clearListBox(&e.yScales);
        closeForm(&e.form);
        return 0;
    }
    prefill(&e);
    const int16_t result = runForm(&e.form, calibitem::x1);
    clearListBox(&e.xScales);
    clearListBox(&e.yScales);
    closeForm(&e.form);
    if (result != calibitem::ok) return 0;
    // The calibration is written only here, after an accepted OK, so cancelling keeps the previous
    // one. The values are stored converted to the scale of their axis, not as typed.
    DigitizerCalibration& c = state->calibration;
    c.xScaleType = e.xType;
    c.yScaleType = e.yType;
    c.x1Value = toScaleSpace(e.xType, e.values[refX1]);
    c.x2Value = toScaleSpace(e.xType, e.values[refX2]);
    c.y1Value = toScaleSpace(e.yType, e.values[refY1]);
    c.y2Value = toScaleSpace(e.yType, e.values[refY2]);
    return 1;
}
