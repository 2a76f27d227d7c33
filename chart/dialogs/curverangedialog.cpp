// The range dialog of a computed curve's table columns.
#include "chart/dialogs/curverangedialog.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <tuple>
#include <utility>

#include "chart/layout/curvecount.h"
#include "chart/model/chart.h"
#include "framework/base/alert.h"
#include "framework/base/numbers.h"
#include "framework/resources/dateformat.h"
#include "framework/resources/reslib.h"
#include "framework/windows/form.h"
#include "framework/windows/formitems.h"
#include "framework/windows/window.h"
#include "resources/stringids.h"

namespace {

// Asks for a range of x with a step, or for the values at a curve's data points, and returns the
// answer through the caller's pointers. The fields hold text, written and read either as plain
// numbers or in the axis's date format. The handler checks them on OK and keeps the form open
// until they pass; only then are they read again into the results. The data points choice is
// remembered between calls in one variable of the file. An unattended window gets the opening
// choice without a form.
constexpr int kCurveRangeDialogTemplate = 23;
constexpr int16_t kCurveRangeDialogHelpPanel = 21640;
constexpr int16_t kCurveRangeDialogFormFlags = 5;   // titled, centred
constexpr uint32_t kInterpolations = 0x84030000;    // ChartCurve::options: splines, Akima, smoothing
constexpr int16_t kCurveRangeDialogDateAxis = 0x01; // ChartAxis::dateFlags
constexpr int16_t kCalendarDates = 0x02;
constexpr int32_t kCurveRangeDialogFieldLength = 37;
constexpr size_t kNameLength = 35;
constexpr double kLeastSpan = 4e-300;
constexpr int16_t kRangeItems[] = {curverangeitem::from, 6, curverangeitem::to, 8, curverangeitem::step, 7};

int16_t gWholeRange = 0;

struct RangeDialog {
    const ChartAxis* axis;
    bool dates;
    // The ends are in the direction of the axis, so shownFrom may be the greater one. checkRange
    // puts them back into a field that it refuses.
    double shownFrom; // the ends shown at opening
    double shownTo;
    // Suggested in the message about a zero step: a major step of 5 gives 0.5.
    double tenthOfStep;
};

// `tokens` needs room for n + 1 entries; the added zero ends the copy even when the axis uses its
// whole array.
void tokensOf(const ChartAxis* axis, DateToken* tokens, size_t n) {
    for (size_t i = 0; i < n; ++i) tokens[i] = axis->dateTokens[i];
    tokens[n] = 0;
}

// A value as the field shows it: "%-.10g", or a date or time of the axis.
std::string valueText(const RangeDialog& d, double value) {
    if (!d.dates) {
        char text[40];
        // Ten significant digits are kept, so a third shows as 0.3333333333, and that rounded
        // number is what is read back on OK.
        std::snprintf(text, sizeof text, "%-.10g", value);
        return text;
    }
    constexpr size_t n = sizeof d.axis->dateTokens / sizeof d.axis->dateTokens[0];
    DateToken tokens[n + 1];
    tokensOf(d.axis, tokens, n);
    std::string text;
    if (d.axis->dateFlags & kCalendarDates)
        formatCalendarValue(tokens, value, text, 1);
    else
        formatDurationValue(tokens, value, text, 1);
    return text;
}

// The value of a field; false when it holds none (blank, not a number, not
// a date of the axis's format, or out of the doubles).
bool readValue(const RangeDialog& d, QplForm* form, int16_t item, double* value) {
    // *value may have been written even when the answer is false, so callers must not use it then.
    char text[kCurveRangeDialogFieldLength + 8] = "";
    getFormItemText(form, item, text, sizeof text);
    if (d.dates) {
        constexpr size_t n = sizeof d.axis->dateTokens / sizeof d.axis->dateTokens[0];
        DateToken tokens[n + 1];
        tokensOf(d.axis, tokens, n);
        DateValue v = 0;
        if (!parseDateText(tokens, text, v, (d.axis->dateFlags & kCalendarDates) ? 0 : 1)) return false;
        *value = v;
    } else if (!isNumberText(text) || !parseNumber(text, value)) {
        return false;
    }
    return std::isfinite(*value);
}

void showCurveRangeDialogValue(const RangeDialog& d, QplForm* form, int16_t item, double value) {
    setFormItemText(form, item, valueText(d, value).c_str());
}

void enableRangeItems(QplForm* form) {
    const int16_t on = isFormItemChecked(form, curverangeitem::atDataPoints) ? 0 : 1;
    for (int16_t item : kRangeItems) enableFormItem(form, item, on);
}

// Checks the fields on OK: the answer keeps the form open (0) while one is
// wrong, after saying which.
int16_t checkRange(QplForm* form) {
    const auto& d = *static_cast<const RangeDialog*>(form->userData);
    // The range fields are disabled with this choice, so their contents must not hold up OK.
    if (isFormItemChecked(form, curverangeitem::atDataPoints)) return curverangeitem::ok;
    double from = 0, to = 0, step = 0;
    // Stops at the first field without a value and puts back what it showed at opening, so one
    // message stands for one field.
    for (auto [item, value, shown] :
         {std::tuple{curverangeitem::from, &from, d.shownFrom}, std::tuple{curverangeitem::to, &to, d.shownTo}}) {
        if (readValue(d, form, item, value)) continue;
        alertMessage(ids::analysis::curveRangeNoValue);
        showCurveRangeDialogValue(d, form, item, shown);
        return 0;
    }
    if (!readValue(d, form, curverangeitem::step, &step)) {
        alertMessage(ids::analysis::curveRangeNoValue);
        return 0;
    }
    if (step == 0) {
        showMessage(ids::analysis::unusableStep, 1, valueText(d, d.tenthOfStep).c_str());
        return 0;
    }
    // The sign is turned in the field and the form stays open: -0.5 becomes 0.5, and the user has
    // to confirm it with a second OK.
    if (step < 0) {
        showCurveRangeDialogValue(d, form, curverangeitem::step, -step);
        return 0;
    }
    // Only the distance counts here. Ends in falling order pass and are put in order after the
    // form has closed.
    if (!(std::fabs(to - from) > kLeastSpan)) {
        alertMessage(ids::analysis::equalValues);
        showCurveRangeDialogValue(d, form, curverangeitem::from, d.shownFrom);
        showCurveRangeDialogValue(d, form, curverangeitem::to, d.shownTo);
        return 0;
    }
    return curverangeitem::ok;
}

int16_t rangeDialogHandler(QplForm* form, int16_t item) {
    if (item == curverangeitem::atDataPoints) enableRangeItems(form);
    if (item == curverangeitem::ok) return checkRange(form);
    return item;
}

bool isUnattended(const Chart* chart) {
    const auto* window = chart ? static_cast<const QplWindow*>(chart->owner) : nullptr;
    return window && window->ownerTag != 0;
}

} // namespace

int16_t rememberedWholeRange() { return gWholeRange; }
void setRememberedWholeRange(int16_t on) { gWholeRange = on ? 1 : 0; }

int16_t askCurveRangeDialog(Chart* chart, int32_t curve, const ChartAxis* xAxis, const char* title, int16_t* mode,
                            double* from, double* to, double* step) {
    if (!chart || !xAxis || !mode || !from || !to || !step) return 0;
    const ChartCurve& c = chart->slots[wrapCurveNumber(curve)];
    RangeDialog d{xAxis, (xAxis->dateFlags & kCurveRangeDialogDateAxis) != 0, *from, *to, xAxis->majorStep / 10.0};
    // The field "from" shows the end where the axis starts.
    if (xAxis->minimum > xAxis->maximum) std::swap(d.shownFrom, d.shownTo);
    // Values at the data points are not offered on a date axis, even when the caller asks for
    // them.
    const bool offered = *mode != 0 && !d.dates;
    // The remembered choice is not preset for a curve with one of the interpolation bits, though
    // the user may still check it when it is offered.
    const int16_t whole = offered && gWholeRange && !(c.options & kInterpolations) ? 1 : 0;
    // checkRange never sees this range, so the ends are ordered and the step made positive here.
    // The remembered choice stays as it was.
    if (isUnattended(chart)) {
        *mode = whole;
        if (*from > *to) std::swap(*from, *to);
        *step = std::fabs(*step);
        return 1;
    }
    QplForm form{};
    if (!openForm(&form, "RSCSPEC", kCurveRangeDialogTemplate, rangeDialogHandler, kCurveRangeDialogFormFlags))
        return 0;
    form.helpId = kCurveRangeDialogHelpPanel;
    form.userData = &d;
    setFormTitle(&form, getResString(ids::analysis::curveRangeTitle));
    const std::string name = title ? std::string(title).substr(0, kNameLength) : std::string();
    setFormItemText(&form, curverangeitem::name, name.c_str());
    for (int16_t item : {curverangeitem::from, curverangeitem::to, curverangeitem::step})
        setFormItemLimit(&form, item, kCurveRangeDialogFieldLength);
    showCurveRangeDialogValue(d, &form, curverangeitem::from, d.shownFrom);
    showCurveRangeDialogValue(d, &form, curverangeitem::to, d.shownTo);
    showCurveRangeDialogValue(d, &form, curverangeitem::step, *step);
    setFormItemChecked(&form, curverangeitem::atDataPoints, whole);
    enableFormItem(&form, curverangeitem::atDataPoints, offered ? 1 : 0);
    enableRangeItems(&form);
    const int16_t result = runForm(&form, curverangeitem::from);
    int16_t confirmed = 0;
    if (result == curverangeitem::ok) {
        confirmed = 1;
        // Remembered on OK only, so Cancel leaves the choice of the next call alone.
        gWholeRange = isFormItemChecked(&form, curverangeitem::atDataPoints) ? 1 : 0;
        *mode = gWholeRange;
        if (!gWholeRange) {
            // checkRange has accepted these same texts, so the answers of readValue are not tested
            // again.
            readValue(d, &form, curverangeitem::from, from);
            readValue(d, &form, curverangeitem::to, to);
            readValue(d, &form, curverangeitem::step, step);
            // On an axis that runs from 10 down to 0 the fields read 10 and 0; the caller still
            // gets 0 and 10.
            if (*from > *to) std::swap(*from, *to);
        }
    }
    closeForm(&form);
    return confirmed;
}
