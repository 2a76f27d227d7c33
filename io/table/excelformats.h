// Excel number formats turned into the program's own descriptions: a
// precision for number formats, date tokens for date, time and duration
// formats, and the display format text of a date column.
#pragma once
#include <cstdint>
#include <string>

// Most date tokens a format holds.
constexpr int kMaxExcelTokens = 19;

namespace excelformat {
constexpr uint8_t other = 0;
constexpr uint8_t dateTime = 1;
constexpr uint8_t duration = 2;
constexpr uint8_t number = 3;
} // namespace excelformat

// One number format. Tokens: 'D' day, 'M' month, 'Y' year, 'h' hour, 'm'
// minute, 's' second, 'c' hundredths, 'a' the 12-hour marker, 'x' a month or
// minute not yet decided; letters[count] is 0.
struct ExcelFormat {
    std::string source;
    uint8_t kind = excelformat::other;
    char letters[kMaxExcelTokens + 1] = {};
    // Durations: the elapsed unit (3 hours, 2 minutes, 1 seconds); numbers:
    // the exponent letter ('e', 'E') or 0.
    uint8_t unit = 0;
    uint8_t counts[kMaxExcelTokens + 1] = {}; // numbers: counts[0] is the precision
    std::string display;                      // date kinds: the column's display format
    uint16_t id = 0;
    // The character the format puts between its date tokens ('-', '.'), or
    // 0 when it gives none or '/' (the national one is taken).
    char dateSeparator = 0;
};

// The separator a format's source puts after a day, month or year token
// ('/', '-' or '.', escaped or not), outside quotes and brackets; 0 for
// none.
char findFormatDateSeparator(const std::string& source);

// The number of tokens of a format.
int countTokens(const ExcelFormat& format);

// Strips colours, quoted parts, backslash escapes, '/' and ':' (AM/PM
// becomes "ap"; the date and time letters, which Excel takes in either
// case, become small) and every section after the second; false (after a
// debug line) for a string of 256 characters or more.
bool prepareExcelFormat(const std::string& source, std::string* prepared);
// Reads a prepared format into kind, tokens or precision; false (after a
// debug line) when it holds more than 19 tokens.
bool translateExcelFormat(const std::string& prepared, ExcelFormat* format);
// prepare, translate and build the display text; false as they.
bool makeExcelFormat(uint16_t id, const std::string& source, ExcelFormat* format);
// The display format text of a date, time or duration format, in the
// program's date letters, with the format's own date separator or else the
// country's (never ':', which separates times: '-' then), and the
// country's time separator.
std::string buildDateFormatText(const ExcelFormat& format);
// The country date and time patterns as the tokens of one format.
bool buildNationalDateFormat(ExcelFormat* format);

// The built-in formats (ids 1-22 and 37-48) by id; null for the others.
const char* findBuiltinExcelFormat(uint16_t id);
// Every id that has a built-in format, in increasing order, ended by 0.
extern const uint16_t kBuiltinExcelFormatIds[];

// The percent formats: the number of '%' outside quotes in the format's
// first section (the cell shows the value times 100 per '%').
int countPercentSigns(const std::string& source);
