// The settings page of range charts.
#include "chart/dialogs/special6page.h"

#include <algorithm>
#include <cmath>

#include "chart/dialogs/settingspage.h"
#include "chart/model/chart.h"
#include "chart/model/chartpartids.h"
#include "framework/windows/formitems.h"
#include "resources/stringids.h"

namespace {

namespace si = special6item;

constexpr int kTemplate = 6;
constexpr int16_t kHelpPanel = 26125;
constexpr int kZAxis = 19; // index into Chart::axes
// The angle unit of axis 20's mode word.
constexpr int16_t kUnitItems[] = {si::degrees, si::radians, si::grads};

int16_t flag(bool on) { return on ? 1 : 0; }
bool checked(QplForm* form, int16_t item) { return isFormItemChecked(form, item) != 0; }

// The texts the three values showed: they are shown with two significant
// digits (the angle with one), so only a changed text is read back.
struct ShownValues {
    ShownText length, zMaximum, startAngle;
};

void showItems(QplForm* form, QplWindow* window, const Chart* chart, ShownValues* shown) {
    const ChartAxis& z = chart->axes[kZAxis];
    showLength(form, si::length, "%.2g", window, z.length);
    const int16_t units[] = {si::lengthUnit, -1};
    showUnitNames(form, window, units);
    setFormItemNumber(form, si::zMaximum, "%.2g", z.maximum);
    setFormItemNumber(form, si::startAngle, "%.1g", chart->renderOption / 10.0);
    showAngleUnit(form, kUnitItems, z.valueMode);
    setFormItemChecked(form, si::clockwise, flag(chart->renderOption2 == -1));
    keepShownText(form, si::length, &shown->length);
    keepShownText(form, si::zMaximum, &shown->zMaximum);
    keepShownText(form, si::startAngle, &shown->startAngle);
}

void readValues(QplForm* form, QplWindow* window, const ShownValues& shown, Special6Change* r) {
    if (isTextChanged(form, si::zMaximum, shown.zMaximum))
        r->zMaximum = readFiniteNumber(form, si::zMaximum, r->zMaximum);
    if (isTextChanged(form, si::length, shown.length))
        r->zLength = readFiniteLength(form, si::length, window, r->zLength);
    if (isTextChanged(form, si::startAngle, shown.startAngle))
        r->startAngle = tenthsOfDegree(readFiniteNumber(form, si::startAngle, r->startAngle / 10.0));
    r->direction = checked(form, si::clockwise) ? -1 : 1;
    readAngleUnit(form, kUnitItems, &r->angleUnit);
}

} // namespace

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
    if (!chart || !getChartCurve(chart, curveId)) return 0;
    QplForm form{};
    if (!openSettingsPage(&form, kTemplate, nullptr, kHelpPanel, ids::analysis::kindRange, chart, nullptr, -1,
                          mapCurveIdToIndex(curveId)))
        return 0;
    ShownValues shown{};
    showItems(&form, window, chart, &shown);
    if (runForm(&form, si::startAngle) != si::ok) {
        closeForm(&form);
        return 0;
    }
    Special6Change change{};
    beginSpecial6Change(&change, chart);
    readValues(&form, window, shown, &change);
    closeForm(&form);
    return commitSettingsChange(window, &change.head, 0);
}
