// The settings page of range charts.
#include "chart/dialogs/special6page.h"

#include <algorithm>
#include <cmath>

#include "chart/dialogs/pageflags.h"
#include "chart/dialogs/settingspage.h"
#include "chart/model/chart.h"
#include "chart/model/chartpartids.h"
#include "framework/windows/formitems.h"
#include "resources/stringids.h"

namespace {

// Runs a form over the range chart's Z axis and angle values and commits them as one undoable
// change. The values live in the chart and its Z axis, so the change is begun without a target
// curve and there are no working curves to edit. editSpecial6Settings shows the values,
// beginSpecial6Change copies the present ones into the record after OK, readSpecial6PageValues
// replaces those the user changed, and the commit swaps them in through exchangeSpecial6Values.
constexpr int kSpecial6PageTemplate = 6;
constexpr int16_t kSpecial6PageHelpPanel = 26125;
constexpr int kZAxis = 19; // index into Chart::axes
// The angle unit of axis 20's mode word.
constexpr int16_t kUnitItems[] = {special6item::degrees, special6item::radians, special6item::grads};

// The texts the three values showed: they are shown with two significant
// digits (the angle with one), so only a changed text is read back.
struct ShownValues {
    ShownText length, zMaximum, startAngle;
};

void showSpecial6PageItems(QplForm* form, QplWindow* window, const Chart* chart, ShownValues* shown) {
    const ChartAxis& z = chart->axes[kZAxis];
    showLength(form, special6item::length, "%.2g", window, z.length);
    const int16_t units[] = {special6item::lengthUnit, -1};
    showUnitNames(form, window, units);
    setFormItemNumber(form, special6item::zMaximum, "%.2g", z.maximum);
    setFormItemNumber(form, special6item::startAngle, "%.1g", chart->renderOption / 10.0);
    showAngleUnit(form, kUnitItems, z.valueMode);
    setFormItemChecked(form, special6item::clockwise, flag(chart->renderOption2 == -1));
    // These baselines must be taken after the items are written; readSpecial6PageValues compares
    // the final texts with them.
    keepShownText(form, special6item::length, &shown->length);
    keepShownText(form, special6item::zMaximum, &shown->zMaximum);
    keepShownText(form, special6item::startAngle, &shown->startAngle);
}

void readSpecial6PageValues(QplForm* form, QplWindow* window, const ShownValues& shown, Special6Change* r) {
    // Two digits are too few to read back: a maximum of 1270 is shown as 1.3e+03, which would
    // return as 1300. An unreadable number falls back to the value already in the record.
    if (isTextChanged(form, special6item::zMaximum, shown.zMaximum))
        r->zMaximum = readFiniteNumber(form, special6item::zMaximum, r->zMaximum);
    if (isTextChanged(form, special6item::length, shown.length))
        r->zLength = readFiniteLength(form, special6item::length, window, r->zLength);
    // One digit is shown here, so 470 tenths, 47 degrees, appears as 5e+01 and would turn into 50
    // degrees if read unchanged.
    if (isTextChanged(form, special6item::startAngle, shown.startAngle))
        r->startAngle = tenthsOfDegree(readFiniteNumber(form, special6item::startAngle, r->startAngle / 10.0));
    r->direction = checked(form, special6item::clockwise) ? -1 : 1;
    readAngleUnit(form, kUnitItems, &r->angleUnit);
}

} // namespace

// Direction 0 only copies. Otherwise each field changes places with its counterpart in the chart,
// so a second call restores the first state. The two branches must cover the same fields, or a
// swap would put an unfilled value into the chart.
int16_t exchangeSpecial6Values(SettingsChange* record, Chart* chart, int16_t direction) {
    auto* r = reinterpret_cast<Special6Change*>(record);
    ChartAxis& z = chart->axes[kZAxis];
    if (direction == 0) {
        r->zLength = z.length;
        r->zMaximum = z.maximum;
        r->angleUnit = z.valueMode;
        r->direction = chart->renderOption2;
        r->startAngle = chart->renderOption;
        return 1;
    }
    std::swap(r->zLength, z.length);
    std::swap(r->zMaximum, z.maximum);
    std::swap(r->angleUnit, z.valueMode);
    std::swap(r->direction, chart->renderOption2);
    std::swap(r->startAngle, chart->renderOption);
    return 1;
}

int16_t beginSpecial6Change(Special6Change* record, Chart* chart) {
    record->head.recordSize = static_cast<int32_t>(sizeof(Special6Change));
    record->head.exchange = exchangeSpecial6Values;
    record->head.release = nullptr;
    exchangeSpecial6Values(&record->head, chart, 0);
    // Without a curve part the change copies nothing and cannot fail.
    return beginSettingsChange(nullptr, &record->head, chart, nullptr, 0);
}

int16_t editSpecial6Settings(QplWindow* window, Chart* chart, int16_t curveId) {
    // The curve is looked up only to reject an unknown id; its contents are neither shown nor
    // changed.
    if (!chart || !getChartCurve(chart, curveId)) return 0;
    QplForm form{};
    if (!openSettingsPage(&form, kSpecial6PageTemplate, nullptr, kSpecial6PageHelpPanel, ids::analysis::kindRange,
                          chart, nullptr, -1, mapCurveIdToIndex(curveId)))
        return 0;
    ShownValues shown{};
    showSpecial6PageItems(&form, window, chart, &shown);
    if (runForm(&form, special6item::startAngle) != special6item::ok) {
        closeForm(&form);
        return 0;
    }
    Special6Change change{};
    // Has to run before the values are read, because it overwrites the record's fields with the
    // chart's.
    beginSpecial6Change(&change, chart);
    readSpecial6PageValues(&form, window, shown, &change);
    closeForm(&form);
    return commitSettingsChange(window, &change.head, 0);
}
