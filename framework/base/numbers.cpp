// Scanning and formatting number texts.
#include "framework/base/numbers.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

namespace {

// Converts between text and numbers. scanNumber walks a C string once, collects a cleaned copy in
// the form std::from_chars reads, and leaves the conversion to valueOf; the wrappers after it just
// choose the strict flag and the value pointer. In the other direction formatNumberAuto picks
// precision and form, formatDouble prints with snprintf, and formatNumberText edits the printed
// text in place. No state is kept between calls.
bool isBlank(char c) { return c == ' ' || c == '\t'; }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

const char* skipBlanks(const char* p) {
    while (isBlank(*p)) ++p;
    return p;
}

// The value of a number in the plain form "[-]digits[.digits][e[-]digits]",
// correctly rounded; out-of-range exponents give infinity or zero.
double valueOf(const std::string& plain, bool negativeExponent) {
    double v = 0;
    auto [end, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), v);
    (void)end;
    // from_chars leaves v unchanged in this case, so the sign of the exponent picks the limit:
    // "1e400" gives infinity, "-1e-400" gives -0.0.
    if (ec == std::errc::result_out_of_range) {
        bool negative = plain[0] == '-';
        v = negativeExponent ? 0.0 : std::numeric_limits<double>::infinity();
        if (negative) v = -v;
    }
    return v;
}

} // namespace

// Example: "- 1,5 e 3" is collected as "-1.5e3" and gives -1500.
int16_t scanNumber(const char* text, int16_t strict, double* value) {
    if (value) *value = 0.0;
    if (!text) return 0;
    const char* p = skipBlanks(text);
    std::string plain;
    if (*p == '+' || *p == '-') {
        // Only a minus is copied, because from_chars does not accept a leading plus.
        if (*p == '-') plain += '-';
        p = skipBlanks(p + 1);
    }
    bool digits = false;
    while (isDigit(*p)) {
        // With no value to compute and no tail to check, the first digit settles the answer.
        if (!strict && !value) return 1;
        plain += *p++;
        digits = true;
    }
    if (*p == '.' || *p == ',') {
        ++p;
        if (!digits) plain += '0';
        plain += '.';
        while (isDigit(*p)) {
            plain += *p++;
            digits = true;
        }
    }
    if (!digits) return 0;
    const char* afterNumber = p;
    p = skipBlanks(p);
    bool negativeExponent = false;
    if (*p == 'e' || *p == 'E') {
        p = skipBlanks(p + 1);
        if (*p == '+' || *p == '-') {
            negativeExponent = *p == '-';
            p = skipBlanks(p + 1);
        }
        if (!isDigit(*p)) return 0;
        // The loop stops adding digits once 999 is reached, so the int cannot overflow; 9989 is
        // the largest result.
        int exponent = 0;
        while (isDigit(*p) && exponent < 999) exponent = exponent * 10 + (*p++ - '0');
        plain += negativeExponent ? "e-" : "e";
        plain += std::to_string(exponent);
    } else {
        p = afterNumber;
    }
    if (strict && *skipBlanks(p)) return 0;
    if (value) *value = valueOf(plain, negativeExponent);
    return 1;
}

int16_t startsWithNumber(const char* text) { return scanNumber(text, 0, nullptr); }

int16_t isNumberText(const char* text) { return scanNumber(text, 1, nullptr); }

int16_t parseNumber(const char* text, double* value) { return scanNumber(text, 0, value); }

double numberFromText(const char* text) {
    double v = 0.0;
    parseNumber(text, &v);
    return v;
}

int16_t isDigitChar(char c) { return isDigit(c); }

namespace {

// Rounds the digit string (separator included) up by one unit of its last
// digit; a carry out of the first digit puts a '1' in front of it.
void roundUp(std::string& number) {
    // Works from the last digit to the first: a 9 turns to 0 and passes the carry on, another
    // digit absorbs it and ends the loop. "199" becomes "200", "99" becomes "100".
    for (size_t k = number.size(); k-- > 0;) {
        char& c = number[k];
        if (!isDigit(c)) continue;
        if (c != '9') {
            ++c;
            return;
        }
        c = '0';
    }
    number.insert(number.begin(), '1');
}

void stripZeros(std::string& fraction) {
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
}

} // namespace

void formatNumberText(char* text, int16_t precision, int16_t round, int16_t pad, int16_t comma, int16_t strip) {
    size_t length = std::strlen(text);
    if (precision < 0 || precision + length > 250) return;
    char separator = comma ? ',' : '.';
    for (char* p = text; *p; ++p)
        if (*p == '.' || *p == ',') *p = separator;

    // prefix (blanks and sign) | integer digits | separator | fraction digits | rest
    const char* p = skipBlanks(text);
    if (*p == '+' || *p == '-') p = skipBlanks(p + 1);
    std::string prefix(static_cast<const char*>(text), p);
    const char* start = p;
    while (isDigit(*p)) ++p;
    std::string integer(start, p);
    bool hasSeparator = *p == separator;
    std::string fraction;
    if (hasSeparator) {
        start = ++p;
        while (isDigit(*p)) ++p;
        fraction.assign(start, p);
    }
    std::string rest(p);
    if (integer.empty() && fraction.empty()) return; // no number (inf, nan)

    // With no separator there is nothing to cut or strip. Padding creates the decimals, so "5"
    // with precision 2 becomes "5.00".
    if (!hasSeparator) {
        if (!pad || precision < 1) return;
        fraction.assign(static_cast<size_t>(precision), '0');
    } else if (fraction.size() < static_cast<size_t>(precision)) {
        // Padding takes precedence over stripping when both flags are set.
        if (pad)
            fraction.resize(static_cast<size_t>(precision), '0');
        else if (strip)
            stripZeros(fraction);
        else
            return;
    } else {
        // Must be decided before the resize, which drops the digit tested here.
        bool up = round && fraction.size() > static_cast<size_t>(precision) &&
                  fraction[static_cast<size_t>(precision)] >= '5';
        fraction.resize(static_cast<size_t>(precision));
        if (up) {
            // Integer and fraction are joined so that the carry can cross the separator. "9.996"
            // with precision 2 gives "999", rounded up to "1000" and split into "10" and "00".
            std::string digits = integer + fraction;
            roundUp(digits);
            integer = digits.substr(0, digits.size() - fraction.size());
            fraction = digits.substr(integer.size());
        }
        if (strip) stripZeros(fraction);
    }
    std::string result = prefix + integer;
    if (!fraction.empty()) result += separator + fraction;
    result += rest;
    std::memcpy(text, result.c_str(), result.size() + 1);
}

void formatDouble(char* out, double value, int16_t precision, int16_t comma, int16_t exponent) {
    if (precision < 0) precision = 0;
    // At 120 decimals the exponent form has at most 128 characters, and 128 + 120 stays within the
    // 250 that formatNumberText accepts.
    if (precision > 120) precision = 120;
    // Holds the longest fixed form: sign, 309 integer digits, point and 120 decimals make 431
    // characters.
    char buf[512];
    int n = std::snprintf(buf, sizeof buf, exponent ? "%.*E" : "%.*f", precision, value);
    // A fixed form too long for the number text (huge values) is written in
    // exponent form instead of overrunning the caller's buffer.
    if (n < 0 || n + precision > 250) std::snprintf(buf, sizeof buf, "%.*E", precision, value);
    std::memcpy(out, buf, std::strlen(buf) + 1);
    // snprintf has already rounded to this precision, so the call just sets the separator and
    // strips zeros: "2.50" becomes "2.5".
    formatNumberText(out, precision, 1, 0, comma, 1);
}

void formatNumberAuto(char* out, double value, int16_t comma, int16_t exponent) {
    double magnitude = std::fabs(value);
    // The test for 0 keeps log10 away from its pole. 1000000 has the logarithm 6 and stays fixed;
    // 1234567 (about 6.09) and 0.0000005 (about -6.3) switch to exponent form.
    if (value != 0 && std::fabs(std::log10(magnitude)) > 6) exponent = 1;
    formatDouble(out, value, magnitude < 1 ? 11 : 4, comma, exponent);
}

double factorial(int16_t n) {
    double f = 1;
    for (int16_t k = 2; k <= n; ++k) f *= k;
    return f;
}
