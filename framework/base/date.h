// Date values (hundredths of a second since 0000-01-01) and calendar arithmetic
// on their components.
#pragma once
#include <cstdint>

// A calendar date and time, or a duration, as a whole number of hundredths of
// a second held in a double. Calendar values count from 0000-01-01 00:00:00.00
// in the proleptic Gregorian calendar (year 0 is a leap year); durations count
// from 0.
using DateValue = double;

constexpr double kHundredthsPerDay = 8640000.0;
constexpr double kHundredthsPerHour = 360000.0;
constexpr double kHundredthsPerMinute = 6000.0;
constexpr double kHundredthsPerSecond = 100.0;

// The components of a DateValue. For a duration year and month are 0 and day
// holds the whole days. Plain value record, no ownership.
struct DateParts {
    int16_t year;
    int16_t month;      // 1-12
    int16_t day;        // 1-31
    int16_t hour;       // 0-23
    int16_t minute;     // 0-59
    int16_t second;     // 0-59
    int16_t hundredths; // 0-99
};

// Gregorian leap year rule: divisible by 4 and not by 100, or by 400.
bool isLeapYear(int year);

// Calendar parts to a value. Always 1. Fields outside their ranges are carried
// arithmetically (day 0 is the last day of the previous month, month 13 the
// January of the next year); the parts are not otherwise validated.
int16_t makeDateValue(const DateParts& parts, DateValue& out);
// Duration parts (days, hours, minutes, seconds, hundredths) to a value. Always 1.
int16_t makeDurationValue(const DateParts& parts, DateValue& out);
// A calendar value to its parts. A value that is not finite gives 0000-01-01.
void splitDateValue(DateValue value, DateParts& out);
// A duration to its parts: year and month 0, whole days, then the time.
// 0, with the parts cleared, when the days leave the 16-bit day field
// (about 89 years) or the value is not finite.
int16_t splitDurationValue(DateValue value, DateParts& out);

// 0000-01-01 00:00:00.00.
void clearDateParts(DateParts& parts);
// All seven fields 0.
void clearDurationParts(DateParts& parts);

// 1 when year is 0-2200, month 1-12, day within the month, hour 0-23, minute
// and second 0-59 and hundredths 0-100 (100 is accepted).
int16_t isValidDateParts(const DateParts& parts);
// Carries fields outside their ranges into the next larger field; 1 when the
// result is a valid date of the years 0 to 2200, else 0.
int16_t normalizeDateParts(DateParts& parts);
// Single carry steps of normalizeDateParts: the field, when outside 0-99,
// 0-59, 0-59 or 0-23, moves its whole multiples into the next larger field and
// keeps the remainder (a negative field borrows one).
void carryHundredths(DateParts& parts);
void carrySeconds(DateParts& parts);
void carryMinutes(DateParts& parts);
void carryHours(DateParts& parts);

// out = a + b field by field, no carries.
void addDateParts(const DateParts& a, const DateParts& b, DateParts& out);
// out = b - a field by field, no carries.
void subtractDateParts(const DateParts& a, const DateParts& b, DateParts& out);
// date plus delta; months are added first with the day clamped to the end of
// the new month (delta.month is then set to 0), the rest field by field and
// normalised. 1/0 as normalizeDateParts.
int16_t addToDate(const DateParts& date, DateParts& delta, DateParts& out);

// 0 = Monday ... 6 = Sunday (0000-01-01 was a Saturday).
int16_t getWeekday(DateValue value);
// Days of month 1-12 in a common (leap 0) or leap (1) year; 0 for other months.
int16_t getDaysInMonth(int16_t leap, int16_t month);
// Seconds from the start of the year to the start of month index + 1; index 12
// gives the year's length. 0 for other indexes.
int32_t getMonthStartSeconds(int16_t leap, int16_t index);
// Hundredths from the start of the year to the end of month 1-12.
double getMonthEndValue(int16_t leap, int16_t month);
// 1 when value lies between a and b, both included, whichever is smaller.
int16_t isBetween(double value, double a, double b);

// Decodes a packed file stamp: date in the low 16 bits (day 0-4, month 5-8,
// year - 1980 9-15), time in the high 16 bits (seconds / 2 16-20, minute
// 21-26, hour 27-31). Always 1.
int16_t unpackFileStamp(DateParts& out, uint32_t stamp);

// Busy-waits until at least ms milliseconds have passed; returns the time
// actually waited in milliseconds.
uint32_t waitMilliseconds(uint32_t ms);
