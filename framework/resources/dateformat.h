// Date and time display patterns ("DD.MM.YYYY", "hh:mm:ss:cc"): parsing a
// pattern into tokens, printing and reading DateValues through a token list.
#pragma once
#include <cstdint>
#include <string>

#include "framework/base/date.h"

// One element of a parsed pattern. High byte 0: a literal character in the
// low byte; high byte 1-13: a field (DateTokenKind), low byte 0. A token list
// is an array ended by 0.
using DateToken = uint16_t;

enum DateTokenKind : uint16_t {
    dateTokenDay = 1,          // DD
    dateTokenWeekdayShort = 2, // DDD
    dateTokenWeekdayLong = 3,  // DDDD
    dateTokenMonth = 4,        // MM
    dateTokenMonthShort = 5,   // MMM
    dateTokenMonthLong = 6,    // MMMM
    dateTokenYear2 = 7,        // YY
    dateTokenYear = 8,         // YYYY
    dateTokenHour = 9,         // hh
    dateTokenMinute = 10,      // mm
    dateTokenSecond = 11,      // ss
    dateTokenHundredths = 12,  // cc
    dateTokenAmPm = 13,        // AM/PM: hh shows 12-hour time, this token AM or PM
};

constexpr DateToken makeDateToken(DateTokenKind kind) { return static_cast<DateToken>(kind << 8); }
constexpr DateToken makeLiteralToken(char c) { return static_cast<uint8_t>(c); }

// Parses a pattern (leading blanks skipped) into out, ended by 0. out must
// hold one element per pattern character plus one.
void parseDateFormat(DateToken* out, const char* pattern);
// The pattern text of a token list.
void formatDatePattern(std::string& out, const DateToken* tokens);

// 1 when the list holds a token of kind 4-8 (month or year).
int16_t hasMonthOrYearToken(const DateToken* tokens);
// 1 when the list holds a token of kind 1-3 or 9-13 (day or time).
int16_t hasDayOrTimeToken(const DateToken* tokens);
// 1 when the list holds a token of kind 9-13.
int16_t hasTimeToken(const DateToken* tokens);

// Prints value by the tokens. parts must have been split from value (the
// weekday is computed from value, every other field taken from parts). With
// pad, DD and MM get at least two digits and YYYY four. Names are German when
// the resource library's Ctrl key label is "Strg", else English.
void formatDateValue(const DateToken* tokens, DateValue value, const DateParts& parts, std::string& out, int16_t pad);
void formatCalendarValue(const DateToken* tokens, DateValue value, std::string& out, int16_t pad);
void formatDurationValue(const DateToken* tokens, DateValue value, std::string& out, int16_t pad);

// Reads text by the tokens into parts; fields without a token keep what the
// caller put there. 1 on success, 0 when the text does not fit the tokens.
int16_t parseDateFields(const DateToken* tokens, const char* text, DateParts& parts);
// Reads text by the tokens as a calendar value (parts start as 0000-01-01) or,
// with the duration flag, as a duration (parts start as 0). 1 on success, 0
// when the text does not fit (out is then unchanged).
int16_t parseDateText(const DateToken* tokens, const char* text, DateValue& out, int16_t duration);

// The national display pattern for a column's token list: date and time, date,
// "DD." and time (a duration), or empty.
void getColumnDatePattern(const DateToken* columnTokens, std::string& pattern);
// Prints value with the national pattern chosen for the column's list, as a
// calendar value when the list has a month or year token, else as a duration.
void formatDateByColumn(const DateToken* columnTokens, DateValue value, std::string& out);
