// Dates in form items.
#include "framework/windows/formdate.h"

#include <string>
#include <vector>

#include "framework/windows/formitems.h"
#include "framework/base/missingvalue.h"

// Converts between a date value and an item's text, using the pattern derived from the column's
// tokens in both directions so that the two agree.
int16_t setFormItemDate(QplForm* form, int16_t item, const DateToken* columnTokens, DateValue value) {
    std::string text;
    formatDateByColumn(columnTokens, value, text);
    return setFormItemText(form, item, text.c_str());
}

DateValue getFormItemDate(QplForm* form, int16_t item, const DateToken* columnTokens) {
    char text[201];
    getFormItemText(form, item, text, sizeof text);
    std::string pattern;
    getColumnDatePattern(columnTokens, pattern);
    // parseDateFormat gets no buffer size, so the array is sized from the pattern: one token per
    // character and one more.
    std::vector<DateToken> tokens(pattern.size() + 1);
    parseDateFormat(tokens.data(), pattern.c_str());
    DateValue value = kMissingValue;
    if (!parseDateText(tokens.data(), text, value, hasMonthOrYearToken(columnTokens) ? 0 : 1)) return kMissingValue;
    return value;
}
