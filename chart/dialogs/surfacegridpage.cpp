// The settings page of surface grid curves.
#include "chart/dialogs/surfacegridpage.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "chart/dialogs/axisnotebookstate.h"
#include "chart/dialogs/pageflags.h"
#include "chart/dialogs/panelcaption.h"
#include "chart/layout/chartnames.h"
#include "chart/layout/dialognumber.h"
#include "chart/model/chart.h"
#include "framework/base/alert.h"
#include "framework/base/missingvalue.h"
#include "framework/resources/reslib.h"
#include "framework/windows/formitems.h"
#include "framework/windows/listcontrol.h"
#include "resources/stringids.h"

namespace {

namespace gi = surfacegriditem;

// Edits the value range and scale of the level axis together with the drawing of grid nodes and
// cells. The form is filled from the chart, and while it runs surfaceGridItemChanged keeps the
// chosen transform in GridPage and checks the range at OK. Only then does beginSurfaceGridChange
// fill the undo record with the chart's present values; the form's values are written over them
// and the commit puts them into the chart. The cell setting travels in the working copy of curve
// 1, the other values in the record itself.
constexpr const char* kSurfaceGridPageResource = "RSCSPEC";
constexpr int kSurfaceGridPageTemplate = 22;
constexpr int16_t kSurfaceGridPageFormFlags = 5;
constexpr int16_t kSurfaceGridPageHelpPanel = 26114;
constexpr int kGridAxis = 5; // axis 6
constexpr int kSurfaceGridPageScaleEntries = 4;
// List positions and transform numbers differ: entry 1 stands for transform 3, entry 2 for 1 and
// entry 3 for 2. The order has to match the consecutive strings the list is filled from.
constexpr int16_t kSurfaceGridPageScaleOfEntry[kSurfaceGridPageScaleEntries] = {0, 3, 1, 2};
constexpr uint32_t kPointMarkers = 0x8000; // ChartCurve::options
constexpr uint32_t kAreaCells = 0x800000;  // ChartCurve::options5
constexpr double kSurfaceGridPageLeastSpan = 4e-300;
constexpr int kValueLimit = 37;

// The form's user data.
struct GridPage {
    // The axis belongs to the chart and is only read through this pointer. The opening range is
    // kept so a refused OK can restore it, and chosen starts as the axis's own transform, so an
    // untouched list changes nothing.
    const ChartAxis* axis; // axis 6 of the chart (read only)
    double openingLow, openingHigh;
    int16_t chosen; // the chosen transform
    ListBoxBlock list;
};

void showSurfaceGridPageValue(QplForm* form, int16_t item, const ChartAxis* axis, double value) {
    setDialogNumber(form, item, "%-.10g", axis->dateTokens, value, isDateAxis(axis));
}
double readSurfaceGridPageValue(QplForm* form, int16_t item, const ChartAxis* axis) {
    return getDialogNumber(form, item, axis->dateTokens, isDateAxis(axis));
}

int16_t fillSurfaceGridPageScaleList(GridPage* g, QplForm* form) {
    attachListBox(&g->list, form, gi::scaleList);
    clearListBox(&g->list);
    for (int i = 0; i < kSurfaceGridPageScaleEntries; ++i) {
        // The four entry texts must have consecutive string ids starting at the linear one. A text
        // that cannot be found becomes an empty entry, so the positions still match the table.
        const char* text = getResString(ids::analysis::digitizerScaleLinear + static_cast<StringId>(i));
        if (!insertListBoxItem(&g->list, i, text ? text : "")) return 0;
    }
    // A transform that is not in the table leaves no entry selected, and chosen then keeps the
    // axis's value until the user picks one.
    for (int16_t i = 0; i < kSurfaceGridPageScaleEntries; ++i)
        if (kSurfaceGridPageScaleOfEntry[i] == g->axis->scaleTransform) selectListBoxItem(&g->list, i, 1);
    return 1;
}

// The refusal of OK: the message, then the range at opening again.
int16_t refuse(GridPage* g, QplForm* form, StringId id) {
    alertMessage(id);
    // Both numbers go back, even when only one was at fault, so the form again shows a pair that
    // belongs together.
    showSurfaceGridPageValue(form, gi::low, g->axis, g->openingLow);
    showSurfaceGridPageValue(form, gi::high, g->axis, g->openingHigh);
    return -1;
}

int16_t checkSurfaceGridPageRange(GridPage* g, QplForm* form) {
    const double low = readSurfaceGridPageValue(form, gi::low, g->axis);
    const double high = readSurfaceGridPageValue(form, gi::high, g->axis);
    // Any transform other than 0 needs positive limits: a low of 0 is refused for transform 1 but
    // accepted for 0. Written as a negation, the test also refuses NaN.
    if (g->chosen >= 1 && !(low > 0 && high > 0)) return refuse(g, form, ids::analysis::axisLimitNotPositive);
    // This refuses reversed limits as well as equal ones: 10 to 5 gives a span of -5 and the same
    // message.
    if (!(high - low > kSurfaceGridPageLeastSpan)) return refuse(g, form, ids::analysis::equalValues);
    if (isDateAxis(g->axis) && (isMissingValue(low) || isMissingValue(high)))
        return refuse(g, form, ids::analysis::curveRangeNoValue);
    return gi::ok;
}

} // namespace

int16_t surfaceGridItemChanged(QplForm* form, int16_t item) {
    auto* g = static_cast<GridPage*>(form->userData);
    // The user data is set only after openForm returns; an event without it passes through
    // unchanged.
    if (!g) return item;
    if (item == gi::scaleList) {
        const int32_t entry = getListBoxSelection(&g->list);
        // No selection, or one outside the table, leaves the earlier choice in place.
        if (entry >= 0 && entry < kSurfaceGridPageScaleEntries) g->chosen = kSurfaceGridPageScaleOfEntry[entry];
        return item;
    }
    if (item == gi::ok) return checkSurfaceGridPageRange(g, form);
    return item;
}

int16_t exchangeSurfaceGridValues(SettingsChange* record, Chart* chart, int16_t direction) {
    // The cast relies on head being the first member of SurfaceGridChange, so that the record's
    // address is also the head's.
    auto* r = reinterpret_cast<SurfaceGridChange*>(record);
    ChartAxis& axis = chart->axes[kGridAxis];
    if (direction == 0) {
        r->curveOptions = chart->templateCurve.options;
        r->tickOrigin = getTickOrigin(&axis);
        r->maximum = axis.maximum;
        r->scaleTransform = axis.scaleTransform;
        return 1;
    }
    // From here on record and chart trade values, so a second call with the same direction
    // restores the chart; one function thus serves both undo and redo.
    std::swap(r->curveOptions, chart->templateCurve.options);
    // The origin is reached only through its getter and setter, so std::swap cannot be used; the
    // old value must be read before it is overwritten.
    const double origin = getTickOrigin(&axis);
    setTickOrigin(&axis, r->tickOrigin);
    r->tickOrigin = origin;
    std::swap(r->maximum, axis.maximum);
    const double transform = r->scaleTransform;
    r->scaleTransform = axis.scaleTransform;
    // The record holds the transform as a double and the axis as a 16-bit integer. Truncating and
    // clamping first keeps the conversion in range: 2.7 becomes 2.
    axis.scaleTransform = static_cast<int16_t>(std::clamp(std::trunc(transform), -32768.0, 32767.0));
    return 1;
}

int16_t beginSurfaceGridChange(QplWindow* window, SurfaceGridChange* record, Chart* chart, ChartCurve* target) {
    // The size covers the whole record, not just its head, and the values are filled in before
    // beginSettingsChange receives the record.
    record->head.recordSize = static_cast<int32_t>(sizeof(SurfaceGridChange));
    record->head.exchange = exchangeSurfaceGridValues;
    record->head.release = nullptr; // the values own nothing
    exchangeSurfaceGridValues(&record->head, chart, 0);
    return beginSettingsChange(window, &record->head, chart, target, 0);
}

int16_t editSurfaceGridSettings(QplWindow* window, Chart* chart) {
    if (!chart) return 0;
    const ChartAxis* axis = &chart->axes[kGridAxis];
    GridPage g{axis, getTickOrigin(axis), axis->maximum, axis->scaleTransform, {}};
    QplForm form{};
    if (!openForm(&form, kSurfaceGridPageResource, kSurfaceGridPageTemplate, surfaceGridItemChanged,
                  kSurfaceGridPageFormFlags))
        return 0;
    form.userData = &g;
    form.helpId = kSurfaceGridPageHelpPanel;
    setFormTitle(&form, makePanelCaption(ids::analysis::kindColumnSurface, nullptr, 1).c_str());
    // Markers or lines depend on the template curve, while areas or points are read from curve 1,
    // the curve that is passed as the change's target below.
    const bool markers = chart->templateCurve.options & kPointMarkers;
    setFormItemChecked(&form, gi::markers, flag(markers));
    setFormItemChecked(&form, gi::lines, flag(!markers));
    const bool areas = chart->slots[1].options5 & kAreaCells;
    setFormItemChecked(&form, gi::areas, flag(areas));
    setFormItemChecked(&form, gi::points, flag(!areas));
    showSurfaceGridPageValue(&form, gi::dataMinimum, axis, axis->values[0]);
    showSurfaceGridPageValue(&form, gi::dataMaximum, axis, axis->values[1]);
    setFormItemLimit(&form, gi::low, kValueLimit);
    setFormItemLimit(&form, gi::high, kValueLimit);
    showSurfaceGridPageValue(&form, gi::low, axis, g.openingLow);
    showSurfaceGridPageValue(&form, gi::high, axis, g.openingHigh);
    const bool listed = fillSurfaceGridPageScaleList(&g, &form);
    // On a date axis the scale cannot be chosen, so chosen stays at the axis's present transform.
    enableFormItem(&form, gi::scaleList, flag(!isDateAxis(axis)));
    enableFormItem(&form, gi::scaleLabel, flag(!isDateAxis(axis)));
    // If the list could not be filled, the form is not run and -1 takes the same way out as
    // Cancel, which clears the list and closes the form.
    const int16_t result = listed ? runForm(&form, gi::low) : -1;
    if (result != gi::ok) {
        clearListBox(&g.list);
        closeForm(&form);
        return 0;
    }
    SurfaceGridChange change{};
    if (!beginSurfaceGridChange(window, &change, chart, &chart->slots[1])) {
        clearListBox(&g.list);
        closeForm(&form);
        return 0;
    }
    // The record holds the chart's current option word at this point, so only the marker bit
    // changes and the other bits survive.
    change.curveOptions = isFormItemChecked(&form, gi::markers) ? (change.curveOptions | kPointMarkers)
                                                                : (change.curveOptions & ~kPointMarkers);
    // These reads need the open form; the handler has already checked both numbers at OK.
    change.tickOrigin = readSurfaceGridPageValue(&form, gi::low, axis);
    change.maximum = readSurfaceGridPageValue(&form, gi::high, axis);
    change.scaleTransform = g.chosen;
    ChartCurve* curve = workingCurve(&change.head.curves);
    curve->options5 =
        isFormItemChecked(&form, gi::areas) ? (curve->options5 | kAreaCells) : (curve->options5 & ~kAreaCells);
    clearListBox(&g.list);
    closeForm(&form);
    return commitSettingsChange(window, &change.head, 0) ? 1 : 0;
}

int16_t editSurfaceGridPage(QplWindow* window, Chart* chart, int16_t) { return editSurfaceGridSettings(window, chart); }
