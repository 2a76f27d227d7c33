// Date units of chart axes: differences, unit counts, period starts, the
// unit of a span, the allowed steps and the unit order, and the tick-label
// format chosen for a unit.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "chart/layout/dateformatfields.h"
#include "chart/layout/datelabelformat.h"
#include "chart/layout/dateunits.h"
#include "chart/model/chartaxis.h"
#include "framework/base/missingvalue.h"

namespace dateunits_test {

namespace {

using namespace dateaxis;

// Flags of a calendar axis. Cases that use dateAxis without the calendar bit treat their values as
// durations.
constexpr int16_t kCal = calendar | dateAxis;

DateValue at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int c = 0) {
    DateValue v = 0;
    makeDateValue(DateParts{int16_t(y), int16_t(mo), int16_t(d), int16_t(h), int16_t(mi), int16_t(s), int16_t(c)}, v);
    return v;
}

// The days bypass DateParts because int16_t ends at 32767. They are multiplied as double, since
// 40000 x 8640000 would also overflow a 32-bit int.
DateValue span(int d, int h = 0, int mi = 0, int s = 0, int c = 0) {
    DateValue v = 0;
    makeDurationValue(DateParts{0, 0, 0, int16_t(h), int16_t(mi), int16_t(s), int16_t(c)}, v);
    return v + d * 8640000.0; // days beyond the 16-bit day field too
}

// Writes all seven fields with fixed widths, so one string comparison also catches a leftover hour
// or hundredth.
std::string dateText(DateValue v) {
    DateParts p{};
    splitDateValue(v, p);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%02d", p.year, p.month, p.day, p.hour, p.minute,
                  p.second, p.hundredths);
    return text;
}

// Reads up to the zero token, so a label list has to be terminated before it is passed in.
std::string patternOf(const DateToken* tokens) {
    std::string out;
    formatDatePattern(out, tokens);
    return out;
}

// Calendar differences are split into fields first and then weighted with 30 days a month and 12
// months a year. A year and a half plus 6 hours is 8640 + 6 x 720 + 6 = 12966 hours. Durations
// count real days instead: from 5 hours to 40 days 7 hours is 40 x 24 + 2 = 962. Incomplete units
// are rounded down, also below zero, so going back 100000 days and 1 hour gives -100001 days.
TEST(CountDateUnits, CalendarMonthsOfThirtyDaysAndDurations) {
    struct Case {
        const char* what;
        int16_t flags;
        DateValue a, b;
        int32_t count;
    };
    const Case cases[] = {
        {"31 Jan to 1 Mar in days: one month and 0 days", kCal | days, at(2023, 1, 31), at(2023, 3, 1), 30},
        {"31 Jan to 1 Mar in months", kCal | months, at(2023, 1, 31), at(2023, 3, 1), 1},
        {"a leap February in days", kCal | days, at(2024, 2, 1), at(2024, 3, 1), 30},
        {"a duration of 40 days", dateAxis | days, span(0), span(40), 40},
        {"a duration of 40 days in hours", dateAxis | hours, span(0, 5), span(40, 7), 962},
        {"a duration of 150 years in days", dateAxis | days, span(0), span(54788), 54788},
        {"40000 days in hours", dateAxis | hours, span(0, 5), span(40000, 7), 960002},
        {"backwards over 100000 days", dateAxis | days, span(100000, 1), span(0), -100001},
        {"a year and a half in hours", kCal | hours, at(2020, 1, 1), at(2021, 7, 1, 6), 8640 + 6 * 720 + 6},
        {"years, the second code alike", kCal | years2, at(1980, 6, 1), at(1990, 5, 31), 9},
        {"years", kCal | years, at(1980, 6, 1), at(1990, 6, 1), 10},
        {"minutes ignore months", kCal | minutes, at(2020, 1, 1, 10), at(2020, 2, 1, 11, 30), 90},
        {"hundredths", kCal | hundredths, at(2020, 1, 1, 10), at(2020, 1, 1, 10, 0, 1, 50), 150},
        {"backwards: the month wraps, the year stops at 0", kCal | days, at(2020, 5, 1), at(2020, 4, 1), 330},
    };
    for (const Case& c : cases) {
        // None of the cases expects -999, so a count that was not written shows up.
        int32_t n = -999;
        countDateUnits(c.flags, c.a, c.b, &n);
        EXPECT_EQ(n, c.count) << c.what;
    }
}

// The result is the second date minus the first. For 31 December to 1 January the day difference
// of -30 borrows 30 and becomes 0; the month difference 1 - 12 - 1 = -12 borrows 12 and becomes 0;
// the year difference 1 - 1 is 0. Only the 15 minutes remain.
TEST(SubtractDateTimes, BorrowsThirtyDaysAndTwelveMonthsAndStopsAtYearZero) {
    DateParts d{};
    EXPECT_EQ(subtractDateTimes(kCal, at(2023, 12, 31), at(2024, 1, 1, 0, 15), d), 1);
    EXPECT_EQ(d.year, 0);
    EXPECT_EQ(d.month, 0);
    EXPECT_EQ(d.day, 0);
    EXPECT_EQ(d.hour, 0);
    EXPECT_EQ(d.minute, 15);
    // The raw year difference is -4, and there is no larger field to borrow from.
    subtractDateTimes(kCal, at(2024, 1, 1), at(2020, 1, 1), d);
    EXPECT_EQ(d.year, 0) << "a negative year becomes 0";
}

TEST(NormalizeDuration, CarriesOnlyFieldsOutOfRange) {
    // Carries run from the smallest field up: 250 hundredths leave 50 and carry 2; 130 + 2 seconds
    // leave 12 and carry 2; -5 + 2 = -3 minutes become 57 and borrow 1; 25 - 1 = 24 hours become 0
    // and carry 1, which makes day 2.
    DateParts p{0, 0, 1, 25, -5, 130, 250};
    EXPECT_EQ(normalizeDuration(p), 1);
    EXPECT_EQ(p.day, 2);
    EXPECT_EQ(p.hour, 0);
    EXPECT_EQ(p.minute, 57);
    EXPECT_EQ(p.second, 12);
    EXPECT_EQ(p.hundredths, 50);
    DateParts q{0, 0, 0, -1, 0, 0, 0}; // hours borrow from days, which may go negative
    EXPECT_EQ(normalizeDuration(q), 1);
    EXPECT_EQ(q.day, -1);
    EXPECT_EQ(q.hour, 23);
}

// The parts are changed in place, so each block fills p afresh from a full date before adding to
// it.
TEST(AddDateUnits, NormalisesAndRefusesWhatIsNoDate) {
    DateParts p{};
    splitDateValue(at(2023, 12, 15), p);
    ASSERT_EQ(addDateUnits(kCal | months, 1, p), 1);
    EXPECT_EQ(p.year, 2024);
    EXPECT_EQ(p.month, 1);
    splitDateValue(at(2023, 12, 31, 22), p);
    // 22 + 3 = 25 hours, so the carry has to pass through day, month and year at once.
    ASSERT_EQ(addDateUnits(kCal | hours, 3, p), 1);
    EXPECT_EQ(dateText(at(p.year, p.month, p.day, p.hour)), "2024-01-01 01:00:00.00");
    splitDateValue(at(2200, 6, 1), p);
    EXPECT_EQ(addDateUnits(kCal | years, 1, p), 0) << "beyond the calendar's last year";
    // 20 + 30 = 50 hours are 2 days and 2 hours, added to the 2 days already there.
    DateParts d{0, 0, 2, 20, 0, 0, 0};
    ASSERT_EQ(addDateUnits(dateAxis | hours, 30, d), 1);
    EXPECT_EQ(d.day, 4);
    EXPECT_EQ(d.hour, 2);
    // 32000 + 32000 = 64000, above the 32767 the day field can hold.
    DateParts e{0, 0, 32000, 0, 0, 0, 0};
    EXPECT_EQ(addDateUnits(dateAxis | days, 32000, e), 0) << "the day field would overflow";
    EXPECT_EQ(addDateUnits(dateAxis | months, 1, d), 0) << "durations have no months";
}

// The start is that of the next larger unit, and the offset moves it by whole larger units: days
// begin at the first of a month and move by months, minutes begin at an hour and move by hours.
// Months ignore the offset and begin on 1 January. Years round down to a multiple of the step and
// then move by steps: 1987 with 5 years per tick gives 1985, and offset 2 adds 10 to reach 1995.
TEST(DatePeriodStart, StartsOfTickPeriods) {
    struct Case {
        const char* what;
        int16_t flags, perTick, offset;
        DateValue value;
        const char* start;
    };
    const Case cases[] = {
        {"months with offset -3: 1 January of the year", kCal | months, 1, -3, at(1987, 7, 15, 13),
         "1987-01-01 00:00:00.00"},
        {"5 years per tick, offset 2, a value in 1987", kCal | years, 5, 2, at(1987, 3, 4), "1995-01-01 00:00:00.00"},
        {"the second years code alike", kCal | years2, 5, 0, at(1987, 3, 4), "1985-01-01 00:00:00.00"},
        {"days: day 1 of the month after", kCal | days, 1, 1, at(1987, 7, 15, 13), "1987-08-01 00:00:00.00"},
        {"days: the month carried into the year", kCal | days, 1, 6, at(1987, 7, 15), "1988-01-01 00:00:00.00"},
        {"hours: midnight of the day", kCal | hours, 1, 0, at(1987, 7, 15, 13, 20), "1987-07-15 00:00:00.00"},
        {"minutes: the hour plus the offset", kCal | minutes, 1, 2, at(1987, 7, 15, 13, 20, 30),
         "1987-07-15 15:00:00.00"},
        {"seconds: the minute", kCal | seconds, 1, 0, at(1987, 7, 15, 13, 20, 30, 5), "1987-07-15 13:20:00.00"},
        {"hundredths: the second", kCal | hundredths, 1, 1, at(1987, 7, 15, 13, 20, 30, 5), "1987-07-15 13:20:31.00"},
    };
    for (const Case& c : cases) {
        DateValue out = -1;
        ASSERT_EQ(datePeriodStart(c.flags, c.perTick, c.offset, c.value, &out), 1) << c.what;
        EXPECT_EQ(dateText(out), c.start) << c.what;
    }
    DateValue out = -1;
    // Without a calendar there is no month to return to, so days keep their own day: day 3 at 5
    // hours becomes day 3, and the offset adds 2 days.
    ASSERT_EQ(datePeriodStart(dateAxis | days, 1, 2, span(3, 5), &out), 1);
    EXPECT_EQ(out, span(5)) << "a duration counts from day 0";
    ASSERT_EQ(datePeriodStart(dateAxis | minutes, 1, 1, span(3, 5, 20), &out), 1);
    EXPECT_EQ(out, span(3, 6));
    // 2100 + 300 lies past the last year the calendar accepts.
    EXPECT_EQ(datePeriodStart(kCal | years, 1, 300, at(2100, 1, 1), &out), 0) << "no date after 2200";
}

// Durations of more days than the day field holds (about 89 years) keep all
// their days: neither refused nor wrapped into negative days.
TEST(DatePeriodStart, DurationsBeyondTheDayFieldKeepTheirDays) {
    const DateValue days40000 = span(40000, 5);
    DateValue out = -1;
    ASSERT_EQ(datePeriodStart(dateAxis | days, 1, 0, days40000, &out), 1);
    EXPECT_EQ(out, span(40000));
    ASSERT_EQ(datePeriodStart(dateAxis | days, 1, 2, days40000, &out), 1);
    EXPECT_EQ(out, span(40002));
    ASSERT_EQ(datePeriodStart(dateAxis | minutes, 1, 1, span(40000, 5, 20), &out), 1);
    EXPECT_EQ(out, span(40000, 6));
    // Negative durations are cut towards zero: -(40000 days 5 hours) starts at -40000 days, not at
    // -40001.
    ASSERT_EQ(datePeriodStart(dateAxis | hours, 1, 0, -days40000, &out), 1);
    EXPECT_EQ(out, -span(40000));
    // 32767 is the largest day that still fits the field; the 5 hundredths above it must be
    // dropped without disturbing the day.
    ASSERT_EQ(datePeriodStart(dateAxis | days, 1, 0, 32767 * 8640000.0 + 5, &out), 1);
    EXPECT_EQ(out, 32767 * 8640000.0);
    DateParts d{};
    // The optional last argument receives the full day count. Callers that need days beyond 32767
    // must read it, because the field in the parts is capped.
    int64_t whole = 0;
    ASSERT_EQ(subtractDateTimes(dateAxis, 0, days40000, d, &whole), 1);
    EXPECT_EQ(whole, 40000);
    EXPECT_EQ(d.day, INT16_MAX) << "the day field holds what it can";
    EXPECT_EQ(d.hour, 5);
    int16_t flags = dateAxis;
    // The unit must come out as days even though the span is too long for the day field.
    dateUnitFromSpan(0, days40000, &flags);
    EXPECT_EQ(flags & unitMask, days);
    // An infinite value has no days to split off and must be refused.
    EXPECT_EQ(datePeriodStart(dateAxis | days, 1, 0, HUGE_VAL, &out), 0) << "no duration at all";
}

// The unit is that of the largest field of the difference that is above 0: 1 January to 3 March
// gives 2 months and 2 days, hence months. Equal values give unit 0, and 400 days stay days for a
// duration, which has no months or years.
TEST(DateUnitFromSpan, TheLargestPositiveField) {
    struct Case {
        int16_t flags;
        DateValue a, b;
        int16_t unit;
    };
    const Case cases[] = {
        {kCal, at(2020, 1, 1), at(2022, 3, 1), years},
        {kCal, at(2020, 1, 1), at(2020, 3, 3), months},
        {kCal | hours, at(2020, 1, 1, 10), at(2020, 1, 1, 10, 0, 5), seconds},
        {kCal | days, at(2020, 1, 1), at(2020, 1, 1), 0},
        {dateAxis, span(0), span(400), days},
        {dateAxis, span(0, 1), span(0, 1, 0, 0, 7), hundredths},
    };
    for (const Case& c : cases) {
        int16_t flags = c.flags;
        dateUnitFromSpan(c.a, c.b, &flags);
        EXPECT_EQ(flags & unitMask, c.unit) << c.flags;
        // Only the unit bits may be rewritten; the calendar and axis bits come back as passed in.
        EXPECT_EQ(flags & ~unitMask, c.flags & ~unitMask);
    }
}

TEST(DurationFromMonths, ThirtyDayMonthsAndYearsOf360Days) {
    DateValue v = 0;
    // 14 months are 1 year and 2 months, so the total is 2 x 360 + 2 x 30 + 3 = 783 days and 12
    // hours.
    ASSERT_EQ(durationFromMonths(&v, DateParts{1, 14, 3, 12, 0, 0, 0}), 1);
    EXPECT_EQ(v, span(2 * 360 + 2 * 30 + 3, 12));
    // A negative month borrows from the year: 2 years less 1 month is 1 year and 11 months, 690
    // days. With no year to borrow from, as below, a negative total is refused and the output is
    // set to kMissingValue.
    ASSERT_EQ(durationFromMonths(&v, DateParts{2, -1, 0, 0, 0, 0, 0}), 1);
    EXPECT_EQ(v, span(360 + 11 * 30));
    EXPECT_EQ(durationFromMonths(&v, DateParts{-1, 0, 0, 0, 0, 0, 0}), 0);
    EXPECT_EQ(v, kMissingValue);
}

// The count is lowered to the largest allowed step that does not exceed it, never raised. Result 0
// with the count unchanged means it already fills the next larger unit, such as 12 months, 30
// calendar days, 24 hours or 100 hundredths. Duration days have no such limit: 30 becomes 20
// there.
TEST(RoundDateStep, OnlyTheStepsEachUnitAllows) {
    struct Case {
        int16_t flags;
        int32_t count;
        int16_t result;
        int32_t step;
    };
    const Case cases[] = {
        // never 4 or 5 months; 12 months are a year
        {kCal | months, 4, 1, 3},
        {kCal | months, 5, 1, 3},
        {kCal | months, 7, 1, 6},
        {kCal | months, 11, 1, 6},
        {kCal | months, 12, 0, 12},
        // calendar days: never 3 to 6
        {kCal | days, 3, 1, 2},
        {kCal | days, 6, 1, 2},
        {kCal | days, 8, 1, 7},
        {kCal | days, 15, 1, 14},
        {kCal | days, 29, 1, 28},
        {kCal | days, 30, 0, 30},
        // duration days and years: 1-2-5
        {dateAxis | days, 30, 1, 20},
        {dateAxis | days, 70, 1, 50},
        {dateAxis | days, 3000, 1, 2000},
        {kCal | years, 3, 1, 2},
        {kCal | years, 7, 1, 5},
        {kCal | years, 1999, 1, 1000},
        {kCal | years2, 40, 1, 20},
        // never 8 hours
        {kCal | hours, 8, 1, 6},
        {kCal | hours, 13, 1, 12},
        {kCal | hours, 24, 0, 24},
        {kCal | minutes, 16, 1, 15},
        {kCal | minutes, 45, 1, 30},
        {kCal | seconds, 4, 1, 2},
        {kCal | seconds, 60, 0, 60},
        // hundredths in 1, 2, 5, 10, 20, 50
        {kCal | hundredths, 3, 1, 2},
        {kCal | hundredths, 19, 1, 10},
        {kCal | hundredths, 21, 1, 20},
        {kCal | hundredths, 99, 1, 50},
        {kCal | hundredths, 100, 0, 100},
    };
    for (const Case& c : cases) {
        // The step is returned through the same variable as the count, so a copy keeps the table
        // entry for the messages.
        int32_t n = c.count;
        EXPECT_EQ(roundDateStep(c.flags, &n), c.result) << c.flags << " " << c.count;
        EXPECT_EQ(n, c.step) << c.flags << " " << c.count;
    }
}

// The order runs from years2 through years, months, days, hours, minutes and seconds to
// hundredths. Going finer from years2 gives years, but going coarser from years stays at years.
// Hundredths are the finest, and durations stop at days because months do not exist for them.
TEST(DateUnitOrder, CoarserAndFinerKeepTheOtherBits) {
    struct Case {
        int16_t flags, coarser, finer;
    };
    const Case cases[] = {
        {kCal | years2, years2, years},
        {kCal | years, years, months},
        {kCal | months, years, days},
        {kCal | days, months, hours},
        {dateAxis | days, days, hours},
        {kCal | hours, days, minutes},
        {kCal | minutes, hours, seconds},
        {kCal | seconds, minutes, hundredths},
        {kCal | hundredths, seconds, hundredths},
    };
    for (const Case& c : cases) {
        // formatsMerged is set as an extra bit outside the unit, to show that both functions leave
        // it alone. The cast is needed because the bitwise or yields an int.
        int16_t up = static_cast<int16_t>(c.flags | formatsMerged), down = up;
        coarserDateUnit(&up);
        finerDateUnit(&down);
        EXPECT_EQ(up, (c.flags & ~unitMask) | formatsMerged | c.coarser) << c.flags;
        EXPECT_EQ(down, (c.flags & ~unitMask) | formatsMerged | c.finer) << c.flags;
    }
}

// The span decides which larger fields join the unit's own: days within five months give DD.MM.,
// and the same days over a year and a half add YYYY. Hours over two days take the day, over two
// months also the month. The result is 0 where the fields needed are there, 1 for months in a
// format without days, 2 for days on a pure time format and -1 for years without a year field; in
// the last two cases the label is empty.
TEST(SelectDateLabelFormat, TheFieldsOfTheUnitAndItsNeighbour) {
    struct Case {
        const char* what;
        const char* format;
        int16_t flags;
        DateValue low, high;
        const char* label;
        int16_t result;
    };
    const Case cases[] = {
        {"days under a year", "DD.MM.YYYY hh:mm", kCal | days, at(2020, 1, 1), at(2020, 6, 1), "DD.MM.", 0},
        {"days over a year take the year", "DD.MM.YYYY hh:mm", kCal | days, at(2020, 1, 1), at(2021, 6, 1),
         "DD.MM.YYYY", 0},
        {"days on a time format", "hh:mm", kCal | days, at(2020, 1, 1), at(2020, 6, 1), "", 2},
        {"years always have their coarser field", "MM/YYYY", kCal | years, at(2000, 1, 1), at(2020, 1, 1), "YYYY", 0},
        {"years without a year field", "hh:mm", kCal | years, at(2000, 1, 1), at(2020, 1, 1), "", -1},
        {"months under a year without days", "MM/YYYY", kCal | months, at(2020, 1, 1), at(2020, 6, 1), "MM/", 1},
        {"months over a year", "MM/YYYY", kCal | months, at(2020, 1, 1), at(2022, 6, 1), "MM/YYYY", 0},
        {"hours over days", "DD.MM.YYYY hh:mm", kCal | hours, at(2020, 1, 1), at(2020, 1, 3, 5), "DD. hh:", 0},
        {"hours over months take the month", "DD.MM.YYYY hh:mm", kCal | hours, at(2020, 1, 1), at(2020, 3, 3, 5),
         "DD.MM. hh:", 0},
        {"minutes within an hour", "hh:mm:ss", kCal | minutes, at(2020, 1, 1, 10), at(2020, 1, 1, 10, 30), "hh:mm:", 0},
        {"duration days over hours", "DD hh:mm", dateAxis | days, span(0), span(3, 4), "DD hh:", 0},
        {"duration minutes without days", "DD hh:mm:ss", dateAxis | minutes, span(0, 2), span(0, 5), " hh:mm:ss", 0},
        {"duration seconds under a minute", "hh:mm:ss:cc", dateAxis | seconds, span(0), span(0, 0, 0, 30), "ss:cc", 0},
    };
    for (const Case& c : cases) {
        ChartAxis axis{};
        parseDateFormat(axis.dateTokens, c.format);
        // The label list is filled with non-zero tokens beforehand, so an empty label or a missing
        // terminator cannot pass just because the axis started zeroed.
        std::fill(std::begin(axis.labelTokens), std::end(axis.labelTokens), DateToken{0x2A});
        EXPECT_EQ(selectDateLabelFormat(&axis, c.low, c.high, c.flags), c.result) << c.what;
        EXPECT_EQ(patternOf(axis.labelTokens), c.label) << c.what;
        EXPECT_EQ(axis.labelTokens[kDateFormatTokens - 1], 0) << c.what;
    }
}

// Neighbours follow the order D, M, Y, h, m, s, c and not the position in the text, and absent
// fields are skipped: without a month, M still has D before it and Y after it. An unknown letter
// has no neighbours and gives 0.
TEST(DateComponents, PresenceNeighboursAndAppending) {
    DateToken list[kDateFormatTokens] = {};
    parseDateFormat(list, "DD.YYYY ss");
    struct Case {
        char letter;
        int16_t has;
        char preceding, following;
    };
    const Case cases[] = {
        {'D', 1, 0, 'Y'}, {'M', 0, 'D', 'Y'}, {'Y', 1, 'D', 's'}, {'h', 0, 'Y', 's'}, {'c', 0, 's', 0}, {'x', 0, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hasDateComponent(list, c.letter), c.has) << c.letter;
        EXPECT_EQ(precedingDateComponent(list, c.letter), c.preceding) << c.letter;
        EXPECT_EQ(followingDateComponent(list, c.letter), c.following) << c.letter;
    }
    DateToken tail[kDateFormatTokens] = {};
    parseDateFormat(tail, "-hh:mm");
    // The list is extended in place from its closing zero, so the long tail below is added to the
    // result of this call.
    appendDateTokens(list, tail);
    EXPECT_EQ(patternOf(list), "DD.YYYY ss-hh:mm");
    // The tail is longer than a whole format list, so its array is larger than kDateFormatTokens.
    DateToken longTail[80] = {};
    parseDateFormat(longTail, "..............................................");
    appendDateTokens(list, longTail);
    // The last usable slot must be filled, which shows that as much of the tail as fits was kept.
    EXPECT_NE(list[kDateFormatTokens - 2], 0);
    EXPECT_EQ(list[kDateFormatTokens - 1], 0) << "cut to 37 tokens";
}

} // namespace

} // namespace dateunits_test
