// The settings page of star charts.
#include "chart/dialogs/special5page.h"

#include <algorithm>
#include <cmath>

#include "chart/dialogs/pageflags.h"
#include "chart/dialogs/settingspage.h"
#include "chart/model/chart.h"
#include "chart/model/chartpartids.h"
#include "framework/windows/formitems.h"
#include "resources/stringids.h"

namespace {

// Runs a form over the star chart's sizes, angle, direction and options and commits the result as
// one undoable change. editSpecial5Settings shows the values and keeps their texts, and after OK
// beginSpecial5Change fills a Special5Change from the chart, which readValues then edits. Sizes,
// angle, direction and the state word reach the chart through exchangeSpecial5Values, while the
// sorting bit goes into the working curves. Reading has to come after the record is filled, as its
// values are the fallbacks, and before the form closes.
constexpr int kSpecial5PageTemplate = 5;
constexpr int16_t kSpecial5PageHelpPanel = 26121;
constexpr const char* kFormat = "%-.5g";
constexpr int kInnerAxis = 1, kOuterAxis = 3; // indices into Chart::axes
// Chart::stateFlags
constexpr uint32_t kShowScale = 0x1, kPercentMode = 0x4, kPlainSpokes = 0x400000;
constexpr uint32_t kSortStars = 0x100000; // ChartCurve::options5
constexpr double kLeastOuter = 0.5;       // cm, half the outer size
constexpr double kMostInnerShare = 0.9;   // of the outer length

void showSpecial5PageItems(QplForm* form, QplWindow* window, const Chart* chart, const ChartCurve& curve) {
    // The axes hold half of each size and the page shows the whole: an axis length of 6 cm appears
    // as 12 cm.
    showLength(form, special5item::outer, kFormat, window, 2 * chart->axes[kOuterAxis].length);
    showLength(form, special5item::inner, kFormat, window, 2 * chart->axes[kInnerAxis].length);
    const int16_t units[] = {special5item::outerUnit, special5item::innerUnit, -1};
    showUnitNames(form, window, units);
    // The angle is stored in tenths of a degree, so 900 is shown as 90.
    setFormItemNumber(form, special5item::startAngle, kFormat, chart->renderOption / 10.0);
    setFormItemChecked(form, special5item::sorted, flag(has(curve.options5, kSortStars)));
    setFormItemChecked(form, special5item::clockwise, flag(chart->renderOption2 == -1));
    setFormItemChecked(form, special5item::percent, flag(has(chart->stateFlags, kPercentMode)));
    setFormItemChecked(form, special5item::scale, flag(has(chart->stateFlags, kShowScale)));
    // The stored bit means the opposite of the box: a set kPlainSpokes leaves the box unchecked.
    // readValues inverts it again.
    setFormItemChecked(form, special5item::axesSpokes, flag(!has(chart->stateFlags, kPlainSpokes)));
}

// The values show to the digits of kFormat: each is read back only when its
// text changed, and the lengths keep their limits when one of them did.
constexpr int16_t kSpecial5PageValueItems[] = {special5item::outer, special5item::inner, special5item::startAngle, -1};

void readValues(QplForm* form, QplWindow* window, const ShownFields& shown, Special5Change* r) {
    // A change to either size runs both limits, because a smaller outer size can force the inner
    // one down. With both axis lengths at 5 and only the inner text changed, to 10 cm, the inner
    // length becomes min(5, 0.9 * 5) = 4.5.
    if (isFieldChanged(form, shown, special5item::outer) || isFieldChanged(form, shown, special5item::inner)) {
        const double outer = readChangedLength(form, shown, special5item::outer, window, 2 * r->outerLength) / 2;
        // The outer length is settled first, since the inner limit is a share of its final value.
        // An entry of 0.6 cm gives 0.3 and is raised to 0.5.
        r->outerLength = std::max(outer, kLeastOuter);
        const double inner = readChangedLength(form, shown, special5item::inner, window, 2 * r->innerLength) / 2;
        r->innerLength = std::min(inner, kMostInnerShare * r->outerLength);
    }
    if (isFieldChanged(form, shown, special5item::startAngle))
        r->startAngle = tenthsOfDegree(readFiniteNumber(form, special5item::startAngle, r->startAngle / 10.0));
    // These bits are changed in the record's copy of the state word, so its other bits keep the
    // values taken from the chart.
    setBit(&r->status, kPercentMode, checked(form, special5item::percent));
    setBit(&r->status, kShowScale, checked(form, special5item::scale));
    setBit(&r->status, kPlainSpokes, !checked(form, special5item::axesSpokes));
    r->direction = checked(form, special5item::clockwise) ? -1 : 1;
}

} // namespace

int16_t exchangeSpecial5Values(SettingsChange* record, Chart* chart, int16_t direction) {
    auto* r = reinterpret_cast<Special5Change*>(record);
    ChartAxis& inner = chart->axes[kInnerAxis];
    ChartAxis& outer = chart->axes[kOuterAxis];
    if (direction == 0) {
        r->innerLength = inner.length;
        r->outerLength = outer.length;
        r->status = chart->stateFlags;
        r->startAngle = chart->renderOption;
        r->direction = chart->renderOption2;
        return 1;
    }
    std::swap(r->innerLength, inner.length);
    std::swap(r->outerLength, outer.length);
    // The whole state word is swapped, not single bits, so the record must have been filled from
    // this chart before its bits are edited.
    std::swap(r->status, chart->stateFlags);
    std::swap(r->startAngle, chart->renderOption);
    std::swap(r->direction, chart->renderOption2);
    return 1;
}

int16_t beginSpecial5Change(QplWindow* window, Special5Change* record, Chart* chart, ChartCurve* target,
                            int16_t wholeSet) {
    record->head.recordSize = static_cast<int32_t>(sizeof(Special5Change));
    record->head.exchange = exchangeSpecial5Values;
    record->head.release = nullptr;
    exchangeSpecial5Values(&record->head, chart, 0);
    return beginSettingsChange(window, &record->head, chart, target, wholeSet);
}

int16_t editSpecial5Settings(QplWindow* window, Chart* chart, int16_t curveId) {
    ChartCurve* curve = chart ? getChartCurve(chart, curveId) : nullptr;
    if (!curve) return 0;
    const int16_t index = mapCurveIdToIndex(curveId);
    QplForm form{};
    if (!openSettingsPage(&form, kSpecial5PageTemplate, nullptr, kSpecial5PageHelpPanel, ids::analysis::kindStar, chart,
                          curve, curve->yColumn, index))
        return 0;
    showSpecial5PageItems(&form, window, chart, *curve);
    // Taken after the items are filled and before the form runs, so that a later difference means
    // the user's edit.
    ShownFields shown{};
    keepShownFields(&form, kSpecial5PageValueItems, &shown);
    if (runForm(&form, special5item::ok) != special5item::ok) {
        closeForm(&form);
        return 0;
    }
    // The template's word goes to every curve: the step saves them all, so
    // that its undo gives them back.
    const bool all = index == 0;
    Special5Change change{};
    if (!beginSpecial5Change(window, &change, chart, curve, flag(all))) {
        closeForm(&form);
        return 0;
    }
    readValues(&form, window, shown, &change);
    ChartCurve* edited = workingCurve(&change.head.curves);
    setBit(&edited->options5, kSortStars, checked(&form, special5item::sorted));
    closeForm(&form);
    // The complete options5 word is copied, not just the sorting bit, so the slots also take the
    // edited curve's other bits in that word.
    if (all)
        for (int32_t n = 1; n < kChartSlotCount; ++n) workingSlot(&change.head.curves, n)->options5 = edited->options5;
    return commitSettingsChange(window, &change.head, 0) ? 1 : 0;
}
