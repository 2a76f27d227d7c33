// One step of a date axis: a calendar date or a duration moved by a number
// of tick units, where a step that runs past the end of the next larger unit
// stops at the first value of that unit (a month step past December gives
// January of the next year, a day step past the end of a month the first of
// the next month, an hour step past 23 the next midnight).
#pragma once
#include <cstdint>

#include "framework/base/date.h"

// Moves `value` by n tick units of the unit bits of `unitFlags` (calendar
// bit 0x2: a calendar date, else a duration), n = nearest integer to `count`
// times `step` (`step` alone when that product is 0). One date unit (years,
// months, days; durations: days) and one time unit (hours, minutes, seconds,
// hundredths) at most change. *parts gets the parts of the result and
// *perStep how many such steps make the next larger unit (years and
// duration days: `perUnit` / |n|). kMissingValue when the value is not
// finite, n does not fit a date field or the result is no valid date.
DateValue stepDateValue(int16_t unitFlags, double perUnit, DateValue value, double count, double step, DateParts* parts,
                        double* perStep);
