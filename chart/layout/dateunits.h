// Calendar and duration units of date axes: differences of two dates, whole
// units between them, adding units, the start of a tick period, the unit of
// a span, and the unit steps and unit order of the date tick search.
#pragma once
#include <cstdint>

#include "framework/base/date.h"

// DateAxisFlags (ChartAxis::dateFlags). The unit bits hold one unit at a
// time; 0x4 is a second code for years, coarser than 0x8.
namespace dateaxis {
constexpr int16_t dateAxis = 0x1;
constexpr int16_t calendar = 0x2; // clear: durations
constexpr int16_t years2 = 0x4;
constexpr int16_t years = 0x8;
constexpr int16_t months = 0x10;
constexpr int16_t days = 0x20;
constexpr int16_t hours = 0x40;
constexpr int16_t minutes = 0x80;
constexpr int16_t seconds = 0x100;
constexpr int16_t hundredths = 0x200;
constexpr int16_t formatsMerged = 0x400;
constexpr int16_t unitMask = 0x3FC;
} // namespace dateaxis

// Carries hundredths -> seconds -> minutes -> hours -> days, each only when
// the field lies outside its range. 0 when a time field stays negative.
int16_t normalizeDuration(DateParts& parts);
// A duration as its whole days, however many (the day field of DateParts
// holds about 89 years), and the time of a day in `time` (day field 0).
// 0, with both cleared, for a value that is not finite or beyond 9e18.
int16_t splitDurationDays(DateValue value, int64_t* days, DateParts& time);
// days whole days and the parts of `time` (its day field counts too).
DateValue joinDurationDays(int64_t days, const DateParts& time);
// out = b - a, both split as calendar dates (calendar bit of `flags`) or
// durations. Calendar: a negative day adds 30 and borrows a month, a
// negative month adds 12 and borrows a year, a negative year becomes 0.
// A duration's day field holds the days of the span, as many as it can
// (INT16_MIN to INT16_MAX); *wholeDays (may be null) gets them all (0 for
// calendar dates). 0, with `out` cleared, when a value cannot be split.
int16_t subtractDateTimes(int16_t flags, DateValue a, DateValue b, DateParts& out, int64_t* wholeDays = nullptr);
// Whole units of the unit bits of `flags` from a to b (calendar months of
// 30 days, years of 360). Durations count no years or months (0).
void countDateUnits(int16_t flags, DateValue a, DateValue b, int32_t* count);
// Adds n units and normalises; 0 when the result is no valid date.
int16_t addDateUnits(int16_t flags, int16_t n, DateParts& parts);
// The start of the tick period that holds `value`, `offset` periods on (an
// offset below 0 counts as 0). 0 when the date cannot be formed.
int16_t datePeriodStart(int16_t flags, int16_t unitsPerTick, int16_t offset, DateValue value, DateValue* out);
// Sets the unit bits of *flags to the unit of the largest positive field of
// b - a; none when no field is positive.
void dateUnitFromSpan(DateValue a, DateValue b, int16_t* flags);
// A duration of 30-day months and 360-day years plus the day and time
// fields. 0 (out = kMissingValue) for a negative year.
int16_t durationFromMonths(DateValue* out, const DateParts& parts);

// Rounds *count down to a step the unit allows (months 1, 2, 3, 6; hours 1,
// 2, 3, 6, 12; calendar days 1, 2, 7, 14, 28; minutes and seconds 1, 2, 5,
// 10, 15, 30; hundredths 1, 2, 5, 10, 20, 50; years and duration days 1, 2,
// 5 times a power of ten). 0 when the unit cannot hold that many (a count
// of a whole larger unit or more).
int16_t roundDateStep(int16_t flags, int32_t* count);
// The next coarser / finer unit in *flags (other bits kept).
void coarserDateUnit(int16_t* flags);
void finerDateUnit(int16_t* flags);
