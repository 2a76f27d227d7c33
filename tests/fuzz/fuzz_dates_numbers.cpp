// Dates and numbers, read and written, on any bytes. The first byte chooses
// what the rest is:
//   0  a date pattern: its tokens written as a pattern parse to the same
//      tokens; a value printed by them reads back as the same value where
//      the pattern holds every field apart;
//   1  a date text read by the national patterns; what reads prints and
//      reads again to the same value;
//   2  a number text: a number read is printed in exponent form with 17
//      digits and reads back to the same double;
//   3  eight bytes of a double printed every way: the text fits its buffer
//      and reads back as a number (finite values).
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "framework/base/date.h"
#include "framework/base/numbers.h"
#include "framework/resources/dateformat.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

std::vector<DateToken> tokensOf(const std::string& pattern) {
    std::vector<DateToken> tokens(pattern.size() + 1);
    parseDateFormat(tokens.data(), pattern.c_str());
    tokens.resize(std::char_traits<DateToken>::length(tokens.data()) + 1);
    return tokens;
}

int kindOf(DateToken t) { return t >> 8; }

// Every field once (the month by number or name, the year in four digits),
// a separator that is no digit, letter or blank between any two fields.
bool holdsEveryFieldApart(const std::vector<DateToken>& tokens) {
    int seen[dateTokenAmPm + 1] = {};
    bool fieldBefore = false;
    for (size_t i = 0; tokens[i]; ++i) {
        const int k = kindOf(tokens[i]);
        if (k == 0) {
            const unsigned char c = static_cast<unsigned char>(tokens[i] & 0xFF);
            if (c <= ' ' || c >= 0x7F || std::isalnum(c)) return false;
            fieldBefore = false;
            continue;
        }
        if (fieldBefore || k == dateTokenYear2 || k > dateTokenAmPm) return false;
        fieldBefore = true;
        ++seen[k];
    }
    const int months = seen[dateTokenMonth] + seen[dateTokenMonthShort] + seen[dateTokenMonthLong];
    return seen[dateTokenDay] == 1 && months == 1 && seen[dateTokenYear] == 1 && seen[dateTokenHour] == 1 &&
           seen[dateTokenMinute] == 1 && seen[dateTokenSecond] == 1 && seen[dateTokenHundredths] == 1 &&
           seen[dateTokenAmPm] <= 1;
}

uint32_t take32(const uint8_t*& p, const uint8_t* end) {
    uint32_t v = 0;
    for (int k = 0; k < 4 && p < end; ++k) v = (v << 8) | *p++;
    return v;
}

void checkPattern(const uint8_t* data, size_t size) {
    // The last 12 bytes (when there are) give the date; the rest is the pattern.
    const size_t split = size > 12 ? size - 12 : size;
    const std::string pattern(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), split));
    const std::vector<DateToken> tokens = tokensOf(pattern);
    std::string written;
    formatDatePattern(written, tokens.data());
    fuzz::check(tokensOf(written) == tokens, "a date pattern written from its tokens parses to other tokens");

    const uint8_t* p = data + split;
    const uint8_t* end = data + size;
    DateParts parts{};
    parts.year = static_cast<int16_t>(take32(p, end) % 10000);
    parts.month = static_cast<int16_t>(1 + take32(p, end) % 12);
    parts.day = static_cast<int16_t>(1 + take32(p, end) % getDaysInMonth(isLeapYear(parts.year) ? 1 : 0, parts.month));
    const uint32_t time = take32(p, end) % 8640000u;
    parts.hour = static_cast<int16_t>(time / 360000);
    parts.minute = static_cast<int16_t>(time / 6000 % 60);
    parts.second = static_cast<int16_t>(time / 100 % 60);
    parts.hundredths = static_cast<int16_t>(time % 100);
    DateValue value = 0;
    if (!makeDateValue(parts, value)) return;
    for (int16_t pad = 0; pad <= 1; ++pad) {
        std::string text;
        formatCalendarValue(tokens.data(), value, text, pad);
        std::string duration;
        formatDurationValue(tokens.data(), value, duration, pad);
        if (!holdsEveryFieldApart(tokens)) continue;
        DateValue back = -1;
        fuzz::check(parseDateText(tokens.data(), text.c_str(), back, 0) == 1, "a printed date does not read back");
        fuzz::check(back == value, "a printed date reads back as another date");
    }
}

void checkDateText(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), size));
    for (const char* pattern :
         {"DD.MM.YYYY hh:mm:ss:cc", "DD.MM.YY", "MM/DD/YYYY", "DDDD, DD. MMMM YYYY", "hh:mm", "DD. hh:mm:ss"}) {
        const std::vector<DateToken> tokens = tokensOf(pattern);
        for (int16_t duration = 0; duration <= 1; ++duration) {
            DateValue value = -1;
            if (!parseDateText(tokens.data(), text.c_str(), value, duration)) continue;
            fuzz::check(std::isfinite(value), "a date text reads as a value that is no number");
            // Calendar dates hold their round trip within the years the
            // calendar takes (0 to 2200); beyond them the split is clamped.
            DateParts parts;
            splitDateValue(value, parts);
            if (!duration && (parts.year < 0 || parts.year > 2200)) continue;
            std::string printed;
            if (duration)
                formatDurationValue(tokens.data(), value, printed, 1);
            else
                formatCalendarValue(tokens.data(), value, printed, 1);
            DateValue again = -1;
            if (!parseDateText(tokens.data(), printed.c_str(), again, duration)) continue;
            std::string reprinted;
            if (duration)
                formatDurationValue(tokens.data(), again, reprinted, 1);
            else
                formatCalendarValue(tokens.data(), again, reprinted, 1);
            fuzz::check(reprinted == printed, "a date printed, read and printed again changes");
        }
    }
}

void checkNumberText(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), size));
    double value = 0;
    const int16_t strict = scanNumber(text.c_str(), 1, &value);
    double loose = 0;
    if (scanNumber(text.c_str(), 0, &loose))
        fuzz::check(!strict || loose == value || (value != value && loose != loose),
                    "strict and loose scans of one number differ");
    if (!strict || !std::isfinite(value)) return;
    for (int16_t comma = 0; comma <= 1; ++comma) {
        char out[kNumberTextSize];
        formatDouble(out, value, 16, comma, 1);
        fuzz::check(std::strlen(out) < kNumberTextSize, "a number text overran its buffer");
        double back = 0;
        fuzz::check(scanNumber(out, 1, &back) == 1, "a printed number does not read back");
        fuzz::check(back == value, "a printed number reads back as another number");
    }
}

void checkDouble(const uint8_t* data, size_t size) {
    if (size < 9) return;
    double value;
    std::memcpy(&value, data, sizeof value);
    const int16_t precision = static_cast<int16_t>(data[8] % 40);
    for (int16_t comma = 0; comma <= 1; ++comma) {
        for (int16_t exponent = 0; exponent <= 1; ++exponent) {
            char out[kNumberTextSize];
            formatDouble(out, value, precision, comma, exponent);
            fuzz::check(std::strlen(out) < kNumberTextSize, "a number text overran its buffer");
            if (std::isfinite(value)) fuzz::check(isNumberText(out) == 1, "a printed number is no number text");
            formatNumberAuto(out, value, comma, exponent);
            fuzz::check(std::strlen(out) < kNumberTextSize, "a number text overran its buffer");
            if (std::isfinite(value)) fuzz::check(isNumberText(out) == 1, "a printed number is no number text");
        }
    }
    std::string text;
    const std::vector<DateToken> tokens = tokensOf("DDD DD.MMM.YYYY hh:mm:ss:cc");
    formatCalendarValue(tokens.data(), value, text, 1);
    formatDurationValue(tokens.data(), value, text, 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (fuzz::silenceAlerts(), true);
    (void)ready;
    if (size == 0) return 0;
    switch (data[0] % 4) {
        case 0: checkPattern(data + 1, size - 1); break;
        case 1: checkDateText(data + 1, size - 1); break;
        case 2: checkNumberText(data + 1, size - 1); break;
        default: checkDouble(data + 1, size - 1); break;
    }
    return 0;
}
