// Date units of chart axes.
#include "chart/layout/dateunits.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "framework/base/missingvalue.h"

namespace {

bool isCalendarUnit(int16_t flags) { return (flags & dateaxis::calendar) != 0; }

int16_t dateUnitOf(int16_t flags) { return static_cast<int16_t>(flags & dateaxis::unitMask); }

// Integer twin of kHundredthsPerDay (24 * 60 * 60 * 100), so that a duration can be split by exact
// division and remainder.
constexpr int64_t kDayHundredths = 8640000;

// A calendar date into its parts, a duration into its whole days and the
// time of the day (day field 0); false for a duration that is not finite.
bool splitValue(int16_t flags, DateValue value, DateParts& parts, int64_t& days) {
    days = 0;
    if (!isCalendarUnit(flags)) return splitDurationDays(value, &days, parts) != 0;
    splitDateValue(value, parts);
    return true;
}

// Saturates instead of wrapping: a span of 40000 days gives 32767 here, and the exact count has to
// travel separately as an int64_t.
int16_t clampToDayField(int64_t days) { return static_cast<int16_t>(std::clamp<int64_t>(days, INT16_MIN, INT16_MAX)); }

// field + n, 0 when the sum leaves the 16-bit range.
bool addToField(int16_t& field, int32_t n) {
    // The sum is formed in 32 bits, so 32767 + 1 is seen as 32768 and refused; the field is
    // written only after the test and keeps its old value on failure.
    const int32_t sum = field + n;
    if (sum < INT16_MIN || sum > INT16_MAX) return false;
    field = static_cast<int16_t>(sum);
    return true;
}

// 1-2-5 rounding: the leading digit 1 -> 1, 2-4 -> 2, 5-9 -> 5, times its
// power of ten.
int32_t roundOneTwoFive(int32_t count) {
    // Finds the power of ten of the leading digit: 370 gives power 100 and lead 3, hence 200. The
    // count must be at least 1; roundDateStep sees to that.
    int64_t power = 1;
    while (count / power >= 10) power *= 10;
    const int64_t lead = count / power;
    return static_cast<int32_t>((lead >= 5 ? 5 : lead >= 2 ? 2 : 1) * power);
}

// The largest allowed step not above count; steps ascend.
int32_t roundDownTo(int32_t count, std::initializer_list<int32_t> steps) {
    // Starting from the first step means that a count below it still yields a usable step. The
    // last match wins, which is why the steps must ascend: 9 among 1, 2, 3, 6, 12 gives 6.
    int32_t best = *steps.begin();
    for (int32_t s : steps)
        if (s <= count) best = s;
    return best;
}

} // namespace

// The carries run from the smallest field up because each can push the next one out of range: 59
// min 59 s 100 hundredths becomes a full hour only in this order. The day field is not tested, so
// a negative day still returns 1.
int16_t normalizeDuration(DateParts& parts) {
    carryHundredths(parts);
    carrySeconds(parts);
    carryMinutes(parts);
    carryHours(parts);
    return parts.hundredths < 0 || parts.second < 0 || parts.minute < 0 || parts.hour < 0 ? 0 : 1;
}

int16_t splitDurationDays(DateValue value, int64_t* days, DateParts& time) {
    clearDurationParts(time);
    *days = 0;
    // The bound lies below the largest int64_t (about 9.22e18), which keeps the cast below
    // defined; NaN and infinities are caught first.
    if (!std::isfinite(value) || std::fabs(value) > 9.0e18) return 0;
    const auto v = static_cast<int64_t>(value);
    *days = v / kDayHundredths;
    // Quotient and remainder both truncate towards zero, so a negative duration has no positive
    // part: -8640001 splits into -1 day and -1 hundredth.
    return splitDurationValue(static_cast<double>(v % kDayHundredths), time);
}

// The days are multiplied in double beside the DateParts instead of going through its 16-bit day
// field, so counts above 32767 survive.
DateValue joinDurationDays(int64_t days, const DateParts& time) {
    DateValue t = 0;
    makeDurationValue(time, t);
    return static_cast<double>(days) * kHundredthsPerDay + t;
}

int16_t subtractDateTimes(int16_t flags, DateValue a, DateValue b, DateParts& out, int64_t* wholeDays) {
    DateParts pa{}, pb{};
    int64_t da = 0, db = 0;
    // Cleared before anything can fail, so the early return and the calendar branch both leave 0
    // here.
    if (wholeDays) *wholeDays = 0;
    if (!splitValue(flags, a, pa, da) || !splitValue(flags, b, pb, db)) {
        clearDurationParts(out);
        return 0;
    }
    subtractDateParts(pa, pb, out);
    // Must come before the day and month corrections below, since a carry out of the hours changes
    // out.day.
    normalizeDuration(out);
    if (!isCalendarUnit(flags)) {
        // Both time parts have day field 0, so out.day holds only what the hours carried. From 1
        // day 23 h to 3 days 1 h the day counts differ by 2 and the hours by -22; the borrowed day
        // leaves 1 day 2 h.
        const int64_t days = db - da + out.day;
        out.day = clampToDayField(days);
        if (wholeDays) *wholeDays = days;
    }
    if (isCalendarUnit(flags)) {
        // Days are settled before months because the borrow can turn the month negative. 20
        // January to 5 March is 2 months and -15 days, which becomes 1 month and 15 days.
        if (out.day < 0) {
            out.day = static_cast<int16_t>(out.day + 30);
            --out.month;
        }
        if (out.month < 0) {
            out.month = static_cast<int16_t>(out.month + 12);
            --out.year;
        }
        // The month and day keep their borrowed values when the year is cut to 0, so the fields
        // measure a span only when a is not later than b.
        if (out.year < 0) out.year = 0;
    }
    return 1;
}

void countDateUnits(int16_t flags, DateValue a, DateValue b, int32_t* count) {
    DateParts d{};
    int64_t wholeDays = 0;
    // The result can be ignored: on failure the parts are cleared and wholeDays is 0, so the count
    // comes out as 0.
    subtractDateTimes(flags, a, b, d, &wholeDays);
    const bool calendar = isCalendarUnit(flags);
    const int64_t years = calendar ? d.year : 0;
    const int64_t months = calendar ? d.month : 0;
    // A duration takes the full day count, because d.day stops at 32767.
    const int64_t day = calendar ? d.day : wholeDays;
    // Needs 64 bits: from 24856 days on, the seconds no longer fit in 32.
    const int64_t seconds = day * int64_t{86400} + d.hour * 3600 + d.minute * 60 + d.second;
    int64_t n = 0;
    switch (dateUnitOf(flags)) {
        case dateaxis::years2:
        case dateaxis::years: n = years; break;
        case dateaxis::months: n = years * 12 + months; break;
        // With the fixed month and year lengths, 1 year 2 months 3 days counts as 360 + 60 + 3 =
        // 423 days.
        case dateaxis::days: n = years * 360 + months * 30 + day; break;
        case dateaxis::hours: n = years * 8640 + months * 720 + day * 24 + d.hour; break;
        case dateaxis::minutes: n = day * int64_t{1440} + d.hour * 60 + d.minute; break;
        case dateaxis::seconds: n = seconds; break;
        case dateaxis::hundredths: n = seconds * 100 + d.hundredths; break;
        default: n = 0;
    }
    *count = static_cast<int32_t>(std::clamp<int64_t>(n, INT32_MIN, INT32_MAX));
}

int16_t addDateUnits(int16_t flags, int16_t n, DateParts& parts) {
    const bool calendar = isCalendarUnit(flags);
    bool added = false;
    switch (dateUnitOf(flags)) {
        case dateaxis::years2:
        // Durations have no years or months, so these units are refused for them and parts stays
        // untouched.
        case dateaxis::years: added = calendar && addToField(parts.year, n); break;
        case dateaxis::months: added = calendar && addToField(parts.month, n); break;
        case dateaxis::days: added = addToField(parts.day, n); break;
        case dateaxis::hours: added = addToField(parts.hour, n); break;
        case dateaxis::minutes: added = addToField(parts.minute, n); break;
        case dateaxis::seconds: added = addToField(parts.second, n); break;
        case dateaxis::hundredths: added = addToField(parts.hundredths, n); break;
        default: break;
    }
    if (!added) return 0;
    // Only the unit's own field was raised, so it may now be out of range: 23 h plus 2 is 25 h,
    // which a duration carries to 1 day 1 h. When this step fails, parts has already been changed.
    return calendar ? normalizeDateParts(parts) : normalizeDuration(parts);
}

// Keeps the fields above the unit and resets the unit's own field and those below, so the period
// is the next larger unit: a month for days, a day for hours. Only years use unitsPerTick, with
// periods of that many years. The offset is added to the field above the unit and carried at the
// end.
int16_t datePeriodStart(int16_t flags, int16_t unitsPerTick, int16_t offset, DateValue value, DateValue* out) {
    const bool calendar = isCalendarUnit(flags);
    const int32_t shift = std::max<int16_t>(offset, 0);
    // At least 1, as the years case divides by it.
    const int32_t per = std::max<int16_t>(unitsPerTick, 1);
    DateParts p{};
    int64_t days = 0; // a duration's whole days, kept apart from its time
    if (!splitValue(flags, value, p, days)) return 0;
    DateParts r{};
    if (calendar)
        clearDateParts(r);
    else
        clearDurationParts(r);
    r.year = p.year;
    bool fits = true;
    switch (dateUnitOf(flags)) {
        case dateaxis::years2:
        case dateaxis::years: {
            // floor rounds towards the earlier period for negative years too. With 5 years per
            // tick, 2023 gives 2020, and offset 1 gives 2025.
            const int64_t year =
                per * static_cast<int64_t>(std::floor(p.year / static_cast<double>(per))) + int64_t{per} * shift;
            r.year = year < 0 || year > INT16_MAX ? 0 : static_cast<int16_t>(year);
            break;
        }
        case dateaxis::months: fits = addToField(r.year, shift); break;
        case dateaxis::days:
            r.month = p.month;
            fits = addToField(r.month, shift);
            break;
        case dateaxis::hours:
            r.month = p.month;
            r.day = p.day;
            fits = addToField(r.day, shift);
            break;
        // For calendar dates and durations alike, 14:37:20 starts at 14:00, or at 15:00 with
        // offset 1.
        case dateaxis::minutes:
            r = p;
            r.minute = r.second = r.hundredths = 0;
            fits = addToField(r.hour, shift);
            break;
        case dateaxis::seconds:
            r = p;
            r.second = r.hundredths = 0;
            fits = addToField(r.minute, shift);
            break;
        case dateaxis::hundredths:
            r = p;
            r.hundredths = 0;
            fits = addToField(r.second, shift);
            break;
        default: fits = false;
    }
    if (!calendar) {
        // Durations count from all fields 0: the days and what the unit
        // keeps.
        r.year = r.month = 0;
        // The switch put the offset of these units into the month or a calendar day. A duration
        // starts again from zero fields and moves by days; p.day is 0 here, as the real count is
        // in `days`. 2 days 5 h in hours with offset 1 gives 3 days.
        if (dateUnitOf(flags) == dateaxis::days || dateUnitOf(flags) == dateaxis::hours) {
            r = DateParts{};
            r.day = p.day;
            fits = addToField(r.day, shift);
        }
    }
    if (!fits) return 0;
    if (calendar) {
        if (!normalizeDateParts(r)) return 0;
        return makeDateValue(r, *out);
    }
    // Carries an offset past midnight into the day field, which joinDurationDays adds to `days`:
    // 23:40 in minutes with offset 1 becomes hour 24, then one more day.
    if (!normalizeDuration(r)) return 0;
    *out = joinDurationDays(days, r);
    return 1;
}

void dateUnitFromSpan(DateValue a, DateValue b, int16_t* flags) {
    *flags = static_cast<int16_t>(*flags & ~dateaxis::unitMask);
    DateParts d{};
    subtractDateTimes(*flags, a, b, d);
    struct Field {
        int16_t value;
        int16_t unit;
    };
    const bool calendar = isCalendarUnit(*flags);
    // Ordered from coarse to fine, since the first positive field wins: 3 months 12 days gives
    // months. The second years code is never chosen here.
    const Field fields[] = {
        {calendar ? d.year : int16_t{0}, dateaxis::years},
        {calendar ? d.month : int16_t{0}, dateaxis::months},
        {d.day, dateaxis::days},
        {d.hour, dateaxis::hours},
        {d.minute, dateaxis::minutes},
        {d.second, dateaxis::seconds},
        {d.hundredths, dateaxis::hundredths},
    };
    for (const Field& f : fields) {
        if (f.value > 0) {
            *flags = static_cast<int16_t>(*flags | f.unit);
            return;
        }
    }
}

int16_t durationFromMonths(DateValue* out, const DateParts& parts) {
    if (parts.year < 0) {
        *out = kMissingValue;
        return 0;
    }
    int64_t years = parts.year;
    int64_t months = parts.month;
    // Brings the month into 0 to 11; C++ division truncates towards zero, so a negative remainder
    // needs the extra borrow. The total does not change, as 12 * 30 = 360: year 1, month 14
    // becomes year 2, month 2, or 780 days.
    if (months < 0 || months > 11) {
        int64_t carry = months / 12;
        months %= 12;
        if (months < 0) {
            months += 12;
            --carry;
        }
        years += carry;
    }
    DateParts rest = parts;
    // Year and month are counted separately below, so they must not reach makeDurationValue as
    // well.
    rest.year = rest.month = 0;
    DateValue time = 0;
    makeDurationValue(rest, time);
    *out = static_cast<double>(months * 30 + years * 360) * kHundredthsPerDay + time;
    return 1;
}

int16_t roundDateStep(int16_t flags, int32_t* count) {
    // Zero and negative counts are treated as 1, so they produce the smallest step.
    const int32_t n = std::max(*count, 1);
    int32_t limit = INT32_MAX; // counts of a whole larger unit or more fail
    int32_t rounded = n;
    switch (dateUnitOf(flags)) {
        case dateaxis::years2:
        case dateaxis::years: rounded = roundOneTwoFive(n); break;
        case dateaxis::months:
            limit = 12;
            rounded = roundDownTo(n, {1, 2, 3, 6});
            break;
        case dateaxis::days:
            if (isCalendarUnit(flags)) {
                limit = 30;
                rounded = roundDownTo(n, {1, 2, 7, 14, 28});
            } else {
                rounded = roundOneTwoFive(n);
            }
            break;
        case dateaxis::hours:
            limit = 24;
            rounded = roundDownTo(n, {1, 2, 3, 6, 12});
            break;
        case dateaxis::minutes:
        case dateaxis::seconds:
            limit = 60;
            rounded = roundDownTo(n, {1, 2, 5, 10, 15, 30});
            break;
        case dateaxis::hundredths:
            limit = 100;
            rounded = roundDownTo(n, {1, 2, 5, 10, 20, 50});
            break;
        default: return 0;
    }
    // Tests the count before rounding: 23 hours round to 12, but 24 fail although 12 would be an
    // allowed step. *count is left alone on failure.
    if (n >= limit) return 0;
    *count = rounded;
    return 1;
}

// Years, and days of a duration, map to themselves, so a search that climbs has to notice for
// itself that the unit no longer changes.
void coarserDateUnit(int16_t* flags) {
    int16_t unit = dateUnitOf(*flags);
    switch (unit) {
        case dateaxis::years: unit = dateaxis::years; break;
        case dateaxis::months: unit = dateaxis::years; break;
        case dateaxis::days: unit = isCalendarUnit(*flags) ? dateaxis::months : dateaxis::days; break;
        case dateaxis::hours: unit = dateaxis::days; break;
        case dateaxis::minutes: unit = dateaxis::hours; break;
        case dateaxis::seconds: unit = dateaxis::minutes; break;
        case dateaxis::hundredths: unit = dateaxis::seconds; break;
        default: break; // the second years code and no unit stay
    }
    *flags = static_cast<int16_t>((*flags & ~dateaxis::unitMask) | unit);
}

// Not a full inverse of coarserDateUnit: the second years code steps down to years, but nothing
// steps back up to it. Hundredths stay as they are.
void finerDateUnit(int16_t* flags) {
    int16_t unit = dateUnitOf(*flags);
    switch (unit) {
        case dateaxis::years2: unit = dateaxis::years; break;
        case dateaxis::years: unit = dateaxis::months; break;
        case dateaxis::months: unit = dateaxis::days; break;
        case dateaxis::days: unit = dateaxis::hours; break;
        case dateaxis::hours: unit = dateaxis::minutes; break;
        case dateaxis::minutes: unit = dateaxis::seconds; break;
        case dateaxis::seconds:
        case dateaxis::hundredths: unit = dateaxis::hundredths; break;
        default: break;
    }
    *flags = static_cast<int16_t>((*flags & ~dateaxis::unitMask) | unit);
}
