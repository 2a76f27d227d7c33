// Date values and calendar arithmetic: conversions with precomputed month
// tables, carries between fields, weekdays and packed file stamps.
#include "framework/base/date.h"

#include <chrono>
#include <cmath>
#include <cstdint>

namespace {

// Converts between calendar fields and a count of hundredths of a second, and does the arithmetic
// on the fields. Going to a value, whole years are counted in closed form and a month table adds
// the rest; going back, the year is estimated, corrected and then split down to hundredths. Field
// arithmetic adds without carrying and leaves normalizeDateParts to carry from the smallest field
// up to the year. The tables have a common and a leap row, and must be indexed with the year
// reached after carrying. Column 0 of this one is a filler, so that months index it as 1-12.
constexpr int16_t kDaysInMonth[2][13] = {
    {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
    {0, 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
};

// Start of each month in days, indexes 0-11 for months 1-12, index 12 the
// year's length.
constexpr int32_t kMonthStartDays[2][13] = {
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366},
};

// Integer counterparts of the header's double constants, so that the divisions and remainders
// below are exact.
constexpr int64_t kPerDay = 8640000;
constexpr int64_t kPerHour = 360000;
constexpr int64_t kPerMinute = 6000;
constexpr int64_t kPerSecond = 100;

// Values beyond this many hundredths (about 30000 years) are clamped before
// splitting so that the year fits its 16-bit field.
constexpr double kSplitLimit = 30000.0 * 366 * 8640000;

int leapIndex(int year) { return isLeapYear(year) ? 1 : 0; }

// Rounds down where C++ division truncates toward zero: -1 / 12 gives -1, not 0. With floorMod,
// month 0 (m = -1) thus becomes December (11) of the year before.
int64_t floorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

int64_t floorMod(int64_t a, int64_t b) { return a - floorDiv(a, b) * b; }

// Days from 0000-01-01 to January 1 of year y; the leap years before y include
// year 0.
double daysBeforeYear(int64_t y) {
    int64_t common = 0;
    // Counts the common years among 1 to y - 1; year 0 stays on the leap side. For 2000 that is
    // 1999 - 499 + 19 - 4 = 1515, so 485 * 366 + 1515 * 365 = 730485 days.
    if (y >= 1) common = (y - 1) - (y - 1) / 4 + (y - 1) / 100 - (y - 1) / 400;
    return static_cast<double>(y - common) * 366.0 + static_cast<double>(common) * 365.0;
}

// Carries one field into the next larger one when it lies outside 0..range-1:
// quotient and remainder truncate toward zero, a negative remainder borrows.
void carryField(int16_t& field, int16_t& next, int range) {
    int v = field;
    if (v >= 0 && v < range) return;
    int q = v / range;
    int r = v % range;
    // For range 60, -1 gives q = 0 and r = -1, which becomes 59 with one borrowed from next; -60
    // gives 0 and also borrows one.
    if (r < 0) {
        r += range;
        --q;
    }
    field = static_cast<int16_t>(r);
    next = static_cast<int16_t>(next + q);
}

bool yearInRange(int year) { return year >= 0 && year <= 2200; }

// Brings month into 1-12 by moving whole years; false when the year leaves 0-2200.
bool carryMonths(DateParts& p) {
    // Counted from 0 so that December (11) stays in its year and month 13 (12) moves to January of
    // the next.
    int64_t m = static_cast<int64_t>(p.month) - 1;
    p.year = static_cast<int16_t>(p.year + floorDiv(m, 12));
    p.month = static_cast<int16_t>(floorMod(m, 12) + 1);
    return yearInRange(p.year);
}

// Brings day into 1..days of its month, moving through months and years.
bool carryDays(DateParts& p) {
    // Day 0 is the last day of the previous month: day 0 of March 2023 becomes 28 February.
    if (p.day == 0) {
        p.month = static_cast<int16_t>(p.month - 1);
        if (!carryMonths(p)) return false;
        p.day = kDaysInMonth[leapIndex(p.year)][p.month];
        return true;
    }
    // The month must be within 1-12 before the loop uses it as a table index.
    if (!carryMonths(p)) return false;
    int day = p.day;
    for (;;) {
        int length = kDaysInMonth[leapIndex(p.year)][p.month];
        if (day >= 1 && day <= length) break;
        if (day <= 0) {
            if (--p.month < 1) {
                p.month = 12;
                --p.year;
            }
            // Going back adds the length of the month just entered, whereas going forward
            // subtracts the length of the month being left. Day -1 of March 2023 becomes 27
            // February, and day 40 of February 2024 becomes 11 March.
            day += kDaysInMonth[leapIndex(p.year)][p.month];
        } else {
            day -= length;
            if (++p.month > 12) {
                p.month = 1;
                ++p.year;
            }
        }
        // Stops as soon as the year leaves the range; the parts then hold a partly carried date.
        if (!yearInRange(p.year)) {
            p.day = static_cast<int16_t>(day);
            return false;
        }
    }
    p.day = static_cast<int16_t>(day);
    return true;
}

// Hours, minutes, seconds and hundredths of `r` hundredths within a day
// (or of a duration's part below a day, which may be negative).
void splitTimeOfDay(int64_t r, DateParts& out) {
    // Division truncates toward zero, so a negative duration gets no positive field: -9000
    // hundredths becomes minute -1 and second -30, which makeDurationValue adds up to -9000 again.
    out.hour = static_cast<int16_t>(r / kPerHour);
    r %= kPerHour;
    out.minute = static_cast<int16_t>(r / kPerMinute);
    r %= kPerMinute;
    out.second = static_cast<int16_t>(r / kPerSecond);
    out.hundredths = static_cast<int16_t>(r % kPerSecond);
}

} // namespace

bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int16_t makeDateValue(const DateParts& parts, DateValue& out) {
    // Months outside 1-12 move whole years so that the month tables are only
    // indexed within range; the rest of the in-year part is plain arithmetic.
    int64_t m = static_cast<int64_t>(parts.month) - 1;
    // The leap row below must follow this carried year, not parts.year, since a month outside 1-12
    // changes the year.
    int64_t year = parts.year + floorDiv(m, 12);
    int month = static_cast<int>(floorMod(m, 12));
    // The month counts from 0 here, as the columns of kMonthStartDays do. 1 March 2024 takes
    // column 2 of the leap row, 60 days, and the day adds nothing because day 1 is offset 0.
    int64_t inYear = kMonthStartDays[leapIndex(static_cast<int>(year))][month] * kPerDay +
                     (static_cast<int64_t>(parts.day) - 1) * kPerDay + parts.hour * kPerHour +
                     parts.minute * kPerMinute + parts.second * kPerSecond + parts.hundredths;
    out = daysBeforeYear(year) * kHundredthsPerDay + static_cast<double>(inYear);
    return 1;
}

int16_t makeDurationValue(const DateParts& parts, DateValue& out) {
    // Widened to 64 bits: durations beyond 2^31 hundredths no longer wrap.
    int64_t v = parts.day * kPerDay + parts.hour * kPerHour + parts.minute * kPerMinute + parts.second * kPerSecond +
                parts.hundredths;
    out = static_cast<double>(v);
    return 1;
}

void splitDateValue(DateValue value, DateParts& out) {
    if (!std::isfinite(value)) {
        clearDateParts(out);
        return;
    }
    if (value > kSplitLimit) value = kSplitLimit;
    if (value < -kSplitLimit) value = -kSplitLimit;
    // Dividing by 365 can only guess too late for positive values, as leap years make the average
    // year longer. For 1 January 2000, 730485 / 365 rounds to 2001, and the loop steps back once.
    int64_t year = std::llround(value / (365.0 * kHundredthsPerDay));
    double start = daysBeforeYear(year) * kHundredthsPerDay;
    while (value < start) {
        --year;
        // The year is lowered first, because the length to take off is that of the year being
        // entered.
        start -= kMonthStartDays[leapIndex(static_cast<int>(year))][12] * kHundredthsPerDay;
    }
    int leap = leapIndex(static_cast<int>(year));
    // Any fraction of a hundredth is dropped here.
    int64_t r = static_cast<int64_t>(value - start);
    // The estimate never lies below the true year, but rounding of huge values
    // could leave r beyond the year; move forward then.
    while (r >= kMonthStartDays[leap][12] * kPerDay) {
        r -= kMonthStartDays[leap][12] * kPerDay;
        ++year;
        leap = leapIndex(static_cast<int>(year));
    }
    // Column n holds the start of month n + 1, so the month advances while the next one has
    // already begun. Offset 60 days in a leap year passes 31 and 60 and stops at 91, giving March,
    // day 1.
    int month = 1;
    while (month < 12 && kMonthStartDays[leap][month] * kPerDay <= r) ++month;
    r -= kMonthStartDays[leap][month - 1] * kPerDay;
    out.year = static_cast<int16_t>(year);
    out.month = static_cast<int16_t>(month);
    out.day = static_cast<int16_t>(r / kPerDay + 1);
    splitTimeOfDay(r % kPerDay, out);
}

int16_t splitDurationValue(DateValue value, DateParts& out) {
    clearDurationParts(out);
    // The bound lies just below the 64-bit limit, beyond which the conversion to an integer is
    // undefined.
    if (!std::isfinite(value) || std::fabs(value) > 9.0e18) return 0;
    int64_t v = static_cast<int64_t>(value);
    const int64_t days = v / kPerDay;
    // Checked before any field is written, so that a failure leaves the parts cleared.
    if (days < INT16_MIN || days > INT16_MAX) return 0;
    out.day = static_cast<int16_t>(days);
    splitTimeOfDay(v % kPerDay, out);
    return 1;
}

void clearDateParts(DateParts& parts) { parts = DateParts{0, 1, 1, 0, 0, 0, 0}; }

void clearDurationParts(DateParts& parts) { parts = DateParts{0, 0, 0, 0, 0, 0, 0}; }

int16_t isValidDateParts(const DateParts& p) {
    if (!yearInRange(p.year) || p.month < 1 || p.month > 12) return 0;
    // Relies on the month check above, since the month indexes the table.
    if (p.day < 1 || p.day > kDaysInMonth[leapIndex(p.year)][p.month]) return 0;
    if (p.hour < 0 || p.hour > 23 || p.minute < 0 || p.minute > 59) return 0;
    if (p.second < 0 || p.second > 59 || p.hundredths < 0 || p.hundredths > 100) return 0;
    return 1;
}

void carryHundredths(DateParts& p) { carryField(p.hundredths, p.second, 100); }
void carrySeconds(DateParts& p) { carryField(p.second, p.minute, 60); }
void carryMinutes(DateParts& p) { carryField(p.minute, p.hour, 60); }
void carryHours(DateParts& p) { carryField(p.hour, p.day, 24); }

// The carries must run from the smallest field up, because each can push the next one out of
// range: 2023-12-31 23:59:59 with 100 hundredths ripples through every field to 2024-01-01
// 00:00:00. The parts are written back even when the answer is 0.
int16_t normalizeDateParts(DateParts& parts) {
    DateParts p = parts;
    carryHundredths(p);
    carrySeconds(p);
    carryMinutes(p);
    carryHours(p);
    bool daysOk = carryDays(p);
    bool monthsOk = carryMonths(p);
    parts = p;
    return daysOk && monthsOk ? 1 : 0;
}

void addDateParts(const DateParts& a, const DateParts& b, DateParts& out) {
    out.year = static_cast<int16_t>(a.year + b.year);
    out.month = static_cast<int16_t>(a.month + b.month);
    out.day = static_cast<int16_t>(a.day + b.day);
    out.hour = static_cast<int16_t>(a.hour + b.hour);
    out.minute = static_cast<int16_t>(a.minute + b.minute);
    out.second = static_cast<int16_t>(a.second + b.second);
    out.hundredths = static_cast<int16_t>(a.hundredths + b.hundredths);
}

void subtractDateParts(const DateParts& a, const DateParts& b, DateParts& out) {
    out.year = static_cast<int16_t>(b.year - a.year);
    out.month = static_cast<int16_t>(b.month - a.month);
    out.day = static_cast<int16_t>(b.day - a.day);
    out.hour = static_cast<int16_t>(b.hour - a.hour);
    out.minute = static_cast<int16_t>(b.minute - a.minute);
    out.second = static_cast<int16_t>(b.second - a.second);
    out.hundredths = static_cast<int16_t>(b.hundredths - a.hundredths);
}

int16_t addToDate(const DateParts& date, DateParts& delta, DateParts& out) {
    DateParts d = date;
    bool ok = true;
    if (delta.month != 0) {
        // Day and month must be in range first, or the clamp below would compare a day that still
        // has to carry.
        normalizeDateParts(d);
        d.month = static_cast<int16_t>(d.month + delta.month);
        ok = carryMonths(d);
        if (ok) {
            int16_t length = kDaysInMonth[leapIndex(d.year)][d.month];
            // 31 January 2023 plus one month becomes 28 February; unclamped, day 31 would carry on
            // to 3 March. Only the month step clamps: years are added later, so 29 February 2024
            // plus one year becomes 1 March 2025.
            if (d.day > length) d.day = length;
        }
        // Keeps addDateParts from adding the months a second time. The caller's delta is changed,
        // so it must be refilled before it is used again.
        delta.month = 0;
    }
    addDateParts(d, delta, out);
    int16_t normal = normalizeDateParts(out);
    // A month step that left the years 0-2200 still counts as a failure if the rest of delta
    // brings the date back.
    return ok && normal ? 1 : 0;
}

int16_t getWeekday(DateValue value) {
    if (!std::isfinite(value) || std::fabs(value) > 9.0e18) return 0;
    int64_t days = static_cast<int64_t>(value / kHundredthsPerDay);
    // Day 0 was a Saturday, number 5, hence the offset: day 730485 (2000-01-01) gives 730490 mod 7
    // = 5.
    return static_cast<int16_t>(floorMod(days + 5, 7));
}

int16_t getDaysInMonth(int16_t leap, int16_t month) {
    if (month < 1 || month > 12) return 0;
    return kDaysInMonth[leap ? 1 : 0][month];
}

int32_t getMonthStartSeconds(int16_t leap, int16_t index) {
    if (index < 0 || index > 12) return 0;
    return kMonthStartDays[leap ? 1 : 0][index] * 86400;
}

double getMonthEndValue(int16_t leap, int16_t month) {
    if (month < 1 || month > 12) return 0.0;
    // Column month is the start of the following month, hence the end of this one: February of a
    // common year gives 59 days.
    return kMonthStartDays[leap ? 1 : 0][month] * kHundredthsPerDay;
}

int16_t isBetween(double value, double a, double b) {
    if (a > b) {
        double t = a;
        a = b;
        b = t;
    }
    // False when any of the three is not a number, as such comparisons fail.
    return value >= a && value <= b ? 1 : 0;
}

// The fields are unpacked without a range check, so a stamp with month bits 0 gives month 0;
// isValidDateParts can tell. Low bits 22639 give 44, 3 and 15, that is 15 March 2024.
int16_t unpackFileStamp(DateParts& out, uint32_t stamp) {
    out.year = static_cast<int16_t>(1980 + ((stamp >> 9) & 0x7F));
    out.month = static_cast<int16_t>((stamp >> 5) & 0x0F);
    out.day = static_cast<int16_t>(stamp & 0x1F);
    out.hour = static_cast<int16_t>((stamp >> 27) & 0x1F);
    out.minute = static_cast<int16_t>((stamp >> 21) & 0x3F);
    out.second = static_cast<int16_t>(2 * ((stamp >> 16) & 0x1F));
    out.hundredths = 0;
    return 1;
}

uint32_t waitMilliseconds(uint32_t ms) {
    using clock = std::chrono::steady_clock;
    // The steady clock is unaffected by changes to the system time. The loop never sleeps, so the
    // thread keeps its processor busy for the whole wait.
    auto start = clock::now();
    for (;;) {
        auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(clock::now() - start);
        if (waited.count() >= static_cast<int64_t>(ms)) return static_cast<uint32_t>(waited.count());
    }
}
