// Numbers and dates in the entry fields of chart dialogs: an axis limit or
// step is a plain number, or a date when its axis shows dates.
#pragma once
#include <cstdint>

#include "framework/resources/dateformat.h"
#include "framework/windows/form.h"

// Whether a date format shows a whole date: day, month and four-digit year
// as numbers, so that a date written in it reads back as the same day.
bool isWholeDateFormat(const DateToken* tokens);

// Writes `value` into the item: with `asDate` and date tokens, as the date
// the tokens show (a value below 0 as 0), in the axis's own format when it
// is a whole date format, else in the national pattern for the tokens;
// otherwise as a number by the printf `format`. The form item's result.
int16_t setDialogNumber(QplForm* form, int16_t item, const char* format, const DateToken* tokens, double value,
                        bool asDate);
// Reads the item: without `asDate` (or without tokens) its number; with it its
// date value, at least 0, in the axis's own format when it is a whole date
// format and the text fits it, else in the national pattern. A text that is
// no date reads as kMissingValue.
double getDialogNumber(QplForm* form, int16_t item, const DateToken* tokens, bool asDate);
