// Tick lists of axes: parsing the typed text, handing out values and labels,
// and the range a list spans.
#include "chart/layout/ticklist.h"

#include <charconv>
#include <cstring>
#include <limits>

#include "chart/model/drawingcoord.h"
#include "chart/layout/numbertext.h"
#include "chart/model/chartaxis.h"
#include "chart/model/chartenums.h"
#include "framework/base/alert.h"
#include "framework/base/memory.h"
#include "framework/base/missingvalue.h"
#include "resources/stringids.h"

namespace {

bool isCSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool isDecimalDigit(char c) { return c >= '0' && c <= '9'; }
bool isHexDigit(char c) { return isDecimalDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The decimal exponent of the first significant digit of a decimal number
// text (digits, point, exponent): above 0 the number is large, else small.
long decimalMagnitude(const char* first, const char* last) {
    long position = 0; // digits before the point, counted from the first nonzero one
    bool seenPoint = false;
    bool significant = false;
    long leadingZeros = 0;
    const char* p = first;
    for (; p < last && (isDecimalDigit(*p) || *p == '.'); ++p) {
        if (*p == '.') {
            seenPoint = true;
        } else if (*p != '0' || significant) {
            significant = true;
            if (!seenPoint) ++position;
        } else if (seenPoint) {
            ++leadingZeros;
        }
    }
    long exponent = 0;
    if (p < last && (*p == 'e' || *p == 'E')) {
        ++p;
        const bool negative = p < last && *p == '-';
        if (p < last && (*p == '-' || *p == '+')) ++p;
        for (; p < last && isDecimalDigit(*p); ++p) {
            if (exponent < 100000000) exponent = exponent * 10 + (*p - '0');
        }
        if (negative) exponent = -exponent;
    }
    return exponent + (position > 0 ? position : -leadingZeros);
}

// The number at the start of the text as the C library's atof reads it in
// the C locale: leading white space, a sign, a decimal or hexadecimal number
// or inf / nan; 0 when there is none. Out-of-range values give infinity or
// zero. Independent of the program's locale.
double readLeadingNumber(const char* text) {
    const char* p = text;
    while (isCSpace(*p)) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    const char* end = p + std::strlen(p);
    double value = 0.0;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && (isHexDigit(p[2]) || (p[2] == '.' && isHexDigit(p[3])))) {
        const auto [stop, ec] = std::from_chars(p + 2, end, value, std::chars_format::hex);
        if (ec == std::errc::result_out_of_range) {
            const char* exponent = static_cast<const char*>(std::memchr(p, 'p', static_cast<size_t>(stop - p)));
            if (!exponent) exponent = static_cast<const char*>(std::memchr(p, 'P', static_cast<size_t>(stop - p)));
            value = exponent && exponent[1] == '-' ? 0.0 : std::numeric_limits<double>::infinity();
        } else if (ec != std::errc()) {
            value = 0.0;
        }
    } else {
        const auto [stop, ec] = std::from_chars(p, end, value, std::chars_format::general);
        if (ec == std::errc::result_out_of_range) {
            value = decimalMagnitude(p, stop) > 0 ? std::numeric_limits<double>::infinity() : 0.0;
        } else if (ec != std::errc()) {
            value = 0.0;
        }
    }
    return negative ? -value : value;
}

// A copy of the text in a new block with two zero bytes after it; null when
// memory runs out.
char* copyWithTwoTerminators(const char* text, size_t length) {
    if (length > static_cast<size_t>(INT32_MAX) - 2) return nullptr;
    char* buffer = static_cast<char*>(allocMem(static_cast<int32_t>(length + 2)));
    if (buffer) std::memcpy(buffer, text, length);
    return buffer;
}

// The token after `token` (which nextTickToken ended with a zero byte).
char* followingToken(char* token) { return nextTickToken(token + std::strlen(token) + 1); }

bool isUsable(double v) { return v < kMissingValue && v > -kMissingValue; }

} // namespace

char* nextTickToken(char* p) {
    while (*p == ' ') ++p;
    char* start = p;
    while (*p != '\0' && *p != ' ' && *p != '{') ++p;
    if (*p == '{') {
        while (*p != '\0' && *p != '}') ++p;
        if (*p == '}') ++p;
    }
    const bool empty = p == start;
    *p = '\0';
    return empty ? nullptr : start;
}

TickList* parseTickList(const char* text) {
    if (!text) text = "";
    // The work buffer is sized to the text: a typed list may be of any length.
    const size_t length = std::strlen(text);
    char* buffer = copyWithTwoTerminators(text, length);
    if (!buffer) {
        alertMessage(ids::graph::outOfMemory);
        return nullptr;
    }
    int32_t count = 0;
    for (char* token = nextTickToken(buffer); token; token = followingToken(token)) ++count;

    const int64_t bytes = static_cast<int64_t>(sizeof(TickList)) + static_cast<int64_t>(count) * sizeof(TickEntry);
    TickList* list = bytes <= INT32_MAX ? static_cast<TickList*>(allocMem(static_cast<int32_t>(bytes))) : nullptr;
    if (!list) {
        freeMem(buffer);
        alertMessage(ids::graph::outOfMemory);
        return nullptr;
    }
    list->count = count;
    list->entries = reinterpret_cast<TickEntry*>(list + 1);

    // Again from the text: outside braces a comma is the decimal point.
    std::memcpy(buffer, text, length);
    buffer[length] = buffer[length + 1] = '\0';
    bool inBraces = false;
    for (char* p = buffer; *p; ++p) {
        if (*p == '{') inBraces = true;
        if (*p == '}') inBraces = false;
        if (*p == ',' && !inBraces) *p = '.';
    }
    int32_t i = 0;
    for (char* token = nextTickToken(buffer); token && i < count; token = followingToken(token), ++i) {
        TickEntry& entry = list->entries[i];
        entry.value = readLeadingNumber(token);
        entry.label = nullptr;
        const char* open = std::strchr(token, '{');
        if (!open) continue;
        const char* from = open + 1;
        const char* close = std::strchr(from, '}');
        const size_t n = close ? static_cast<size_t>(close - from) : std::strlen(from);
        if (n == 0) continue;
        entry.label = static_cast<char*>(allocMem(static_cast<int32_t>(n + 1)));
        if (!entry.label) {
            list->count = i;
            freeTickList(list);
            freeMem(buffer);
            alertMessage(ids::graph::outOfMemory);
            return nullptr;
        }
        std::memcpy(entry.label, from, n);
    }
    freeMem(buffer);
    return list;
}

void freeTickList(TickList* list) {
    if (!list) return;
    for (int32_t i = 0; i < list->count; ++i) freeMem(list->entries[i].label);
    freeMem(list);
}

double getTickListValue(const ChartAxis* axis, const TickList* list, int16_t* index, int16_t step) {
    if (!list) return kMissingValue;
    if (axis->scaleTransform == scaleLinear) {
        if (*index < 0 || *index >= list->count) return kMissingValue;
        const double v = list->entries[*index].value;
        return isUsable(v) ? v : kMissingValue;
    }
    double v = 0.0;
    while (v != kMissingValue && *index >= 0 && *index < list->count) {
        v = list->entries[*index].value;
        if (!isUsable(v)) return kMissingValue;
        if (v > 0) break;
        *index = static_cast<int16_t>(*index + step);
    }
    return *index >= 0 && *index < list->count ? v : kMissingValue;
}

int16_t getTickListLabel(char** copy, const TickList* list, int16_t index) {
    if (!list || index < 0 || index >= list->count || !list->entries[index].label) return 1;
    return escapeMarkupSlashes(copy, list->entries[index].label);
}

int16_t getTickListRange(const ChartAxis* axis, double* low, double* high) {
    if (!(axis->flags & kAxisTickList)) return 1;
    TickList* list = parseTickList(axis->tickListText);
    if (!list) return 0;
    if (list->count == 0) {
        // Nothing to span: the caller keeps the limits it has.
        freeTickList(list);
        return 0;
    }
    double least = kMissingValue;
    double most = -kMissingValue;
    for (int32_t i = 0; i < list->count; ++i) {
        const double v = list->entries[i].value;
        if (v < least) least = v;
        if (v > most) most = v;
    }
    if (isInRange(least, most - 1e-300, most + 1e-300)) {
        *low = least - 1.0;
        *high = least + 1.0;
    } else {
        *low = least;
        *high = most;
    }
    freeTickList(list);
    return 1;
}
