// Date and time display patterns: tokens, printing and reading.
#include "framework/resources/dateformat.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "framework/base/national.h"
#include "framework/resources/reslib.h"
#include "framework/base/stringid.h"
#include "resources/stringids.h"

namespace {

// Name tables in code page 850 (0x84 is a-umlaut), Monday and January first.
const char* const kWeekdayShort[2][7] = {
    {"Mo", "Di", "Mi", "Do", "Fr", "Sa", "So"},
    {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"},
};
// The first index is the language from outputLanguage (0 German, 1 English), the second the result
// of getWeekday, with Monday as 0.
const char* const kWeekdayLong[2][7] = {
    {"Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag", "Sonntag"},
    {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"},
};
// The escape \x84 ends at the 'r' because that is no hex digit; a letter from a to f after it
// would be taken into the escape.
const char* const kMonthShort[2][12] = {
    {"Jan", "Feb", "M\x84r", "Apr", "Mai", "Jun", "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"},
    {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"},
};
const char* const kMonthLong[2][12] = {
    {"Januar", "Februar", "M\x84rz", "April", "Mai", "Juni", "Juli", "August", "September", "Oktober", "November",
     "Dezember"},
    {"January", "February", "March", "April", "May", "June", "July", "August", "September", "October", "November",
     "December"},
};

std::string nationalPattern(int16_t number) {
    // Zeroed, so that the result is an empty string when nothing is written to it.
    char pattern[32] = {};
    getNationalSetting(number, pattern);
    return pattern;
}

// The language of names follows the loaded resource texts: the Ctrl key's label "Strg" means
// German (0); another label, or none, means English (1).
int outputLanguage() {
    const char* label = findResString(ids::framework::ctrlKey);
    return label && std::strcmp(label, "Strg") == 0 ? 0 : 1;
}

// The high byte holds the kind. Kind 0 is a literal, whose character is in the low byte.
int tokenKind(DateToken t) { return t >> 8; }

// Tells whether a token of the kinds first to last, both included, occurs before the 0 that ends
// the list.
int16_t hasKind(const DateToken* tokens, int first, int last) {
    for (; *tokens; ++tokens) {
        int k = tokenKind(*tokens);
        if (k >= first && k <= last) return 1;
    }
    return 0;
}

// Counts how many times c repeats at p, at most limit.
int runLength(const char* p, char c, int limit) {
    // The string's terminator ends the run as well, since the callers pass a letter as c.
    int n = 0;
    while (n < limit && p[n] == c) ++n;
    return n;
}

// Upper case for ASCII and the German umlauts of code page 850.
unsigned char foldCase(unsigned char c) {
    if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 'a' + 'A');
    switch (c) {
        case 0x84: return 0x8E; // a-umlaut
        case 0x94: return 0x99; // o-umlaut
        case 0x81: return 0x9A; // u-umlaut
        default: return c;
    }
}

// Compares over the length of `name` only, so text may go on after it; text that ends earlier does
// not match.
bool startsWith(const char* text, const char* name, bool ignoreCase) {
    for (; *name; ++name, ++text) {
        unsigned char a = static_cast<unsigned char>(*text);
        unsigned char b = static_cast<unsigned char>(*name);
        if (a == 0) return false;
        if (ignoreCase ? foldCase(a) != foldCase(b) : a != b) return false;
    }
    return true;
}

// Finds the name of the tables that matches the text at its start, each name
// compared over its own length; the longest match wins, so that "January" is
// not read as "Januar" followed by a stray "y". Returns the 0-based index in
// its table and advances text, or -1.
int matchName(const char*& text, const char* const* const* tables, int tableCount, int names, bool ignoreCase) {
    int found = -1;
    size_t foundLength = 0;
    for (int t = 0; t < tableCount; ++t) {
        for (int i = 0; i < names; ++i) {
            const char* name = tables[t][i];
            size_t length = std::strlen(name);
            // Only a longer name replaces the one found. Names that occur in two tables, such as
            // "April", have the same index in both, so the order of the tables does not matter.
            if (length > foundLength && startsWith(text, name, ignoreCase)) {
                found = i;
                foundLength = length;
            }
        }
    }
    // Without a match the length is 0 and text stays where it was.
    text += foundLength;
    return found;
}

// Reads 1 to maxDigits decimal digits; false when there is none, and when
// the value is above `limit`.
bool readDigits(const char*& text, int maxDigits, int64_t limit, int64_t& value) {
    int n = 0;
    value = 0;
    // Digits beyond maxDigits are left in the text for the next token, and the cap on their number
    // keeps `value` from overflowing.
    while (n < maxDigits && *text >= '0' && *text <= '9') {
        value = value * 10 + (*text - '0');
        ++text;
        ++n;
    }
    return n > 0 && value <= limit;
}

// Reads 1 to 5 decimal digits; false when there is none, and when the value
// does not fit the 16-bit field it goes to (it would wrap).
bool readNumber(const char*& text, int& value) {
    int64_t read = 0;
    // Five digits can reach 99999, hence the limit: "40000" is read whole and then refused, as it
    // is above 32767.
    const bool ok = readDigits(text, 5, INT16_MAX, read);
    value = static_cast<int>(read);
    return ok;
}

// Pads with zeros up to minDigits and never cuts: with 2 digits, 7 gives "07" and 1234 gives
// "1234".
void appendNumber(std::string& out, int value, int minDigits) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%0*d", minDigits, value);
    out += buf;
}

} // namespace

// Splits a pattern into tokens ended by 0. A token uses up at least one character, so `out` needs
// room for the pattern's length plus one. Leading spaces are dropped, and case matters: "MM" is
// the month, "mm" the minute.
void parseDateFormat(DateToken* out, const char* pattern) {
    const char* p = pattern;
    while (*p == ' ') ++p;
    while (*p) {
        char c = *p;
        int n;
        // The character stands for itself unless a case below recognizes a field.
        DateToken t = makeLiteralToken(c);
        switch (c) {
            case 'D':
                // A run is capped at the longest field: "DDDDD" gives the long weekday, then a
                // literal 'D'.
                n = runLength(p, 'D', 4);
                if (n >= 2)
                    t = makeDateToken(n == 4 ? dateTokenWeekdayLong : n == 3 ? dateTokenWeekdayShort : dateTokenDay);
                else
                    n = 1;
                break;
            case 'M':
                n = runLength(p, 'M', 4);
                if (n >= 2)
                    t = makeDateToken(n == 4 ? dateTokenMonthLong : n == 3 ? dateTokenMonthShort : dateTokenMonth);
                else
                    n = 1;
                break;
            case 'Y':
                n = runLength(p, 'Y', 4);
                if (n == 4)
                    t = makeDateToken(dateTokenYear);
                else if (n == 2)
                    t = makeDateToken(dateTokenYear2);
                // "YYY" is one literal 'Y' that swallows all three letters.
                break;
            case 'h':
            case 'm':
            case 's':
            case 'c':
                // A single letter stays a literal, so "h:mm" prints the letter h, a colon and the
                // minutes.
                n = runLength(p, c, 2);
                if (n == 2) {
                    static constexpr DateTokenKind kinds[] = {dateTokenHour, dateTokenMinute, dateTokenSecond,
                                                              dateTokenHundredths};
                    t = makeDateToken(kinds[c == 'h' ? 0 : c == 'm' ? 1 : c == 's' ? 2 : 3]);
                }
                break;
            case 'A':
                n = 1;
                // Any other 'A' is a literal of one character. The comparison stops at the
                // terminator, so a pattern that ends early is no problem.
                if (std::strncmp(p, "AM/PM", 5) == 0) {
                    t = makeDateToken(dateTokenAmPm);
                    n = 5;
                }
                break;
            default: n = 1; break;
        }
        *out++ = t;
        p += n;
    }
    *out = 0;
}

void formatDatePattern(std::string& out, const DateToken* tokens) {
    // Indexed by the token kind, so the order has to follow the values of DateTokenKind; a new
    // kind needs its entry here.
    static const char* const patterns[] = {"",   "DD",   "DDD", "DDDD", "MM", "MMM", "MMMM",
                                           "YY", "YYYY", "hh",  "mm",   "ss", "cc",  "AM/PM"};
    out.clear();
    for (; *tokens; ++tokens) {
        int k = tokenKind(*tokens);
        if (k == 0)
            out += static_cast<char>(*tokens & 0xFF);
        else if (k <= dateTokenAmPm)
            out += patterns[k];
    }
}

// Kinds 4 to 8 are the fields from "MM" to "YYYY", in the order of the table in formatDatePattern.
// A change of the kinds' values has to be carried into these ranges.
int16_t hasMonthOrYearToken(const DateToken* tokens) { return hasKind(tokens, 4, 8); }

// Kinds 1 to 3 are the day and the weekdays, 9 to 13 the hour up to AM/PM.
int16_t hasDayOrTimeToken(const DateToken* tokens) { return hasKind(tokens, 1, 3) || hasKind(tokens, 9, 13) ? 1 : 0; }

int16_t hasTimeToken(const DateToken* tokens) { return hasKind(tokens, 9, 13); }

namespace {

// An integer, so that days and remainder are worked out in 64-bit arithmetic.
constexpr auto kHundredthsADay = static_cast<int64_t>(kHundredthsPerDay);
constexpr int64_t kMaxDurationDays = 999999999; // nine digits

// Prints by the tokens; `days` is the day field (the whole days of a
// duration, which may exceed the 16 bits of DateParts). With an AM/PM token
// the hours are 12-hour ones (12, 1 .. 11).
void formatFields(const DateToken* tokens, DateValue value, const DateParts& parts, int64_t days, std::string& out,
                  int16_t pad) {
    int lang = outputLanguage();
    out.clear();
    // Guards the month tables: a duration has month 0 and prints no month name.
    bool monthOk = parts.month >= 1 && parts.month <= 12;
    const bool twelveHours = hasKind(tokens, dateTokenAmPm, dateTokenAmPm) != 0;
    // Hours 0 and 12 both print as 12, and 13 prints as 1.
    const int hour = twelveHours ? (parts.hour % 12 == 0 ? 12 : parts.hour % 12) : parts.hour;
    for (; *tokens; ++tokens) {
        switch (tokenKind(*tokens)) {
            case 0: out += static_cast<char>(*tokens & 0xFF); break;
            case dateTokenDay: {
                char buf[32];
                // `pad` only sets the least width: day 5 gives "05" or "5", while 1234 days are
                // printed whole either way.
                std::snprintf(buf, sizeof buf, "%0*lld", pad ? 2 : 1, static_cast<long long>(days));
                out += buf;
                break;
            }
            case dateTokenWeekdayShort: out += kWeekdayShort[lang][getWeekday(value)]; break;
            case dateTokenWeekdayLong: out += kWeekdayLong[lang][getWeekday(value)]; break;
            case dateTokenMonth: appendNumber(out, parts.month, pad ? 2 : 1); break;
            case dateTokenMonthShort:
                if (monthOk) out += kMonthShort[lang][parts.month - 1];
                break;
            case dateTokenMonthLong:
                if (monthOk) out += kMonthLong[lang][parts.month - 1];
                break;
            // The second % 100 keeps years before 1900 in range: 1899 gives -1, then 99, and 2005
            // gives 5, printed as "05".
            case dateTokenYear2: appendNumber(out, ((parts.year - 1900) % 100 + 100) % 100, 2); break;
            case dateTokenYear: appendNumber(out, parts.year, pad ? 4 : 1); break;
            case dateTokenHour: appendNumber(out, hour, 2); break;
            case dateTokenMinute: appendNumber(out, parts.minute, 2); break;
            case dateTokenSecond: appendNumber(out, parts.second, 2); break;
            case dateTokenHundredths: appendNumber(out, parts.hundredths, 2); break;
            // Taken from the 24-hour value, as `hour` no longer tells the halves of the day apart.
            case dateTokenAmPm: out += parts.hour < 12 ? "AM" : "PM"; break;
            default: break;
        }
    }
}

// Reads up to nine decimal digits of a duration's days.
bool readDays(const char*& text, int64_t& value) { return readDigits(text, 9, kMaxDurationDays, value); }

// Reads text by the tokens into parts; with `days` the day field of a
// duration goes there, whole, instead of into parts.day. An AM/PM token
// turns a 12-hour hour into a 24-hour one.
int16_t parseFields(const DateToken* tokens, const char* text, DateParts& parts, int64_t* days);

} // namespace

// The fields come from `parts`; `value` serves only to find the weekday, so both have to describe
// the same date.
void formatDateValue(const DateToken* tokens, DateValue value, const DateParts& parts, std::string& out, int16_t pad) {
    formatFields(tokens, value, parts, parts.day, out, pad);
}

void formatCalendarValue(const DateToken* tokens, DateValue value, std::string& out, int16_t pad) {
    DateParts parts;
    splitDateValue(value, parts);
    formatDateValue(tokens, value, parts, out, pad);
}

void formatDurationValue(const DateToken* tokens, DateValue value, std::string& out, int16_t pad) {
    DateParts parts;
    clearDurationParts(parts);
    int64_t days = 0;
    // The bound lies below the largest int64_t, about 9.22e18, so the cast is defined. NaN,
    // infinity and larger values skip the split and print 0 days.
    if (std::isfinite(value) && std::fabs(value) <= 9.0e18) {
        const auto v = static_cast<int64_t>(value);
        // Two and a half days give 2 here and leave half a day for the split below.
        days = v / kHundredthsADay;
        // The time of day from a duration of less than a day.
        splitDurationValue(static_cast<double>(v % kHundredthsADay), parts);
    }
    // A duration has no calendar date; its days go to formatFields separately, because parts.day
    // is too narrow for them.
    parts.year = 0;
    parts.month = 0;
    parts.day = 0;
    formatFields(tokens, value, parts, days, out, pad);
}

int16_t parseDateFields(const DateToken* tokens, const char* text, DateParts& parts) {
    return parseFields(tokens, text, parts, nullptr);
}

namespace {

// Walks tokens and text in step and returns 0 at the first mismatch, when `parts` may already be
// partly filled. Fields without a token keep their values, so the caller has to clear `parts`
// first. Text after the last token is not looked at.
int16_t parseFields(const DateToken* tokens, const char* text, DateParts& parts, int64_t* days) {
    // Long and short names of both languages are accepted for either kind of name token, whatever
    // the output language.
    static const char* const* const monthTables[] = {kMonthLong[0], kMonthLong[1], kMonthShort[0], kMonthShort[1]};
    static const char* const* const weekdayTables[] = {kWeekdayLong[0], kWeekdayLong[1], kWeekdayShort[0],
                                                       kWeekdayShort[1]};
    const char* p = text;
    int afternoon = -1; // no AM/PM token
    while (*p == ' ') ++p;
    for (; *tokens; ++tokens) {
        int kind = tokenKind(*tokens);
        int n = 0;
        switch (kind) {
            case 0:
                // Apart from the leading spaces skipped above, a space has to match like any other
                // literal.
                if (*p != static_cast<char>(*tokens & 0xFF) || *p == 0) return 0;
                ++p;
                break;
            case dateTokenWeekdayShort:
            case dateTokenWeekdayLong:
                // The weekday only has to be a known name in its exact case; it is not stored or
                // compared with the date.
                if (matchName(p, weekdayTables, 4, 7, false) < 0) return 0;
                break;
            case dateTokenMonthShort:
            case dateTokenMonthLong:
                n = matchName(p, monthTables, 4, 12, true);
                if (n < 0) return 0;
                parts.month = static_cast<int16_t>(n + 1);
                break;
            case dateTokenAmPm:
                if (startsWith(p, "AM", true))
                    afternoon = 0;
                else if (startsWith(p, "PM", true))
                    afternoon = 1;
                else
                    return 0;
                p += 2;
                break;
            case dateTokenYear2:
                // Up to five digits are read, so a full year such as "2024" is refused here
                // instead of leaving "24" behind.
                if (!readNumber(p, n) || n >= 100) return 0;
                // The century turns at 30: 29 is read as 2029, 30 as 1930.
                parts.year = static_cast<int16_t>(n < 30 ? 2000 + n : 1900 + n);
                break;
            default:
                // Only a duration passes `days`; a calendar day goes through readNumber into
                // parts.day.
                if (kind == dateTokenDay && days) {
                    if (!readDays(p, *days)) return 0;
                    break;
                }
                if (!readNumber(p, n)) return 0;
                switch (kind) {
                    case dateTokenDay: parts.day = static_cast<int16_t>(n); break;
                    case dateTokenMonth: parts.month = static_cast<int16_t>(n); break;
                    case dateTokenYear: parts.year = static_cast<int16_t>(n); break;
                    case dateTokenHour: parts.hour = static_cast<int16_t>(n); break;
                    case dateTokenMinute: parts.minute = static_cast<int16_t>(n); break;
                    case dateTokenSecond: parts.second = static_cast<int16_t>(n); break;
                    case dateTokenHundredths: parts.hundredths = static_cast<int16_t>(n); break;
                    default: return 0;
                }
                break;
        }
    }
    // Done after the loop, because the AM/PM token may stand before the hour.
    if (afternoon >= 0) {
        if (parts.hour < 1 || parts.hour > 12) return 0;
        // 12 AM becomes 0, 12 PM stays 12 and 3 PM becomes 15.
        parts.hour = static_cast<int16_t>(parts.hour % 12 + (afternoon ? 12 : 0));
    }
    return 1;
}

} // namespace

// Reads a calendar date or, with `duration`, a length of time. On 0 `out` is left untouched.
int16_t parseDateText(const DateToken* tokens, const char* text, DateValue& out, int16_t duration) {
    DateParts parts;
    if (duration)
        clearDurationParts(parts);
    else
        clearDateParts(parts);
    int64_t days = 0;
    if (!parseFields(tokens, text, parts, duration ? &days : nullptr)) return 0;
    if (duration) {
        parts.day = 0;
        makeDurationValue(parts, out);
        // The whole days are added here, multiplied as 64-bit integers, since up to nine digits do
        // not fit parts.day.
        out += static_cast<double>(days * kHundredthsADay);
    } else {
        makeDateValue(parts, out);
    }
    return 1;
}

// Looks only at which fields the column has, not at their layout, which comes from the national
// settings. Without a month or year, any day or time field makes it a duration: "hh:mm" gives
// "DD." and the national time pattern. A column of literals alone gives an empty pattern.
void getColumnDatePattern(const DateToken* columnTokens, std::string& pattern) {
    bool dated = hasMonthOrYearToken(columnTokens);
    bool timed = hasTimeToken(columnTokens);
    if (dated && timed)
        pattern = nationalPattern(national::datePattern) + " " + nationalPattern(national::timePattern);
    else if (dated)
        pattern = nationalPattern(national::datePattern);
    else if (hasDayOrTimeToken(columnTokens))
        pattern = "DD." + nationalPattern(national::timePattern);
    else
        pattern.clear();
}

void formatDateByColumn(const DateToken* columnTokens, DateValue value, std::string& out) {
    std::string pattern;
    getColumnDatePattern(columnTokens, pattern);
    // One token for each character at most, plus the 0 at the end.
    std::vector<DateToken> tokens(pattern.size() + 1);
    parseDateFormat(tokens.data(), pattern.c_str());
    // The same test as in getColumnDatePattern, so that a pattern with a date gets a calendar
    // value and a "DD." pattern a duration.
    if (hasMonthOrYearToken(columnTokens))
        formatCalendarValue(tokens.data(), value, out, 0);
    else
        formatDurationValue(tokens.data(), value, out, 0);
}
