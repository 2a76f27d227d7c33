// Fields of date/time formats.
#include "chart/layout/dateformatfields.h"

#include <cstring>

namespace {

// Ordered from the coarsest field to the finest. The searches for a preceding or following field
// walk this string by position, so changing the order changes where fields are inserted.
constexpr char kLetters[] = "DMYhmsc";

// The bits above the low byte hold the kind. Kind 0 is a literal, whose character is the low byte.
int tokenKind(DateToken t) { return t >> 8; }

bool isSeparator(DateToken t) {
    if (tokenKind(t) != 0) return false;
    const char c = static_cast<char>(t & 0xFF);
    return c == '\'' || c == '.' || c == ':' || c == '/';
}

bool kindOfLetter(int kind, char letter) {
    switch (letter) {
        case 'D': return kind >= 1 && kind <= 3;
        case 'M': return kind >= 4 && kind <= 6;
        case 'Y': return kind >= 7 && kind <= 8;
        case 'h': return kind == 9;
        case 'm': return kind == 10;
        case 's': return kind == 11;
        case 'c': return kind == 12;
        default: return false;
    }
}

int listLength(const DateToken* list) {
    int n = 0;
    while (n < kDateFormatTokens && list[n]) ++n;
    return n;
}

int findField(const DateToken* list, int n, char letter) {
    for (int i = 0; i < n; ++i)
        if (kindOfLetter(tokenKind(list[i]), letter)) return i;
    return -1;
}

// One past the separators that follow the field at i; the list's end when
// no further field follows.
int fieldEnd(const DateToken* list, int n, int i) {
    // A field with no other field after it owns the whole tail, plain literals included. In D . M
    // the field D at 0 ends at 2, and M at 2 ends at 3, the list length.
    bool laterField = false;
    for (int j = i + 1; j < n; ++j)
        if (tokenKind(list[j]) != 0) laterField = true;
    if (!laterField) return n;
    int j = i + 1;
    while (j < n && isSeparator(list[j])) ++j;
    return j;
}

// The start of the field at i with the plain literals that lead it (never
// the list's first token).
int fieldStart(const DateToken* list, int i) {
    int start = i;
    while (start - 1 >= 1 && tokenKind(list[start - 1]) == 0 && !isSeparator(list[start - 1])) --start;
    return start;
}

} // namespace

int16_t findDateFormatField(const DateToken* list, int16_t* kind, int16_t* end, char letter) {
    const int n = listLength(list);
    const int i = findField(list, n, letter);
    if (i < 0) {
        *kind = 0;
        *end = -1;
        return 0;
    }
    *kind = static_cast<int16_t>(tokenKind(list[i]));
    *end = static_cast<int16_t>(fieldEnd(list, n, i) - 1);
    return 1;
}

int16_t extractDateFormatField(DateToken* out, int16_t* length, const DateToken* list, char letter) {
    const int n = listLength(list);
    const int i = findField(list, n, letter);
    if (i < 0) return 0;
    int at = *length < 0 ? 0 : *length;
    // Stops at index 37 so that the terminator below still fits. Tokens beyond that are dropped
    // and the result is still 1.
    for (int j = fieldStart(list, i); j < fieldEnd(list, n, i) && at < kDateFormatTokens - 1; ++j) out[at++] = list[j];
    out[at] = 0;
    *length = static_cast<int16_t>(at);
    return 1;
}

void replaceDateFormatField(DateToken* format, const DateToken* field, char letter) {
    const int n = listLength(format);
    const int m = listLength(field);
    // The format and the field bring at most 38 tokens each, 76 together, so append can write into
    // these 114 entries without a bounds check.
    DateToken result[3 * kDateFormatTokens] = {};
    int at = 0;
    auto append = [&](const DateToken* from, int count) {
        for (int k = 0; k < count; ++k) result[at++] = from[k];
    };
    const int own = findField(format, n, letter);
    if (own >= 0) {
        const int start = fieldStart(format, own);
        const int end = fieldEnd(format, n, own);
        append(format, start);
        append(field, m);
        append(format + end, n - end);
    } else {
        int previous = -1;
        const char* p = std::strchr(kLetters, letter);
        // Starts at the letter just before the wanted one and goes towards D. For h the order is
        // Y, M, D, so in a format with only D and M the hours go in behind M. D has nothing before
        // it and goes in front.
        for (int k = p && letter != 'D' ? static_cast<int>(p - kLetters) - 1 : -1; k >= 0 && previous < 0; --k)
            previous = findField(format, n, kLetters[k]);
        const int cut = previous < 0 ? 0 : fieldEnd(format, n, previous);
        append(format, cut);
        append(field, m);
        append(format + cut, n - cut);
    }
    // At most 37 tokens are kept, and the loop below zeroes the rest, which terminates the list
    // and removes old tokens when the new format is shorter.
    const int kept = at < kDateFormatTokens - 1 ? at : kDateFormatTokens - 1;
    std::memcpy(format, result, sizeof(DateToken) * static_cast<size_t>(kept));
    for (int k = kept; k < kDateFormatTokens; ++k) format[k] = 0;
}

int16_t hasDateComponent(const DateToken* list, char letter) {
    return findField(list, listLength(list), letter) >= 0 ? 1 : 0;
}

char precedingDateComponent(const DateToken* list, char letter) {
    // Letter 0 is ruled out first because strchr would find the terminator of kLetters and return
    // a valid pointer.
    const char* p = letter ? std::strchr(kLetters, letter) : nullptr;
    if (!p) return 0;
    // The pointer is lowered before it is read, so the walk ends at the first letter without
    // leaving the array, and D gives no pass at all.
    for (const char* q = p; q != kLetters;)
        if (hasDateComponent(list, *--q)) return *q;
    return 0;
}

char followingDateComponent(const DateToken* list, char letter) {
    const char* p = letter ? std::strchr(kLetters, letter) : nullptr;
    if (!p) return 0;
    for (const char* q = p + 1; *q; ++q)
        if (hasDateComponent(list, *q)) return *q;
    return 0;
}

void appendDateTokens(DateToken* dest, const DateToken* source) {
    int at = listLength(dest);
    for (int k = 0; source[k] && k < kDateFormatTokens && at < kDateFormatTokens - 1; ++k) dest[at++] = source[k];
    dest[at] = 0;
}
