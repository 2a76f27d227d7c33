// The settings page of bubble charts.
#include "chart/dialogs/special4page.h"

#include <algorithm>
#include <cmath>

#include "chart/dialogs/pageflags.h"
#include "chart/dialogs/settingsfields.h"
#include "chart/dialogs/settingspage.h"
#include "chart/model/chart.h"
#include "chart/model/chartpartids.h"
#include "framework/base/alert.h"
#include "framework/windows/formitems.h"
#include "resources/stringids.h"

namespace {

namespace co = curveoption;

// Runs a form over the bubble chart's values and turns OK into a single undoable change.
// editSpecial4Settings shows the values, remembers the texts shown, runs the form, has
// beginSpecial4Change copy the present values into a Special4Change, overwrites what the user
// changed and commits. Chart, axis and template values travel in the record and are swapped by
// exchangeSpecial4Values, while the fill bit and the per-curve copies go into the change's working
// curves. The items must be read after the record is filled, because it supplies the values for
// unchanged texts, and before the form is closed.
constexpr int kSpecial4PageTemplate = 4;
constexpr int16_t kSpecial4PageHelpPanel = 26032;
constexpr uint32_t kReferenceCross = 0x8;          // Chart::stateFlags
constexpr uint32_t kAreaProportional = 0x800000;   // ChartCurve::options5
constexpr int kAxisX = 0, kAxisY = 3, kAxisZ = 19; // indices into Chart::axes

// The form's user data: the axes whose values the page shows, and the
// texts it showed. The values are shown rounded (the length to four
// digits, in the current unit), so only a text the user changed is read.
struct Special4Page {
    // The order X, Y, Z must match the item list in special4ItemChanged, which pairs the two by
    // position. The pointers are borrowed from the chart.
    const ChartAxis* axes[3]; // 1, 4 and 20
    ShownText length, zMaximum, referenceX, referenceY;
};

void enableReferenceItems(QplForm* form) {
    const int16_t items[] = {special4item::referenceX, special4item::referenceY, special4item::referenceXLabel,
                             special4item::referenceYLabel, -1};
    enableItems(form, items, checked(form, special4item::referenceCross));
}

// Hundredths of a centimetre, truncated, within the curve's word.
int32_t hundredths(double cm) {
    // The limits are applied while the number is still a double, because converting an
    // out-of-range double to an integer is undefined. 2.549 cm gives 254. NaN would pass through
    // the clamp, so the caller must rule it out first.
    return static_cast<int32_t>(std::clamp(std::trunc(cm * 100), -2147483648.0, 2147483647.0));
}

void showSpecial4PageItems(QplForm* form, QplWindow* window, const Chart* chart, const ChartCurve& curve,
                           Special4Page* page) {
    const ChartCurve& model = chart->templateCurve;
    showLength(form, special4item::length, "%.4g", window, model.styleValue / 100.0);
    const int16_t units[] = {special4item::lengthUnit, -1};
    showUnitNames(form, window, units);
    const ChartAxis& z = chart->axes[kAxisZ];
    showAxisValue(form, special4item::zMaximum, "%-.8g", z, z.maximum);
    const ChartAxis& x = chart->axes[kAxisX];
    const ChartAxis& y = chart->axes[kAxisY];
    showAxisValue(form, special4item::referenceX, "%-.10g", x, x.marks[0].position);
    showAxisValue(form, special4item::referenceY, "%-.10g", y, y.marks[0].position);
    setFormItemChecked(form, special4item::referenceCross, flag(has(chart->stateFlags, kReferenceCross)));
    setFormItemChecked(form, special4item::filled, flag(has(curve.options, co::fillToBaseline)));
    if (has(curve.options5, kAreaProportional)) setFormItemChecked(form, special4item::byArea, 1);
    if (!has(model.options5, kAreaProportional)) setFormItemChecked(form, special4item::byDiameter, 1);
    // Must follow the setting of the reference cross box, whose state decides whether the items
    // are enabled.
    enableReferenceItems(form);
    // The texts are kept last, once the values are in the form: they are what isTextChanged
    // compares with after OK.
    keepShownText(form, special4item::length, &page->length);
    keepShownText(form, special4item::zMaximum, &page->zMaximum);
    keepShownText(form, special4item::referenceX, &page->referenceX);
    keepShownText(form, special4item::referenceY, &page->referenceY);
}

// A changed value of the axis read into *value; a text that gives none
// keeps it.
void readChangedValue(QplForm* form, int16_t item, const ShownText& shown, const ChartAxis& axis, double* value) {
    // *value must already hold the axis's present value, since it stays untouched when the text is
    // unchanged or unreadable.
    if (isTextChanged(form, item, shown)) readAxisValue(form, item, axis, value);
}

} // namespace

// The cast relies on head being the first member of Special4Change. Because direction 1 swaps, the
// same call applies, undoes and redoes: a record with length 300 against a template with 254
// leaves 300 in the template and 254 in the record, and the next call reverses that.
int16_t exchangeSpecial4Values(SettingsChange* record, Chart* chart, int16_t direction) {
    auto* r = reinterpret_cast<Special4Change*>(record);
    ChartAxis* axes[3] = {&chart->axes[kAxisX], &chart->axes[kAxisY], &chart->axes[kAxisZ]};
    ChartCurve& model = chart->templateCurve;
    if (direction == 0) {
        r->referenceX = axes[0]->marks[0].position;
        r->referenceY = axes[1]->marks[0].position;
        r->zMaximum = axes[2]->maximum;
        for (int k = 0; k < 3; ++k) r->dateFlags[k] = axes[k]->dateFlags;
        r->specialLength = model.styleValue;
        r->referenceCross = flag(has(chart->stateFlags, kReferenceCross));
        r->areaProportional = flag(has(model.options5, kAreaProportional));
        return 1;
    }
    std::swap(r->referenceX, axes[0]->marks[0].position);
    std::swap(r->referenceY, axes[1]->marks[0].position);
    std::swap(r->zMaximum, axes[2]->maximum);
    for (int k = 0; k < 3; ++k) std::swap(r->dateFlags[k], axes[k]->dateFlags);
    std::swap(r->specialLength, model.styleValue);
    exchangeFlagBit(&r->referenceCross, &chart->stateFlags, kReferenceCross);
    exchangeFlagBit(&r->areaProportional, &model.options5, kAreaProportional);
    return 1;
}

int16_t beginSpecial4Change(QplWindow* window, Special4Change* record, Chart* chart, ChartCurve* target,
                            int16_t wholeSet) {
    record->head.recordSize = static_cast<int32_t>(sizeof(Special4Change));
    record->head.exchange = exchangeSpecial4Values;
    // The record holds plain values and owns no memory, so there is nothing to release.
    record->head.release = nullptr;
    exchangeSpecial4Values(&record->head, chart, 0);
    return beginSettingsChange(window, &record->head, chart, target, wholeSet);
}

int16_t special4ItemChanged(QplForm* form, int16_t item) {
    if (item == special4item::referenceCross) {
        enableReferenceItems(form);
        return -1;
    }
    // The user data is null until editSpecial4Settings stores its page after opening the form,
    // hence the test before use.
    const auto* page = static_cast<const Special4Page*>(form->userData);
    if (item != special4item::ok || !page) return item;
    // Every value of a date axis must be a date, shown or not.
    const int16_t items[] = {special4item::referenceX, special4item::referenceY, special4item::zMaximum};
    for (int k = 0; k < 3; ++k) {
        double value = 0;
        // The value read here is thrown away; the call only tests the text. On an axis without
        // dates an unreadable text does not hold up OK, and the former value is kept later by
        // readChangedValue.
        if (isDateAxis(*page->axes[k]) && !readAxisValue(form, items[k], *page->axes[k], &value)) {
            alertMessage(ids::analysis::curveRangeNoValue);
            return -1;
        }
    }
    return item;
}

int16_t editSpecial4Settings(QplWindow* window, Chart* chart, int16_t curveId) {
    ChartCurve* curve = chart ? getChartCurve(chart, curveId) : nullptr;
    if (!curve) return 0;
    const int16_t index = mapCurveIdToIndex(curveId);
    // Lives on this stack frame, which outlasts runForm, so the callback can use it through the
    // form's user data.
    Special4Page page{{&chart->axes[kAxisX], &chart->axes[kAxisY], &chart->axes[kAxisZ]}, {}, {}, {}, {}};
    QplForm form{};
    if (!openSettingsPage(&form, kSpecial4PageTemplate, special4ItemChanged, kSpecial4PageHelpPanel,
                          ids::analysis::kindBubble, chart, curve, curve->yColumn, index))
        return 0;
    form.userData = &page;
    showSpecial4PageItems(&form, window, chart, *curve, &page);
    showAllCurvesBox(&form, special4item::allCurves, index);
    if (runForm(&form, special4item::length) != special4item::ok) {
        closeForm(&form);
        return 0;
    }
    const bool all = index == 0 || checked(&form, special4item::allCurves);
    Special4Change change{};
    if (!beginSpecial4Change(window, &change, chart, curve, flag(all))) {
        closeForm(&form);
        return 0;
    }
    change.referenceCross = flag(checked(&form, special4item::referenceCross));
    // With the cross switched off the positions are not read, so the record keeps the present ones
    // and the swap leaves them as they were.
    if (change.referenceCross) {
        readChangedValue(&form, special4item::referenceX, page.referenceX, chart->axes[kAxisX], &change.referenceX);
        readChangedValue(&form, special4item::referenceY, page.referenceY, chart->axes[kAxisY], &change.referenceY);
    }
    readChangedValue(&form, special4item::zMaximum, page.zMaximum, chart->axes[kAxisZ], &change.zMaximum);
    ChartCurve* edited = workingCurve(&change.head.curves);
    setBit(&edited->options, co::fillToBaseline, checked(&form, special4item::filled));
    // Reading an unchanged text would lose digits: 12346 hundredths is 123.46 cm, shown as 123.5,
    // and would come back as 12350.
    if (isTextChanged(&form, special4item::length, page.length)) {
        const double cm = readLength(&form, special4item::length, window);
        if (std::isfinite(cm)) change.specialLength = hundredths(cm);
    }
    change.areaProportional = flag(checked(&form, special4item::byArea));
    closeForm(&form);
    if (all) {
        // The slots may be written because the change was begun with wholeSet. The template's own
        // length and growth bit are not set here but reach it through exchangeSpecial4Values.
        for (int32_t n = 1; n < kChartSlotCount; ++n) {
            ChartCurve* slot = workingSlot(&change.head.curves, n);
            slot->styleValue = change.specialLength;
            setBit(&slot->options, co::fillToBaseline, has(edited->options, co::fillToBaseline));
            setBit(&slot->options5, kAreaProportional, change.areaProportional != 0);
        }
    }
    return commitSettingsChange(window, &change.head, 0) ? 1 : 0;
}
