/*
 * Moves an axis value between a dialog field and a double. Whole-date formats travel as text in
 * the axis's own format, other date formats through the form's date item, and plain values through
 * its number item. Writing and reading test the same conditions in the same order, so a field is
 * read the way it was written.
 */
#include "chart/layout/dialognumber.h"

#include <algorithm>
#include <string>

#include "framework/base/missingvalue.h"
#include "framework/windows/formdate.h"
#include "framework/windows/formitems.h"

bool isWholeDateFormat(const DateToken* tokens) {
    bool day = false, month = false, year = false;
    for (; tokens && *tokens; ++tokens) {
        // The high byte of a token is its kind; a token of 0 ends the list.
        switch (*tokens >> 8) {
            case dateTokenDay: day = true; break;
            case dateTokenMonth: month = true; break;
            case dateTokenYear: year = true; break;
            default: break;
        }
    }
    return day && month && year;
}

int16_t setDialogNumber(QplForm* form, int16_t item, const char* format, const DateToken* tokens, double value,
                        bool asDate) {
    if (!asDate || !tokens) return setFormItemNumber(form, item, format, value);
    if (!isWholeDateFormat(tokens)) return setFormItemDate(form, item, tokens, std::max(value, 0.0));
    std::string text;
    formatCalendarValue(tokens, std::max(value, 0.0), text, 1);
    return setFormItemText(form, item, text.c_str());
}

double getDialogNumber(QplForm* form, int16_t item, const DateToken* tokens, bool asDate) {
    if (!asDate || !tokens) return getFormItemNumber(form, item);
    if (isWholeDateFormat(tokens)) {
        char text[201] = "";
        getFormItemText(form, item, text, sizeof text);
        DateValue value = 0;
        if (parseDateText(tokens, text, value, 0)) return std::max(value, 0.0);
    }
    // Also reached when parseDateText rejects the text of a whole-date field.
    double value = getFormItemDate(form, item, tokens);
    // Tested before the clamp, so that a missing value is passed on unchanged.
    return isMissingValue(value) ? value : std::max(value, 0.0);
}
