// The settings page of pies.
#include "chart/dialogs/piepage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "chart/dialogs/pageflags.h"
#include "chart/dialogs/settingsfields.h"
#include "chart/dialogs/settingspage.h"
#include "chart/model/chart.h"
#include "chart/model/chartpartids.h"
#include "framework/base/memory.h"
#include "framework/windows/formitems.h"
#include "graph/editor/graphwindow.h"
#include "graph/model/graphdocument.h"
#include "graph/model/graphundo.h"
#include "resources/stringids.h"

namespace {

namespace pi = pieitem;
namespace cf = curvefield;

// Edits a pie's shape, total and percent labels on one form and saves them as a single undo step.
// After OK, a record is filled from the chart, the form's values overwrite the record and the
// working curve, and the commit puts them in place. Chart-level values travel in the record itself
// and curve values in its working curves. Because the exchange swaps instead of copying, the
// record holds the replaced values afterwards and the same routine can put them back.
constexpr int kPiePageTemplate = 3;
constexpr int16_t kPiePageHelpPanel = 26090;
constexpr const char* kPiePageLengthFormat = "%-.5g";
constexpr const char* kTotalFormat = "%-.8g";
constexpr uint32_t kPercentLabels = 0x400; // ChartCurve::options3
constexpr uint32_t kPulledOut = 0x40000;   // ChartCurve::options5
constexpr double kMostThickness = 50;      // cm
constexpr double kLeastTotal = 1e-300;
// In tenths of a degree, so a newly typed total angle of 0 becomes 0.1 degree.
constexpr int16_t kLeastAngle = 1;

// The form's user data.
struct PiePage {
    double openingTotal;    // the template's base value at opening
    uint32_t openingLabels; // and its label flags
    // Rewriting an item may call the callback again; the mark makes such a nested call return at
    // once.
    int16_t adjusting;      // set while the callback rewrites an item
};

int16_t markCount(const Chart* chart) { return chart->places && chart->placeCount > 0 ? chart->placeCount : 0; }

// The cast relies on head being the first member of PieChange. Clearing the pointer and the count
// makes a second release harmless.
void releasePieValues(SettingsChange* record) {
    auto* r = reinterpret_cast<PieChange*>(record);
    freeMem(r->placeMarks);
    r->placeMarks = nullptr;
    r->placeCount = 0;
}

// Whether a new value differs from the old one by 1/100 of the old or more
// (always for an old value of 0).
bool movedFrom(double now, double old) { return !(std::fabs(now - old) < std::fabs(old) / 100); }

// Copies just the two flag bits and four values of this page, so a slot's other options stay its
// own.
void copyPieFields(ChartCurve* to, const ChartCurve* from) {
    setBit(&to->options5, kPulledOut, has(from->options5, kPulledOut));
    setBit(&to->options3, kPercentLabels, has(from->options3, kPercentLabels));
    for (int k : {cf::auxLength, cf::baseValue, cf::curveExtent}) to->shapeValues[k] = from->shapeValues[k];
    to->depthOffset = from->depthOffset;
}

void freeLegendText(ChartCurve* curve) {
    freeMem(curve->legendText);
    curve->legendText = nullptr;
}

} // namespace

// Direction 0 only reads the chart; any other direction swaps, so running it twice restores both
// sides.
int16_t exchangePieValues(SettingsChange* record, Chart* chart, int16_t direction) {
    auto* r = reinterpret_cast<PieChange*>(record);
    ChartAxis& axis = chart->axes[0];
    const int16_t count = markCount(chart);
    if (direction == 0) {
        int16_t* marks = nullptr;
        // The copy is allocated before any field of the record is written, which leaves the record
        // untouched on failure. A chart without places needs no memory and succeeds with null
        // marks.
        if (count > 0) {
            marks = static_cast<int16_t*>(allocMem(sizeof(int16_t) * static_cast<size_t>(count)));
            if (!marks) return 0;
            for (int16_t i = 0; i < count; ++i) marks[i] = chart->places[i].flags;
        }
        r->axisLength = axis.length;
        r->pieLength = chart->renderRatio;
        r->secondAngle = chart->sectorOption;
        r->direction = chart->renderOption2;
        r->startAngle = chart->renderOption;
        r->status = chart->stateFlags;
        r->placeCount = count;
        r->placeMarks = marks;
        return 1;
    }
    std::swap(r->axisLength, axis.length);
    std::swap(r->pieLength, chart->renderRatio);
    const double second = r->secondAngle;
    r->secondAngle = chart->sectorOption;
    // The record holds this angle as a double but the chart as a 16-bit integer, hence no plain
    // swap: 3599.7 is stored as 3599 and 40000 as 32767.
    chart->sectorOption = static_cast<int16_t>(std::clamp(std::trunc(second), -32768.0, 32767.0));
    std::swap(r->direction, chart->renderOption2);
    std::swap(r->startAngle, chart->renderOption);
    std::swap(r->status, chart->stateFlags);
    // The chart may hold another number of places than when the marks were copied; the smaller
    // count keeps both arrays within bounds.
    const int16_t n = std::min(count, r->placeCount);
    for (int16_t i = 0; i < n; ++i) std::swap(r->placeMarks[i], chart->places[i].flags);
    return 1;
}

int16_t beginPieChange(QplWindow* window, PieChange* record, Chart* chart, ChartCurve* target, int16_t wholeSet) {
    record->head.recordSize = static_cast<int32_t>(sizeof(PieChange));
    record->head.exchange = exchangePieValues;
    // The record owns the copy of the placement marks.
    record->head.release = releasePieValues;
    // Cleared before the first step that can fail, so the record never holds a stray pointer.
    record->placeMarks = nullptr;
    record->placeCount = 0;
    if (!exchangePieValues(&record->head, chart, 0)) {
        if (GraphDocument* d = window ? graphDocumentOf(window) : nullptr) abandonUndo(d, 0);
        return 0;
    }
    // From here the marks exist, so a failed begin has to free them for the caller to be left
    // owning nothing.
    if (beginSettingsChange(window, &record->head, chart, target, wholeSet)) return 1;
    releasePieValues(&record->head);
    return 0;
}

int16_t piePageItemChanged(QplForm* form, int16_t item) {
    auto* page = static_cast<PiePage*>(form->userData);
    // The form gets its user data only after it has opened; calls before that pass through
    // unchanged.
    if (!page || page->adjusting) return item;
    page->adjusting = 1;
    enableFormItem(form, pi::total, flag(checked(form, pi::fixedTotal)));
    if (checked(form, pi::fixedTotal)) {
        const double total = getFormItemNumber(form, pi::total);
        // A total of 0 is tolerated while the total itself is being edited, so that 0.5 can be
        // typed, but an event from another item restores the opening value. A negative total is
        // restored at once.
        if (total < 0 || (item != pi::total && total < kLeastTotal))
            setFormItemNumber(form, pi::total, kTotalFormat, page->openingTotal);
    }
    if (getFormItemNumber(form, pi::pullOut) < 0) setFormItemNumber(form, pi::pullOut, kPiePageLengthFormat, 0.0);
    page->adjusting = 0;
    return item;
}

int16_t editPieSettings(QplWindow* window, Chart* chart, int16_t curveId) {
    ChartCurve* curve = chart ? getChartCurve(chart, curveId) : nullptr;
    if (!curve) return 0;
    const int16_t index = mapCurveIdToIndex(curveId);
    const ChartCurve& model = chart->templateCurve;
    PiePage page{model.shapeValues[cf::baseValue], model.options3, 0};
    QplForm form{};
    if (!openSettingsPage(&form, kPiePageTemplate, piePageItemChanged, kPiePageHelpPanel, ids::analysis::kindPie, chart,
                          curve, curve->yColumn, index))
        return 0;
    form.userData = &page;
    const bool depth = has(chart->kindFlags, settingschart::depthEffect);
    // The gap is shown at ten times the stored value and divided by 10 on reading: 0.5 shows as 5.
    // The two angles are stored in tenths of a degree, so 900 shows as 90.
    setFormItemNumber(&form, pi::gap, kPiePageLengthFormat, model.depthOffset * 10);
    setFormItemNumber(&form, pi::totalAngle, kPiePageLengthFormat, chart->sectorOption / 10.0);
    setFormItemNumber(&form, pi::startAngle, kPiePageLengthFormat, chart->renderOption / 10.0);
    showLength(&form, pi::diameter, kPiePageLengthFormat, window, chart->axes[0].length);
    showLength(&form, pi::hole, kPiePageLengthFormat, window, chart->renderRatio);
    showLength(&form, pi::thickness, kPiePageLengthFormat, window, model.shapeValues[cf::auxLength]);
    setFormItemChecked(&form, pi::fixedTotal, flag(has(chart->stateFlags, settingschart::fixedPieTotal)));
    setFormItemNumber(&form, pi::total, kTotalFormat, model.shapeValues[cf::baseValue]);
    setFormItemChecked(&form, pi::percent, flag(has(model.options3, kPercentLabels)));
    setFormItemChecked(&form, pi::clockwise, flag(chart->renderOption2 == -1));
    // Pull-out belongs to the edited curve, unlike the size, thickness and total above, which come
    // from the chart and its template.
    showLength(&form, pi::pullOut, kPiePageLengthFormat, window, curve->shapeValues[cf::curveExtent]);
    setFormItemChecked(&form, pi::pulledOut, flag(has(curve->options5, kPulledOut)));
    const int16_t units[] = {pi::thicknessUnit, pi::diameterUnit, pi::holeUnit, pi::pullOutUnit, -1};
    showUnitNames(&form, window, units);
    const int16_t gap[] = {pi::gapLabel, pi::gap, pi::gapUnit, -1};
    enableItems(&form, gap, chart->subtype > 3);
    const int16_t thicknessItems[] = {pi::thicknessLabel, pi::thickness, pi::thicknessUnit, -1};
    enableItems(&form, thicknessItems, depth);
    const int16_t pullOut[] = {pi::pullOutLabel, pi::pullOut, pi::pullOutUnit, pi::pulledOut, -1};
    enableItems(&form, pullOut, !depth);
    // Runs before the texts are remembered below, so a value corrected here does not count as a
    // change by the user.
    piePageItemChanged(&form, pi::fixedTotal);
    // The values show to five digits: each is read back only when its text
    // changed.
    const int16_t values[] = {
        pi::gap, pi::totalAngle, pi::startAngle, pi::diameter, pi::hole, pi::thickness, pi::total, pi::pullOut, -1};
    ShownFields shown{};
    keepShownFields(&form, values, &shown);
    if (runForm(&form, pi::ok) != pi::ok) {
        closeForm(&form);
        return 0;
    }
    const bool all = index == 0;
    PieChange change{};
    // This fills the record with the chart's present values, so whatever is not overwritten below
    // is exchanged for itself.
    if (!beginPieChange(window, &change, chart, curve, flag(all))) {
        closeForm(&form);
        return 0;
    }
    ChartCurve* edited = workingCurve(&change.head.curves);
    setBit(&edited->options3, kPercentLabels, checked(&form, pi::percent));
    setBit(&edited->options5, kPulledOut, checked(&form, pi::pulledOut));

    // Kept before the record's fields are overwritten, because the relayout test needs the old
    // values.
    const double oldLength = change.axisLength;
    const int16_t oldStart = change.startAngle, oldDirection = change.direction;
    change.direction = checked(&form, pi::clockwise) ? -1 : 1;
    change.axisLength = readChangedLength(&form, shown, pi::diameter, window, oldLength);
    if (isFieldChanged(&form, shown, pi::startAngle))
        change.startAngle = tenthsOfDegree(readFiniteNumber(&form, pi::startAngle, oldStart / 10.0));
    change.pieLength = readChangedLength(&form, shown, pi::hole, window, change.pieLength);
    // The lower limit applies only to an angle whose text changed; an untouched one keeps its
    // stored value.
    if (isFieldChanged(&form, shown, pi::totalAngle))
        change.secondAngle = std::max<int16_t>(
            tenthsOfDegree(readFiniteNumber(&form, pi::totalAngle, change.secondAngle / 10.0)), kLeastAngle);
    const double thickness = readChangedLength(&form, shown, pi::thickness, window, model.shapeValues[cf::auxLength]);
    const double gapDegrees = isFieldChanged(&form, shown, pi::gap)
                                  ? readFiniteNumber(&form, pi::gap, model.depthOffset * 10) / 10
                                  : model.depthOffset;
    // Lengths and the gap count as moved from 1/100 of the old value on: with 8 cm, 8.05 is no
    // move and 8.1 is one. The hole and the total angle are not part of this test.
    const bool relayout = change.startAngle != oldStart || movedFrom(change.axisLength, oldLength) ||
                          movedFrom(thickness, model.shapeValues[cf::auxLength]) || change.direction != oldDirection ||
                          movedFrom(gapDegrees, model.depthOffset);
    // Only the record's copy is cleared. The chart's own marks change when the record is
    // exchanged, and the old marks then end up in the record for undo.
    if (relayout)
        for (int16_t i = 0; i < change.placeCount; ++i) change.placeMarks[i] = 0;

    edited->depthOffset = gapDegrees > 0 ? gapDegrees : 0;
    edited->shapeValues[cf::auxLength] = std::min(thickness, kMostThickness);
    edited->shapeValues[cf::curveExtent] =
        readChangedLength(&form, shown, pi::pullOut, window, curve->shapeValues[cf::curveExtent]);
    // Changes one bit in the record's copy of the state word; the exchange then swaps the whole
    // word.
    setBit(&change.status, settingschart::fixedPieTotal, checked(&form, pi::fixedTotal));
    edited->shapeValues[cf::baseValue] = readChangedNumber(&form, shown, pi::total, page.openingTotal);
    // All reading from the form must be done by this point.
    closeForm(&form);
    if (all) {
        // Compares the whole flag word with the one at opening. Legend texts of the slots are
        // dropped only on a difference, so editing just the sizes keeps them.
        const bool labelsChanged = edited->options3 != page.openingLabels;
        for (int32_t n = 1; n < kChartSlotCount; ++n) {
            ChartCurve* slot = workingSlot(&change.head.curves, n);
            copyPieFields(slot, edited);
            if (labelsChanged) freeLegendText(slot);
        }
    }
    return commitSettingsChange(window, &change.head, 0) ? 1 : 0;
}
