// The settings page of rose charts.
#include "chart/dialogs/special7page.h"

#include <algorithm>
#include <cmath>

#include "chart/dialogs/pageflags.h"
#include "chart/dialogs/settingsfields.h"
#include "chart/dialogs/settingspage.h"
#include "chart/model/chart.h"
#include "chart/model/chartpartids.h"
#include "framework/windows/formitems.h"
#include "resources/stringids.h"

namespace {

namespace co = curveoption;

// Runs a form over the rose chart's angle, sector and fill settings and commits them as one
// undoable change. After OK, beginSpecial7Change fills a Special7Change from the chart,
// readSpecial7PageValues edits it, and the commit swaps it with the chart through
// exchangeSpecial7Values. The fill takes two paths: through the record to the template, and
// through the working curves to the curves being edited. The form must stay open until the fill
// box has been read.
constexpr int kSpecial7PageTemplate = 7;
constexpr int16_t kSpecial7PageHelpPanel = 26128;
constexpr uint32_t kRadialAxis = 0x1; // Chart::stateFlags
// The angle unit of the chart's style word.
constexpr int16_t kSpecial7PageUnitItems[] = {special7item::degrees, special7item::radians, special7item::grads};

void showSpecial7PageItems(QplForm* form, const Chart* chart, const ChartCurve& curve) {
    showAngleUnit(form, kSpecial7PageUnitItems, chart->layoutMode);
    setFormItemChecked(form, special7item::filled, flag(has(curve.options, co::fillToBaseline)));
    setFormItemInt(form, special7item::count, chart->sectorOption2);
    setFormItemChecked(form, special7item::radialAxis, flag(has(chart->stateFlags, kRadialAxis)));
    // The box stands for the value 1 alone; the record stores 1 or 0 when the page is read.
    setFormItemChecked(form, special7item::axial, flag(chart->sectorOption == 1));
    setFormItemChecked(form, special7item::clockwise, flag(chart->renderOption2 == -1));
    setFormItemNumber(form, special7item::startAngle, "%.1f", chart->renderOption / 10.0);
}

// The angle and the count are read back only when their text changed.
constexpr int16_t kSpecial7PageValueItems[] = {special7item::startAngle, special7item::count, -1};

// The record must already be filled: an unchanged angle or count keeps the value found there, and
// an unreadable angle falls back to it.
void readSpecial7PageValues(QplForm* form, const ShownFields& shown, Special7Change* r) {
    if (isFieldChanged(form, shown, special7item::startAngle))
        r->startAngle = tenthsOfDegree(readFiniteNumber(form, special7item::startAngle, r->startAngle / 10.0));
    r->radialAxis = flag(checked(form, special7item::radialAxis));
    if (isFieldChanged(form, shown, special7item::count)) {
        const int32_t count = getFormItemInt(form, special7item::count);
        // The count is limited before it is narrowed to 16 bits, where a large number could turn
        // negative: 40000 becomes 32767, while 0 and negative entries become 1.
        r->specialCount = static_cast<int16_t>(count > 1 ? std::min<int32_t>(count, INT16_MAX) : 1);
    }
    r->axial = flag(checked(form, special7item::axial));
    r->direction = checked(form, special7item::clockwise) ? -1 : 1;
    readAngleUnit(form, kSpecial7PageUnitItems, &r->specialStyle);
}

} // namespace

int16_t exchangeSpecial7Values(SettingsChange* record, Chart* chart, int16_t direction) {
    auto* r = reinterpret_cast<Special7Change*>(record);
    ChartCurve& model = chart->templateCurve;
    if (direction == 0) {
        r->startAngle = chart->renderOption;
        r->specialCount = chart->sectorOption2;
        r->axial = chart->sectorOption;
        r->direction = chart->renderOption2;
        r->specialStyle = chart->layoutMode;
        r->radialAxis = flag(has(chart->stateFlags, kRadialAxis));
        // Taken from the template, not from the curve being edited, because the swap below writes
        // this bit back to the template.
        r->filled = flag(has(model.options, co::fillToBaseline));
        return 1;
    }
    std::swap(r->startAngle, chart->renderOption);
    std::swap(r->specialCount, chart->sectorOption2);
    std::swap(r->axial, chart->sectorOption);
    std::swap(r->direction, chart->renderOption2);
    std::swap(r->specialStyle, chart->layoutMode);
    // For the two flags the record holds 0 or 1 and the chart a bit in a word, so they go through
    // exchangeFlagBit instead of a plain swap.
    exchangeFlagBit(&r->radialAxis, &chart->stateFlags, kRadialAxis);
    exchangeFlagBit(&r->filled, &model.options, co::fillToBaseline);
    return 1;
}

int16_t beginSpecial7Change(QplWindow* window, Special7Change* record, Chart* chart, ChartCurve* target,
                            int16_t wholeSet) {
    record->head.recordSize = static_cast<int32_t>(sizeof(Special7Change));
    record->head.exchange = exchangeSpecial7Values;
    record->head.release = nullptr;
    exchangeSpecial7Values(&record->head, chart, 0);
    return beginSettingsChange(window, &record->head, chart, target, wholeSet);
}

int16_t editSpecial7Settings(QplWindow* window, Chart* chart, int16_t curveId) {
    ChartCurve* curve = chart ? getChartCurve(chart, curveId) : nullptr;
    if (!curve) return 0;
    const int16_t index = mapCurveIdToIndex(curveId);
    QplForm form{};
    // The form is opened without a curve, yet the curve is still needed afterwards: its fill bit
    // is shown, and it is the target of the change.
    if (!openSettingsPage(&form, kSpecial7PageTemplate, nullptr, kSpecial7PageHelpPanel, ids::analysis::kindRose, chart,
                          nullptr, -1, index))
        return 0;
    showSpecial7PageItems(&form, chart, *curve);
    ShownFields shown{};
    keepShownFields(&form, kSpecial7PageValueItems, &shown);
    if (runForm(&form, special7item::ok) != special7item::ok) {
        closeForm(&form);
        return 0;
    }
    const bool all = index == 0;
    Special7Change change{};
    // A failed begin leaves the form open, so it is closed here before giving up.
    if (!beginSpecial7Change(window, &change, chart, curve, flag(all))) {
        closeForm(&form);
        return 0;
    }
    readSpecial7PageValues(&form, shown, &change);
    const bool filled = checked(&form, special7item::filled);
    ChartCurve* edited = workingCurve(&change.head.curves);
    setBit(&edited->options, co::fillToBaseline, filled);
    // The record's flag is set along with the working curve's bit, so the template takes the new
    // fill when the record is swapped in, even if a single curve was edited.
    change.filled = flag(filled);
    closeForm(&form);
    if (all)
        for (int32_t n = 0; n < kChartSlotCount; ++n) {
            ChartCurve* slot = workingSlot(&change.head.curves, n);
            setBit(&slot->options, co::fillToBaseline, filled);
            slot->options5 = edited->options5;
        }
    return commitSettingsChange(window, &change.head, 0) ? 1 : 0;
}
