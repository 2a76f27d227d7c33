// Dates in form items, shown and read in the national default patterns
// chosen for a column's date format.
#pragma once
#include <cstdint>

#include "framework/base/date.h"
#include "framework/resources/dateformat.h"
#include "framework/windows/form.h"

// Prints the value with the national pattern for the column's tokens and sets
// it as the item's text.
int16_t setFormItemDate(QplForm* form, int16_t item, const DateToken* columnTokens, DateValue value);
// Reads the item's text (at most 200 characters) with that pattern, as a
// calendar value when the column has a month or year token, else as a
// duration; kMissingValue when the text does not fit.
DateValue getFormItemDate(QplForm* form, int16_t item, const DateToken* columnTokens);
