#include "chart/layout/dialognumber.h"

#include <algorithm>

#include "framework/base/missingvalue.h"
#include "framework/windows/formdate.h"
#include "framework/windows/formitems.h"

int16_t setDialogNumber(QplForm* form, int16_t item, const char* format, const DateToken* tokens, double value,
                        bool asDate) {
    if (!asDate || !tokens) return setFormItemNumber(form, item, format, value);
    return setFormItemDate(form, item, tokens, std::max(value, 0.0));
}

double getDialogNumber(QplForm* form, int16_t item, const DateToken* tokens, bool asDate) {
    if (!asDate || !tokens) return getFormItemNumber(form, item);
    double value = getFormItemDate(form, item, tokens);
    return isMissingValue(value) ? value : std::max(value, 0.0);
}
