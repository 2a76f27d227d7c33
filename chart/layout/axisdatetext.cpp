/*
 * Turns an axis value into text by handing the axis's own date tokens to the calendar or the time
 * span formatter, with a variant that escapes the result for label markup.
 */
#include "chart/layout/axisdatetext.h"

#include "chart/layout/numbertext.h"
#include "chart/model/chart.h"
#include "framework/base/memory.h"
#include "framework/resources/dateformat.h"

namespace {

constexpr int16_t kDateValues = 0x01; // ChartAxis::dateFlags
constexpr int16_t kCalendarDates = 0x02;

} // namespace

std::string formatAxisDate(const ChartAxis* axis, double value) {
    constexpr size_t n = sizeof axis->dateTokens / sizeof axis->dateTokens[0];
    DateToken tokens[n + 1];
    for (size_t i = 0; i < n; ++i) tokens[i] = axis->dateTokens[i];
    tokens[n] = 0;
    std::string text;
    // The kDateValues bit is not tested here: without the calendar bit, a value is formatted as a
    // time span.
    if (axis->dateFlags & kCalendarDates)
        formatCalendarValue(tokens, value, text, 1);
    else
        formatDurationValue(tokens, value, text, 1);
    return text;
}

bool isDateAxis(const ChartAxis* axis) { return axis && (axis->dateFlags & kDateValues); }

bool formatAxisDateMarkup(const ChartAxis* axis, double value, std::string& out) {
    const std::string text = formatAxisDate(axis, value);
    char* escaped = nullptr;
    // On failure out keeps its old text.
    if (!escapeMarkupSlashes(&escaped, text.c_str())) return false;
    out = escaped;
    freeMem(escaped);
    return true;
}
