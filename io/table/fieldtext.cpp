// Field texts of the table imports: number characters and markup slashes.
#include "io/table/fieldtext.h"

#include <cstring>

#include "table/importoptions.h"

namespace {

// Prepares imported field text for use as cell text. On the number side, normalizeNumberText
// measures and terminates the text, normalizeNumberChars rewrites it in place with a read and a
// write index, and checkDigitGrouping decides whether a thousands character belongs to a well
// formed run. The functions for slashes and quotes work apart from these and from each other.
// Nothing is kept between calls, so their order is up to the caller.
bool isDigit(char c) { return c >= '0' && c <= '9'; }

} // namespace

bool checkDigitGrouping(const char* text, int32_t length, int32_t at, char thousands, char decimal, int32_t* runEnd,
                        int32_t* decimalAt) {
    *runEnd = at;
    *decimalAt = -1;
    int32_t before = 0;
    while (at - before - 1 >= 0 && isDigit(text[at - before - 1])) ++before;
    // The digits are counted over the whole run before the character, so 1234,567 gives four and
    // is refused rather than matched from its last three digits.
    if (before < 1 || before > 3) return false;
    int32_t p = at;
    while (p < length && text[p] == thousands) {
        // With 1,234 and at = 1, p + 3 is 4, the last index of five characters, and the group is
        // accepted; 1,23 fails here.
        if (p + 3 >= length || !isDigit(text[p + 1]) || !isDigit(text[p + 2]) || !isDigit(text[p + 3])) return false;
        p += 4;
    }
    if (p < length && isDigit(text[p])) return false; // a group of more than three digits
    // A run such as 1,234. with nothing behind the decimal character is refused as a whole, and
    // *runEnd then still equals at.
    if (decimal && p < length && text[p] == decimal) {
        if (p + 1 >= length || !isDigit(text[p + 1])) return false;
        *decimalAt = p;
    }
    *runEnd = p;
    return true;
}

int32_t normalizeNumberChars(char* text, int32_t length, char thousands, char decimal) {
    if (length < 2) return length;
    const char first = text[0];
    if (!(first == '+' || first == '-' || isDigit(first) || (decimal && first == decimal))) return length;
    if (first == '0') {
        if (decimal && text[1] == decimal) text[1] = '.';
        return length;
    }
    if (thousands && std::memchr(text, thousands, static_cast<size_t>(length))) {
        int32_t out = 0;
        for (int32_t in = 0; in < length;) {
            int32_t runEnd = 0, decimalAt = -1;
            if (text[in] != thousands ||
                !checkDigitGrouping(text, length, in, thousands, decimal, &runEnd, &decimalAt)) {
                text[out++] = text[in++];
                continue;
            }
            // With '.' for thousands and ',' for decimals, 1.234.567,89 arrives here with the 1
            // already copied and runEnd and decimalAt both 9. The loop copies 234567, the point
            // follows, and the plain branch above copies 89, so the result is 1234567.89 with
            // length 10.
            for (; in < runEnd; ++in)
                if (text[in] != thousands) text[out++] = text[in];
            if (decimalAt >= 0) {
                text[out++] = '.';
                in = decimalAt + 1;
            }
        }
        return out;
    }
    // The bound i + 1 keeps the look at the next character inside the text, so a decimal character
    // in last place stays: 12,5 becomes 12.5 but 12, is unchanged.
    if (decimal)
        for (int32_t i = 0; i + 1 < length; ++i)
            if (text[i] == decimal && isDigit(text[i + 1])) text[i] = '.';
    return length;
}

void normalizeNumberText(char* text, const ImportOptions* options) {
    const int32_t length = static_cast<int32_t>(std::strlen(text));
    const int32_t kept = normalizeNumberChars(text, length, static_cast<char>(options->thousandsChar),
                                              static_cast<char>(options->decimalChar));
    // kept is at most length, so the terminator lands within the text's own buffer.
    text[kept] = '\0';
}

void escapeMarkupSlashes(char* target, const char* text) {
    for (; *text; ++text) {
        if (*text == '\n') continue;
        if (*text == '/') *target++ = '/';
        *target++ = *text;
    }
    *target = '\0';
}

void appendMarkupEscaped(std::string* out, const char* text, size_t length, bool keepLineFeeds) {
    const char* end = text + length;
    // Copies whole stretches between slashes and line feeds instead of single characters. text
    // must not point into *out, because an append may move that string's buffer while the loop
    // still reads.
    while (text < end) {
        const char* stop = text;
        while (stop < end && *stop != '/' && *stop != '\n') ++stop;
        out->append(text, static_cast<size_t>(stop - text));
        if (stop == end) break;
        if (*stop == '/')
            out->append("//", 2);
        else if (keepLineFeeds)
            out->push_back('\n');
        text = stop + 1;
    }
}

void collapseDoubledQuotes(std::string* text, int quote1, int quote2) {
    size_t out = 0;
    for (size_t in = 0; in < text->size(); ++in) {
        // Compared as unsigned, a quote character above 0x7F matches its code, and -1 matches
        // nothing. Four quotes in a row become two, since each kept one skips only its partner.
        const int c = static_cast<unsigned char>((*text)[in]);
        (*text)[out++] = (*text)[in];
        if ((c == quote1 || c == quote2) && in + 1 < text->size() && static_cast<unsigned char>((*text)[in + 1]) == c)
            ++in;
    }
    text->resize(out);
}
