// Recognising a number's own shortest text, mostly without converting back.
#include "table/roundtriptext.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace {

constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

bool isRoundTripTextDigit(char c) { return c >= '0' && c <= '9'; }

// The general answer: read the number, write it again and compare. Kept
// out of line: the common shape never needs it, and its buffers would make
// every call dearer.
[[gnu::noinline]] bool readByConversion(const char* bytes, int32_t length, double* value) {
    double v = 0.0;
    const auto [end, error] = std::from_chars(bytes, bytes + length, v);
    if (error != std::errc() || end != bytes + length || !std::isfinite(v)) return false;
    char again[kMaxRoundTripText + 1];
    if (writeRoundTripNumber(v, again) != length || std::memcmp(again, bytes, static_cast<size_t>(length)) != 0)
        return false;
    *value = v;
    return true;
}

} // namespace

int32_t writeRoundTripNumber(double value, char* out) {
    const auto [end, error] = std::to_chars(out, out + kMaxRoundTripText, value);
    const int32_t length = error == std::errc() ? static_cast<int32_t>(end - out) : 0;
    out[length] = '\0';
    return length;
}

namespace {

// The sum of the advances of the characters.
int32_t sumAdvances(const char* bytes, int32_t length, const int32_t* advances) {
    int32_t width = 0;
    for (int32_t i = 0; i < length; ++i) width += advances[static_cast<unsigned char>(bytes[i])];
    return width;
}

// readRoundTripNumber, and with kMeasure the width of the text by the
// advances, summed on the way over its characters.
template <bool kMeasure>
[[gnu::always_inline]] inline bool readNumber(const char* bytes, int32_t length, double* value, const int32_t* advances,
                                              int32_t* width) {
    if (!bytes || length < 1 || length > kMaxRoundTripText) return false;
    int32_t sum = 0;
    const auto advance = [&](unsigned char c) {
        if constexpr (kMeasure) sum += advances[c];
    };
    const auto converted = [&]() {
        const bool number = readByConversion(bytes, length, value);
        if constexpr (kMeasure)
            if (number) *width = sumAdvances(bytes, length, advances);
        return number;
    };
    // The common shape, -?(0|[1-9][0-9]*)(.[0-9]*[1-9])?, is decided here in
    // one pass over the digits; exponents, long digit strings and the rest by
    // converting back.
    const bool negative = bytes[0] == '-';
    const int32_t intStart = negative ? 1 : 0;
    if (negative) advance('-');
    int32_t at = intStart;
    uint64_t mantissa = 0; // all digits read (only used while they fit)
    for (unsigned d; at < length && (d = static_cast<unsigned char>(bytes[at]) - '0') <= 9; ++at) {
        mantissa = mantissa * 10 + d;
        advance(static_cast<unsigned char>(bytes[at]));
    }
    const int32_t intDigits = at - intStart;
    int32_t fracDigits = 0;
    if (at < length && bytes[at] == '.') {
        advance('.');
        const int32_t fracStart = ++at;
        for (unsigned d; at < length && (d = static_cast<unsigned char>(bytes[at]) - '0') <= 9; ++at) {
            mantissa = mantissa * 10 + d;
            advance(static_cast<unsigned char>(bytes[at]));
        }
        fracDigits = at - fracStart;
        if (fracDigits == 0) return false; // "5." is nobody's shortest text
    }
    if (at < length) {
        // Only an exponent can still make a shortest text.
        for (int32_t i = at; i < length; ++i)
            if (bytes[i] != 'e' && bytes[i] != '-' && bytes[i] != '+' && !isRoundTripTextDigit(bytes[i])) return false;
        return bytes[at] == 'e' && converted();
    }
    if (intDigits == 0) return false;                             // "-", ".5"
    if (intDigits > 1 && bytes[intStart] == '0') return false;    // "007"
    if (fracDigits > 0 && bytes[length - 1] == '0') return false; // "1.50"
    // More digits than the mantissa holds: converting back decides.
    if (intDigits + fracDigits > 19) return converted();
    if (mantissa == 0) { // zero: "0" and "-0" only
        if (intDigits != 1 || fracDigits != 0) return false;
        *value = negative ? -0.0 : 0.0;
        if constexpr (kMeasure) *width = sum;
        return true;
    }
    // The significant digits: from the first non-zero one to the last one
    // (without the integer's trailing zeros when there is no fraction).
    const bool wholeNumber = bytes[intStart] != '0';
    int32_t leadingZeros = 0; // of the fraction of a number below 1
    if (!wholeNumber)
        while (bytes[intStart + 2 + leadingZeros] == '0') ++leadingZeros;
    const int32_t digits = wholeNumber ? intDigits + fracDigits : fracDigits - leadingZeros;
    int32_t intZeros = 0;
    if (fracDigits == 0)
        while (bytes[length - 1 - intZeros] == '0') ++intZeros;
    const int32_t significant = digits - intZeros;
    // Beyond 15 digits a shorter text may name the same double.
    if (significant > 15) return converted();
    // Up to 15 significant digits name distinct doubles: the shortest text
    // has exactly these digits, and to_chars writes them in the shorter of
    // fixed and exponent notation (fixed on a tie).
    const int32_t exponent = wholeNumber ? intDigits - 1 : -(leadingZeros + 1);
    const int32_t magnitude = exponent < 0 ? -exponent : exponent;
    const int32_t exponentLength =
        (negative ? 1 : 0) + significant + (significant > 1 ? 1 : 0) + 2 + (magnitude >= 100 ? 3 : 2);
    if (length > exponentLength) return false;
    // The digits as an integer divided by a power of ten, both exact: one
    // correctly rounded division.
    if (digits > 15) return converted();
    const double v = static_cast<double>(mantissa) / kPowersOfTen[fracDigits];
    *value = negative ? -v : v;
    if constexpr (kMeasure) *width = sum;
    return true;
}

} // namespace

bool readRoundTripNumber(const char* bytes, int32_t length, double* value) {
    return readNumber<false>(bytes, length, value, nullptr, nullptr);
}

bool readRoundTripNumberWidth(const char* bytes, int32_t length, double* value, const int32_t* advances,
                              int32_t* width) {
    return readNumber<true>(bytes, length, value, advances, width);
}
