// Date values and calendar arithmetic.
#include <chrono>
#include <cmath>

#include <gtest/gtest.h>

#include "framework/base/date.h"

namespace {

DateParts parts(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int c = 0) {
    return DateParts{static_cast<int16_t>(y), static_cast<int16_t>(mo), static_cast<int16_t>(d),
                     static_cast<int16_t>(h), static_cast<int16_t>(mi), static_cast<int16_t>(s),
                     static_cast<int16_t>(c)};
}

bool same(const DateParts& a, const DateParts& b) {
    return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour && a.minute == b.minute &&
           a.second == b.second && a.hundredths == b.hundredths;
}

std::string show(const DateParts& p) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%02d", p.year, p.month, p.day, p.hour, p.minute,
                  p.second, p.hundredths);
    return buf;
}

// The function returns a value, so a fatal ASSERT cannot be used in it; a refused date is reported
// by EXPECT and the caller continues.
DateValue value(const DateParts& p) {
    DateValue v = -1;
    EXPECT_EQ(makeDateValue(p, v), 1);
    return v;
}

} // namespace

TEST(DateValue, KnownValues) {
    EXPECT_EQ(value(parts(0, 1, 1)), 0.0);
    // A date value counts hundredths of a second from 1 January of year 0, 8640000 to a day. Year
    // 0 is a leap year, hence 366 * 8640000 = 3162240000.
    EXPECT_EQ(value(parts(1, 1, 1)), 3162240000.0);
    EXPECT_EQ(value(parts(0, 1, 1, 1, 2, 3, 4)), 360000.0 + 2 * 6000 + 3 * 100 + 4);
    // 29 February lies between these dates in 2000 but not in 1900, giving two days against one.
    EXPECT_EQ(value(parts(2000, 3, 1)) - value(parts(2000, 2, 28)), 2 * 8640000.0);
    EXPECT_EQ(value(parts(1900, 3, 1)) - value(parts(1900, 2, 28)), 8640000.0);
}

// Every day from year 0 to 2200, at its first and its last hundredth, against
// the standard library's proleptic Gregorian calendar.
TEST(DateValue, RoundTripsEveryDayAgainstTheCivilCalendar) {
    using namespace std::chrono;
    const sys_days epoch = year{0} / January / 1;
    for (sys_days d = epoch; d < sys_days{year{2201} / January / 1}; d += days{1}) {
        year_month_day ymd{d};
        int y = static_cast<int>(ymd.year()), m = static_cast<int>(static_cast<unsigned>(ymd.month()));
        int day = static_cast<int>(static_cast<unsigned>(ymd.day()));
        // The largest value here is about 7e12, far below 2^53, so doubles hold every hundredth
        // exactly and can be compared for equality.
        double expected = static_cast<double>((d - epoch).count()) * 8640000.0;
        // The last hundredth of a day is 8640000 - 1 after its start, the place where a rounding
        // error would slip into the next day.
        DateParts first = parts(y, m, day), last = parts(y, m, day, 23, 59, 59, 99);
        ASSERT_EQ(value(first), expected) << show(first);
        ASSERT_EQ(value(last), expected + 8639999.0) << show(last);
        ASSERT_EQ(isValidDateParts(first), 1) << show(first);
        DateParts back;
        splitDateValue(expected, back);
        ASSERT_TRUE(same(back, first)) << show(back) << " != " << show(first);
        splitDateValue(expected + 8639999.0, back);
        ASSERT_TRUE(same(back, last)) << show(back) << " != " << show(last);
        // ISO numbering runs from Monday 1 to Sunday 7, so taking off 1 gives the Monday 0 to
        // Sunday 6 of getWeekday.
        ASSERT_EQ(getWeekday(expected), (static_cast<unsigned>(weekday{d}.iso_encoding()) - 1)) << show(first);
    }
}

TEST(DateValue, LeapYearRules) {
    EXPECT_TRUE(isLeapYear(0));
    EXPECT_TRUE(isLeapYear(2000));
    EXPECT_TRUE(isLeapYear(1996));
    EXPECT_FALSE(isLeapYear(1900));
    EXPECT_FALSE(isLeapYear(2100));
    EXPECT_FALSE(isLeapYear(2001));
    EXPECT_EQ(isValidDateParts(parts(1900, 2, 29)), 0);
    EXPECT_EQ(isValidDateParts(parts(2000, 2, 29)), 1);
    // Years end at 2200. The checks are not equally strict on every field: 100 hundredths pass
    // below, while hour 24 and month 13 are refused.
    EXPECT_EQ(isValidDateParts(parts(2201, 1, 1)), 0);
    EXPECT_EQ(isValidDateParts(parts(2000, 1, 1, 0, 0, 0, 100)), 1);
    EXPECT_EQ(isValidDateParts(parts(2000, 1, 1, 24)), 0);
    EXPECT_EQ(isValidDateParts(parts(2000, 13, 1)), 0);
}

TEST(DateValue, WeekdayOfTheEpochAndOfNegativeValues) {
    // The calendar repeats after 400 years, or 146097 days, which is a whole number of weeks; year
    // 0 therefore starts on a Saturday, just as 2000 does.
    EXPECT_EQ(getWeekday(0.0), 5);
    EXPECT_EQ(getWeekday(value(parts(2000, 1, 1))), 5);
    EXPECT_EQ(getWeekday(-8640000.0), 4); // the Friday before
    // An infinite value gives 0, which is also Monday, so the result alone does not reveal bad
    // input.
    EXPECT_EQ(getWeekday(INFINITY), 0);
}

TEST(DateValue, SplitsValuesThatAreNotDatesSafely) {
    DateParts p;
    splitDateValue(INFINITY, p);
    EXPECT_TRUE(same(p, parts(0, 1, 1)));
    splitDateValue(NAN, p);
    EXPECT_TRUE(same(p, parts(0, 1, 1)));
    // One hundredth before the epoch falls on 31 December of year -1; negative values must round
    // down, not towards zero.
    splitDateValue(-1.0, p);
    EXPECT_EQ(p.year, -1);
    EXPECT_EQ(p.month, 12);
    EXPECT_EQ(p.day, 31);
    splitDateValue(1e300, p); // clamped, no hang
    splitDurationValue(-INFINITY, p);
    EXPECT_EQ(p.day, 0);
}

TEST(DateValue, OutOfRangeMonthsAndDaysCarryInsteadOfIndexingPastTheTables) {
    // Months carry in both directions: month 13 is January of the next year, month 0 December of
    // the one before, and -23 lies 24 months before month 1, so January 1998. Day 0 is the last
    // day of the previous month.
    EXPECT_EQ(value(parts(1999, 13, 1)), value(parts(2000, 1, 1)));
    EXPECT_EQ(value(parts(2000, 0, 1)), value(parts(1999, 12, 1)));
    EXPECT_EQ(value(parts(2000, 3, 0)), value(parts(2000, 2, 29)));
    EXPECT_EQ(value(parts(2000, -23, 1)), value(parts(1998, 1, 1)));
}

TEST(DateValue, Durations) {
    DateValue v;
    // In a duration the date fields are a plain count, so month and day start at 0, not 1: one day
    // and two hours make 8640000 + 720000.
    DateParts d = parts(0, 0, 1, 2);
    makeDurationValue(d, v);
    EXPECT_EQ(v, 9360000.0);
    DateParts back;
    splitDurationValue(9360000.0, back);
    EXPECT_TRUE(same(back, parts(0, 0, 1, 2)));
    // Beyond 2^31 hundredths (about 248.5 days) the value stays exact.
    makeDurationValue(parts(0, 0, 300, 1, 2, 3, 4), v);
    EXPECT_EQ(v, 300 * 8640000.0 + 360000 + 12000 + 300 + 4);
    splitDurationValue(v, back);
    EXPECT_TRUE(same(back, parts(0, 0, 300, 1, 2, 3, 4)));
    // More days than the day field holds: refused, the parts cleared.
    EXPECT_EQ(splitDurationValue(32768 * 8640000.0, back), 0);
    EXPECT_TRUE(same(back, parts(0, 0, 0)));
    // The day field is a signed 16-bit number, so the limits are uneven: -32768 days fit, but
    // +32768 do not.
    EXPECT_EQ(splitDurationValue(-32769 * 8640000.0, back), 0);
    EXPECT_EQ(splitDurationValue(-32768 * 8640000.0, back), 1);
    EXPECT_EQ(back.day, -32768);
}

TEST(DateParts, NormalizeCarries) {
    // Negative fields borrow from the next larger one: -150 hundredths take two seconds and leave
    // 50. Large days run through several months: day 400 of January 2000 is 366 days past 34
    // January 2001, which is 3 February. The last two rows leave the years 0 to 2200 and return 0.
    struct Case {
        DateParts in, out;
        int16_t result;
    } cases[] = {
        {parts(1999, 12, 31, 23, 59, 59, 100), parts(2000, 1, 1), 1},
        {parts(2000, 3, 0), parts(2000, 2, 29), 1},
        {parts(1999, 24, 1), parts(2000, 12, 1), 1},
        {parts(2000, 1, 1, 0, 0, 10, -150), parts(2000, 1, 1, 0, 0, 8, 50), 1},
        {parts(2000, 1, 1, 0, 0, 0, -150), parts(1999, 12, 31, 23, 59, 58, 50), 1},
        {parts(2001, 2, 29), parts(2001, 3, 1), 1},
        {parts(2000, 1, 1, 48), parts(2000, 1, 3), 1},
        {parts(2000, 1, -30), parts(1999, 12, 1), 1},
        {parts(2000, 1, 400), parts(2001, 2, 3), 1},
        {parts(2200, 12, 32), parts(2201, 1, 1), 0},
        {parts(0, 1, 0), parts(-1, 12, 0), 0},
    };
    for (const Case& c : cases) {
        DateParts p = c.in;
        EXPECT_EQ(normalizeDateParts(p), c.result) << show(c.in);
        // The fields are compared only for accepted dates; after a refusal the test asks nothing
        // of them.
        if (c.result) {
            EXPECT_TRUE(same(p, c.out)) << show(c.in) << " -> " << show(p);
        }
    }
}

TEST(DateParts, SingleCarriesMoveOnlyTheirField) {
    // Every time field is one step too large, so the carries must run from hundredths up to hours:
    // each hands its overflow to the next field, as when second 61 becomes 62 before it is reduced
    // to 2.
    DateParts p = parts(2000, 1, 1, 25, 61, 61, 101);
    carryHundredths(p);
    EXPECT_TRUE(same(p, parts(2000, 1, 1, 25, 61, 62, 1)));
    carrySeconds(p);
    EXPECT_TRUE(same(p, parts(2000, 1, 1, 25, 62, 2, 1)));
    carryMinutes(p);
    EXPECT_TRUE(same(p, parts(2000, 1, 1, 26, 2, 2, 1)));
    carryHours(p);
    EXPECT_TRUE(same(p, parts(2000, 1, 2, 2, 2, 2, 1)));
}

TEST(DateParts, AddToDateClampsToTheMonthEnd) {
    DateParts out, delta = parts(0, 1, 0);
    EXPECT_EQ(addToDate(parts(2001, 1, 31), delta, out), 1);
    EXPECT_TRUE(same(out, parts(2001, 2, 28)));
    // addToDate uses up the month count inside delta, so delta has to be set again before each
    // further call.
    EXPECT_EQ(delta.month, 0);
    delta = parts(0, 1, 0);
    addToDate(parts(2000, 1, 31), delta, out);
    EXPECT_TRUE(same(out, parts(2000, 2, 29)));
    // Months are applied before days: 13 months back from 31 March 2000 is February 1999,
    // shortened to the 28th, and the extra day then leads to 1 March.
    delta = parts(0, -13, 1);
    addToDate(parts(2000, 3, 31), delta, out);
    EXPECT_TRUE(same(out, parts(1999, 3, 1)));
    // The shortening does not apply to a step by years: 29 February 2001 does not exist and
    // carries over to 1 March.
    delta = parts(1, 0, 0, 12);
    addToDate(parts(2000, 2, 29), delta, out);
    EXPECT_TRUE(same(out, parts(2001, 3, 1, 12)));
    delta = parts(0, 12, 0);
    EXPECT_EQ(addToDate(parts(2200, 6, 1), delta, out), 0);
}

TEST(DateParts, AddAndSubtractFieldByField) {
    DateParts out;
    // Nothing is carried here, so fields such as 66 seconds stay as they are. The subtraction
    // below takes the first argument from the second: 10 - 1 = 9.
    addDateParts(parts(1, 2, 3, 4, 5, 6, 7), parts(10, 20, 30, 40, 50, 60, 70), out);
    EXPECT_TRUE(same(out, parts(11, 22, 33, 44, 55, 66, 77)));
    subtractDateParts(parts(1, 2, 3, 4, 5, 6, 7), parts(10, 20, 30, 40, 50, 60, 70), out);
    EXPECT_TRUE(same(out, parts(9, 18, 27, 36, 45, 54, 63)));
}

TEST(DateTables, MonthsAndStamps) {
    // The first argument of these table functions is 1 for a leap year and 0 otherwise; a month
    // outside the table has 0 days.
    EXPECT_EQ(getDaysInMonth(0, 2), 28);
    EXPECT_EQ(getDaysInMonth(1, 2), 29);
    EXPECT_EQ(getDaysInMonth(1, 13), 0);
    // Counts the days through the end of the given month, 31 + 28 = 59 for month 2, so month 12
    // gives the whole year.
    EXPECT_EQ(getMonthStartSeconds(0, 2), 59 * 86400);
    EXPECT_EQ(getMonthStartSeconds(1, 2), 60 * 86400);
    EXPECT_EQ(getMonthStartSeconds(1, 12), 366 * 86400);
    EXPECT_EQ(getMonthEndValue(0, 1), 31 * 8640000.0);
    EXPECT_EQ(getMonthEndValue(1, 12), 366 * 8640000.0);
    // The two bounds may come in either order, and both belong to the range.
    EXPECT_EQ(isBetween(5, 10, 1), 1);
    EXPECT_EQ(isBetween(10, 1, 10), 1);
    EXPECT_EQ(isBetween(11, 10, 1), 0);

    DateParts p;
    // Packed as in DOS file stamps, with the date in the low half and the time in the high half.
    // Years count from 1980, so 64 is 2044, and seconds are stored halved, so 29 is 58.
    uint32_t stamp = (64u << 9) | (7u << 5) | 14u | (13u << 27) | (45u << 21) | (29u << 16);
    EXPECT_EQ(unpackFileStamp(p, stamp), 1);
    EXPECT_TRUE(same(p, parts(2044, 7, 14, 13, 45, 58, 0)));
}

TEST(DateTables, WaitMillisecondsWaitsAtLeastThatLong) {
    // The steady clock is not moved by changes of the system time. Only a lower limit is checked,
    // since the scheduler may stretch any wait.
    auto start = std::chrono::steady_clock::now();
    uint32_t waited = waitMilliseconds(15);
    auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    EXPECT_GE(waited, 15u);
    EXPECT_GE(elapsed.count(), 15);
}
