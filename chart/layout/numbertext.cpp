// Number formats of chart texts and the markup text operations of numbers.
//
// Styling works on fixed buffers and never allocates: a printed number is
// split into sign, integer digits, fraction and exponent part, each at most
// kNumberMarkupSize long, and put together again.
#include "chart/layout/numbertext.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "framework/base/alert.h"
#include "framework/base/memory.h"
#include "framework/base/numfunc.h"

namespace {

// Texts longer than this (with their decimals) are left as printed.
constexpr size_t kStyleLimit = 250;
// The two texts of a superscript or subscript together.
constexpr size_t kScriptLimit = 505;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A run of characters in a fixed buffer; what would not fit is refused.
struct TextPiece {
    char data[kNumberMarkupSize * 2];
    size_t length = 0;
    bool overflow = false;

    void add(char c) {
        if (length + 1 < sizeof data)
            data[length++] = c;
        else
            overflow = true;
    }
    void add(const char* text, size_t n) {
        for (size_t i = 0; i < n; ++i) add(text[i]);
    }
    void add(const TextPiece& other) { add(other.data, other.length); }
    // A separator character of the markup: a slash is written "//".
    void addMarkupChar(char c) {
        if (c == '/') add('/');
        add(c);
    }
};

bool allZeros(const TextPiece& digits) {
    for (size_t i = 0; i < digits.length; ++i)
        if (digits.data[i] != '0') return false;
    return true;
}

// Adds one unit at the last digit; returns true when the carry ran out of
// the first digit (all nines became zeros).
bool carryUp(TextPiece& digits) {
    for (size_t i = digits.length; i-- > 0;) {
        if (digits.data[i] != '9') {
            ++digits.data[i];
            return false;
        }
        digits.data[i] = '0';
    }
    return true;
}

// Keeps `keep` digits of the fraction, rounding half up on the first dropped
// digit. The carry runs through the kept digits into the integer digits.
void roundFraction(TextPiece& integer, TextPiece& fraction, size_t keep) {
    if (fraction.length <= keep) return;
    const bool up = fraction.data[keep] >= '5';
    fraction.length = keep;
    if (!up || !carryUp(fraction)) return;
    if (carryUp(integer)) {
        // 999 -> 1000 (an empty integer part becomes "1")
        TextPiece grown;
        grown.add('1');
        grown.add(integer);
        integer = grown;
    }
}

int16_t clampDecimals(int16_t decimals) { return std::min(decimals, kMaxNumberDecimals); }

double powerOfTen(int n) { return std::pow(10.0, n); }

// The fixed form: the value rounded to `decimals` places, printed with one
// decimal more. A value whose rounding overflows is printed as it is.
void printFixed(char* out, double value, int16_t decimals) {
    const int16_t d = clampDecimals(decimals);
    double rounded = roundToDecimals(value, d);
    if (!std::isfinite(rounded) && std::isfinite(value)) rounded = value;
    std::snprintf(out, kNumberMarkupSize, "%.*f", d + 1, rounded);
}

const char* scriptText(const char* base, const char* script, const char* tag, const char* name) {
    thread_local char result[kNumberMarkupSize];
    if (!base) base = "";
    if (!script) script = "";
    const size_t a = std::strlen(base);
    const size_t b = std::strlen(script);
    if (a + b > kScriptLimit) {
        debugMessage("Strings too long in %s()", name);
        std::strcpy(result, "too long?");
        return result;
    }
    // The base may be this very buffer.
    char joined[kNumberMarkupSize];
    std::memcpy(joined, base, a);
    std::memcpy(joined + a, tag, 3);
    std::memcpy(joined + a + 3, script, b);
    std::memcpy(joined + a + 3 + b, "/sn", 4);
    std::memcpy(result, joined, a + b + 7);
    return result;
}

// A new block of `text` with every slash doubled; null when memory runs out.
char* doubledSlashes(const char* text) {
    const size_t length = std::strlen(text);
    size_t slashes = 0;
    for (size_t i = 0; i < length; ++i) slashes += text[i] == '/';
    const size_t size = length + slashes + 1;
    if (size > static_cast<size_t>(INT32_MAX)) return nullptr;
    char* out = static_cast<char*>(allocMem(static_cast<int32_t>(size)));
    if (!out) return nullptr;
    char* q = out;
    for (size_t i = 0; i < length; ++i) {
        if (text[i] == '/') *q++ = '/';
        *q++ = text[i];
    }
    *q = '\0';
    return out;
}

// A value as it goes into a formula: always signed.
std::string signedNumber(double value) {
    char number[64];
    std::snprintf(number, sizeof number, value < 0 ? "%-.14G" : "+%-.14G", value);
    return number;
}

// Appends a parameter's value, folding a sign directly before it into the
// value; otherwise the value goes in parentheses unless it starts the text.
void appendParameterValue(std::string& out, double value, bool first) {
    bool folded = false;
    if (!out.empty() && (out.back() == '+' || out.back() == '-')) {
        if (out.back() == '-') value = -value;
        out.pop_back();
        folded = true;
    }
    const std::string number = signedNumber(value);
    if (folded || first)
        out += number;
    else
        out += "(" + number + ")";
}

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// The end of the number that starts at text[i], read as the formula
// tokenizer reads it: digits, a decimal point or comma and digits, an
// exponent letter with its sign and digits.
size_t numberEnd(const std::string& text, size_t i) {
    while (i < text.size() && isAsciiDigit(text[i])) ++i;
    if (i < text.size() && (text[i] == '.' || text[i] == ',')) {
        ++i;
        while (i < text.size() && isAsciiDigit(text[i])) ++i;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        while (i < text.size() && isAsciiDigit(text[i])) ++i;
    }
    return i;
}

// Puts the values in for the parameters a, b, ... (count of them) of a
// lower-case model formula. Tokens are taken as the formula tokenizer takes
// them: a run of letters is one name (a function or constant: "cos", "exp",
// "pi"), and only a letter standing alone is a parameter; a number keeps its
// exponent letter ("2e3"), a quoted text stays as it is.
std::string substituteParameters(const std::string& text, int16_t count, const double* values) {
    std::string out;
    out.reserve(text.size() + 24);
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (isAsciiDigit(c) || c == '.') {
            const size_t end = numberEnd(text, i);
            out.append(text, i, end - i);
            i = end;
        } else if (c == '"') {
            const size_t close = text.find('"', i + 1);
            const size_t end = close == std::string::npos ? text.size() : close + 1;
            out.append(text, i, end - i);
            i = end;
        } else if (isAsciiLetter(c)) {
            size_t end = i + 1;
            while (end < text.size() && isAsciiLetter(text[end])) ++end;
            const int k = c - 'a' + 1;
            if (end == i + 1 && k >= 1 && k <= count)
                appendParameterValue(out, values[k], i == 0);
            else
                out.append(text, i, end - i);
            i = end;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

} // namespace

ShortNumberFormat readResultNumberFormat(const ChartValueBox& box) {
    ShortNumberFormat f{};
    f.decimals = box.decimals;
    f.exponentLimit = box.digits;
    f.forceExponent = box.exponentForm;
    f.exponentMarkup = box.exponent;
    f.decimalChar[0] = box.decimalSeparator;
    f.decimalChar[1] = box.spare1;
    f.stripZeros = box.value;
    f.groupChar[0] = box.thousandsSeparator;
    f.groupChar[1] = box.spare2;
    f.signMode = static_cast<uint16_t>(box.kept);
    return f;
}

void writeResultNumberFormat(ChartValueBox& box, const ShortNumberFormat& f) {
    box.decimals = f.decimals;
    box.digits = f.exponentLimit;
    box.exponentForm = f.forceExponent;
    box.exponent = f.exponentMarkup;
    box.decimalSeparator = f.decimalChar[0];
    box.spare1 = f.decimalChar[1];
    box.value = f.stripZeros;
    box.thousandsSeparator = f.groupChar[0];
    box.spare2 = f.groupChar[1];
    box.kept = static_cast<int16_t>(f.signMode);
}

void styleNumberText(char* text, int16_t decimals, char decimalChar, int16_t grouping, char groupChar,
                     int16_t stripZeros, int16_t markup, uint16_t signMode) {
    if (!text) return;
    const size_t length = std::strlen(text);
    if (static_cast<long>(decimals) + static_cast<long>(length) > static_cast<long>(kStyleLimit)) return;
    // A record without a decimal character would cut the text at it.
    if (decimalChar == '\0') decimalChar = '.';
    const char* end = text + length;

    // sign | integer digits | separator | fraction | exponent part
    const char* separator = std::strchr(text, '.');
    if (!separator) separator = std::strchr(text, ',');
    const char* head = separator ? separator : end;
    const char* p = text;
    while (p < head && *p == ' ') ++p;
    TextPiece sign, integer, fraction, exponentPart;
    while (p < head && !isDigit(*p)) sign.add(*p++);
    while (p < head && isDigit(*p)) integer.add(*p++);
    const char* tail = separator ? separator + 1 : std::strchr(text, 'E');
    if (!tail) tail = end;
    while (tail < end && isDigit(*tail)) fraction.add(*tail++);
    exponentPart.add(tail, static_cast<size_t>(end - tail));
    if (integer.length == 0 && fraction.length == 0) return; // no number: inf, nan

    const size_t keep = decimals > 0 ? static_cast<size_t>(decimals) : 0;
    if (!stripZeros)
        while (fraction.length < keep) fraction.add('0');
    roundFraction(integer, fraction, keep);
    if (stripZeros)
        while (fraction.length > 0 && fraction.data[fraction.length - 1] == '0') --fraction.length;

    const bool integerZero = integer.length == 1 && integer.data[0] == '0';
    const bool negative = std::memchr(sign.data, '-', sign.length) != nullptr;
    if (negative && integerZero && allZeros(fraction)) {
        // A negative zero: the '-' goes.
        TextPiece kept;
        for (size_t i = 0; i < sign.length; ++i)
            if (sign.data[i] != '-') kept.add(sign.data[i]);
        sign = kept;
    }
    if (signMode & 0x1) {
        const bool minus = std::memchr(sign.data, '-', sign.length) != nullptr;
        if (!minus) {
            sign.length = 0;
            sign.add(integerZero && allZeros(fraction) ? kPlusMinusSign : '+');
        }
    } else if (signMode & 0x2) {
        sign.length = 0;
    }

    TextPiece out;
    out.add(sign);
    const bool groups = grouping && groupChar != '\0' && integer.length >= 4;
    for (size_t i = 0; i < integer.length; ++i) {
        if (groups && i > 0 && (integer.length - i) % 3 == 0) out.addMarkupChar(groupChar);
        out.add(integer.data[i]);
    }
    if (decimals > 0 && fraction.length > 0) out.addMarkupChar(decimalChar);
    out.add(fraction);
    const char* e = static_cast<const char*>(std::memchr(exponentPart.data, 'E', exponentPart.length));
    if (markup && !grouping && e) {
        exponentPart.add('\0');
        const double n = std::strtod(e + 1, nullptr);
        const long exponent = std::isfinite(n) ? static_cast<long>(std::clamp(n, -1e9, 1e9)) : 0;
        char power[32];
        const int k = std::snprintf(power, sizeof power, "%c10/su%ld/sn", kMultiplicationDot, exponent);
        out.add(power, static_cast<size_t>(k));
    } else {
        out.add(exponentPart);
    }
    if (out.overflow || out.length >= static_cast<size_t>(kNumberMarkupSize)) return;
    std::memcpy(text, out.data, out.length);
    text[out.length] = '\0';
}

void formatExponentText(char* out, int16_t decimals, int16_t n, double value, int16_t fixedExponent) {
    if (!out) return;
    if (fixedExponent)
        std::snprintf(out, kNumberMarkupSize, "%.12fE%i", value / powerOfTen(n), static_cast<int>(n));
    else
        std::snprintf(out, kNumberMarkupSize, "%.*E", static_cast<int>(clampDecimals(decimals)), value);
}

void formatResultNumber(char* out, double value, const ShortNumberFormat& format, int16_t markup) {
    if (!out) return;
    const double magnitude = std::fabs(value);
    const bool exponentForm = format.forceExponent || magnitude >= powerOfTen(format.exponentLimit + 1) ||
                              magnitude <= powerOfTen(-format.exponentLimit);
    if (exponentForm)
        formatExponentText(out, format.decimals, 0, value, 0);
    else
        printFixed(out, value, format.decimals);
    styleNumberText(out, clampDecimals(format.decimals), format.decimalChar[0], exponentForm ? 0 : 1,
                    format.groupChar[0], format.stripZeros, markup, format.signMode);
}

void formatNumberMarkup(char* out, double value, const NumberLabelFormat& format, int16_t markup) {
    if (!out) return;
    const bool exponentForm = format.exponentForm || value >= powerOfTen(format.digits + 1);
    if (exponentForm)
        formatExponentText(out, format.decimals, format.exponent, value, markup);
    else
        printFixed(out, value, format.decimals);
    styleNumberText(out, clampDecimals(format.decimals), format.decimalSeparator, exponentForm ? 0 : 1,
                    format.thousandsSeparator, format.value, markup, static_cast<uint16_t>(format.kept));
}

const char* toSuperscript(const char* base, const char* exponent) {
    return scriptText(base, exponent, "/su", "toSuperscript");
}

const char* toSubrscript(const char* base, const char* index) { return scriptText(base, index, "/sd", "toSubrscript"); }

int16_t escapeMarkupSlashes(char** out, const char* text) {
    *out = doubledSlashes(text ? text : "");
    return *out ? 1 : 0;
}

int16_t escapeSlashesInPlace(char** owned) {
    if (!owned || !*owned || !std::strchr(*owned, '/')) return 1;
    char* fresh = doubledSlashes(*owned);
    if (!fresh) return 0;
    freeMem(*owned);
    *owned = fresh;
    return 1;
}

int16_t substituteFitParameters(char** out, const char* formula, int16_t count, const double* values) {
    *out = nullptr;
    if (count > 11) count = 11;
    if (count > 0 && !values) return 0;
    try {
        std::string text = formula ? formula : "";
        const size_t comment = text.find('#');
        if (comment != std::string::npos) text.resize(comment);
        for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        text = substituteParameters(text, count, values);
        if (text.size() + 1 > static_cast<size_t>(INT32_MAX)) return 0;
        char* block = static_cast<char*>(allocMem(static_cast<int32_t>(text.size() + 1)));
        if (!block) return 0;
        std::memcpy(block, text.c_str(), text.size() + 1);
        *out = block;
        return 1;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}
