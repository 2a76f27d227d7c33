// Date steps of date axes against a table computed with Python's datetime
// (tests/fixtures/chart/layout/date_steps_datetime.py): a step that runs past
// the end of the next larger unit lands on that unit's first value.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "chart/layout/datestep.h"
#include "chart/layout/dateunits.h"
#include "framework/base/missingvalue.h"

namespace datestep_test {

namespace {

using namespace dateaxis;

// The casts are needed because brace initialisation refuses to narrow int to int16_t. The result
// of makeDateValue is not checked, so pass only dates that exist.
DateValue at(int y, int mo, int d, int h = 0) {
    DateValue v = 0;
    makeDateValue(DateParts{int16_t(y), int16_t(mo), int16_t(d), int16_t(h), 0, 0, 0}, v);
    return v;
}

// Maps the unit letter of a table row to its flag; any letter other than Y, M or D counts as
// hours.
int16_t unitBits(char unit) {
    switch (unit) {
        case 'Y': return years;
        case 'M': return months;
        case 'D': return days;
        default: return hours;
    }
}

// Each row holds year, month, day, hour, unit letter, number of units and the expected value,
// separated by blanks.
TEST(DateStep, MatchesTheDatetimeTable) {
    std::ifstream in(std::string(QAVO_FIXTURES) + "/chart/layout/date_steps_datetime.txt");
    ASSERT_TRUE(in.good());
    std::string line;
    int rows = 0;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        int y = 0, m = 0, d = 0, h = 0, n = 0;
        char unit = 0;
        std::string expected;
        fields >> y >> m >> d >> h >> unit >> n >> expected;
        // The table writes the word missing where no date results; everything else is parsed as a
        // number and compared exactly.
        const DateValue want = expected == "missing" ? kMissingValue : std::stod(expected);
        double perStep = 0;
        DateParts parts{};
        // Both ways of asking for n units: count n of step 1, and count 1 of step n.
        EXPECT_EQ(stepDateValue(calendar | unitBits(unit), 1, at(y, m, d, h), n, 1, &parts, &perStep), want) << line;
        EXPECT_EQ(stepDateValue(calendar | unitBits(unit), 1, at(y, m, d, h), 1, n, &parts, &perStep), want) << line;
        ++rows;
    }
    // Without a lower bound on the rows, an empty but readable table would pass with nothing
    // checked.
    EXPECT_GT(rows, 60);
}

// Durations step by whole days beyond the 89 years of the 16-bit day field,
// and by hours across such a day as below it.
TEST(DateStep, DurationsBeyondTheDayFieldStepOn) {
    // Values count hundredths of a second: 24 x 60 x 60 x 100 = 8640000 for a day and 360000 for
    // an hour.
    const double day = 8640000.0, hour = 360000.0;
    const struct Case {
        const char* what;
        int16_t unit;
        DateValue from;
        double count;
        DateValue expected;
    } cases[] = {
        {"40000 days and 5 hours on by 20000 days", days, 40000 * day + 5 * hour, 20000, 60000 * day + 5 * hour},
        {"0 on by 54788 days (150 years)", days, 0, 54788, 54788 * day},
        {"back from 100000 days by 70000", days, 100000 * day, -70000, 30000 * day},
        {"23 hours on by 2 hours: the day's end", hours, 40000 * day + 23 * hour, 2, 40001 * day},
        {"below the field as before", days, 3 * day + hour, 4, 7 * day + hour},
    };
    for (const Case& c : cases) {
        double perStep = 0;
        // No parts are requested here, so a null pointer is passed for them. In the 23-hour case
        // hour 25 runs past 24, and the result is the start of day 40001.
        EXPECT_EQ(stepDateValue(dateAxis | c.unit, 1, c.from, c.count, 1, nullptr, &perStep), c.expected) << c.what;
    }
}

TEST(DateStep, CountStepAndPerStep) {
    double perStep = 0;
    DateParts parts{};
    const DateValue jan = at(2024, 1, 1);
    // The count is rounded before it is multiplied: 2 x 3 = 6 months, from January to July.
    EXPECT_EQ(stepDateValue(calendar | months, 1, jan, 2.4, 3, &parts, &perStep), at(2024, 7, 1)) << "round(2.4) x 3";
    EXPECT_DOUBLE_EQ(perStep, 2) << "12 months / 6";
    EXPECT_EQ(parts.month, 7);
    EXPECT_EQ(stepDateValue(calendar | months, 1, jan, 0.2, 2, &parts, &perStep), at(2024, 3, 1))
        << "a count that rounds to 0 takes the step alone";
    // The length of the month comes from the start date, here a leap February.
    stepDateValue(calendar | days, 1, at(2024, 2, 3), 1, 2, &parts, &perStep);
    EXPECT_DOUBLE_EQ(perStep, 14.5) << "29 days of February / 2";
    // Years have no larger calendar unit, so the second argument supplies it: 10 / 5 = 2.
    stepDateValue(calendar | years, 10, jan, 1, 5, &parts, &perStep);
    EXPECT_DOUBLE_EQ(perStep, 2) << "the caller's units per larger unit / 5";
    // A backward step still gives a positive number per day: 24 / 6 = 4.
    stepDateValue(calendar | hours, 1, jan, 1, -6, &parts, &perStep);
    EXPECT_DOUBLE_EQ(perStep, 4);
}

TEST(DateStep, Durations) {
    DateValue v = 0;
    // The start is 3 days, 22:30. The steps below each begin from it again, not from the previous
    // result.
    makeDurationValue(DateParts{0, 0, 3, 22, 30, 0, 0}, v);
    DateParts parts{};
    double perStep = 0;
    // For days of a duration the larger unit is also the caller's, so 7 / 1 gives 7.
    const DateValue nextDay = stepDateValue(days, 7, v, 1, 1, &parts, &perStep);
    EXPECT_DOUBLE_EQ(nextDay, v + kHundredthsPerDay);
    EXPECT_DOUBLE_EQ(perStep, 7);
    // Only the stepped field stops at its limit; the 30 minutes are kept, which makes this day 4
    // at 00:30.
    const DateValue midnight = stepDateValue(hours, 1, v, 1, 5, &parts, &perStep);
    EXPECT_DOUBLE_EQ(midnight, 4 * kHundredthsPerDay + 30 * kHundredthsPerMinute) << "hour 27 stops at 24";
    const DateValue minute = stepDateValue(minutes, 1, v, 1, 45, &parts, &perStep);
    EXPECT_DOUBLE_EQ(minute, 3 * kHundredthsPerDay + 23 * kHundredthsPerHour) << "minute 75 stops at 60";
}

// Each refusal must return kMissingValue, which has to be an ordinary number, since a NaN would
// never compare equal here.
TEST(DateStep, BadInput) {
    DateParts parts{};
    double perStep = 0;
    const double nan = std::nan("");
    EXPECT_EQ(stepDateValue(calendar | days, 1, nan, 1, 1, &parts, &perStep), kMissingValue);
    EXPECT_EQ(stepDateValue(calendar | days, 1, kMissingValue, 1, 1, &parts, &perStep), kMissingValue);
    EXPECT_EQ(stepDateValue(calendar | days, 1, at(2000, 1, 1), nan, 1, &parts, &perStep), kMissingValue);
    EXPECT_EQ(stepDateValue(calendar | years, 1, at(2000, 1, 1), 1, 1e9, &parts, &perStep), kMissingValue);
    // The target date would lie around 2109, inside the calendar; the count itself is beyond the
    // 32767 of a 16-bit field.
    EXPECT_EQ(stepDateValue(calendar | days, 1, at(2000, 1, 1), 40000, 1, &parts, &perStep), kMissingValue);
}

} // namespace

} // namespace datestep_test
