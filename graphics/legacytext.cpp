// Older text forms and their rewriting into the rich-text markup.
#include "graphics/legacytext.h"

#include <cstdio>
#include <cstring>

#include "framework/base/memory.h"
#include "framework/base/alert.h"
#include "resources/stringids.h"

namespace {

// Old texts reach the markup in two steps: convertLegacyChars recodes the bytes in place, and
// legacyTextToMarkup expands that form into a new string. The first step must run only once on a
// text, since the symbol codes it produces overlap its input codes: a Greek letter stored as 1
// would be read as a subscript 1 the next time. The limit leaves room for 1022 characters and the
// final zero.
constexpr int16_t kMarkerLimit = 1022;

// Inserts c before position at of a NUL-terminated text of length n.
void insertAt(char* text, int32_t n, int32_t at, char c) {
    // The count includes the final zero: for n = 2 and at = 1, two bytes move.
    std::memmove(text + at + 1, text + at, static_cast<size_t>(n - at + 1));
    text[at] = c;
}

bool isSymbolCode(uint8_t c) { return (c >= 1 && c <= 26) || (c >= 176 && c <= 201); }

// 1 gives 'a', 26 'z', 176 'A' and 201 'Z'.
char symbolLetter(uint8_t c) { return c <= 26 ? static_cast<char>('a' + c - 1) : static_cast<char>('A' + c - 176); }

} // namespace

int16_t convertLegacyChars(char* text) {
    static const char superLetters[] = {'a', 'e', 'i', 'l', 'm', 'n', 'o', 'r', 's', 't'};
    static const uint8_t greekCodes[] = {1, 2, 182, 16, 194, 19, 13, 20, 6, 17, 198, 4};
    int32_t n = static_cast<int32_t>(std::strlen(text));
    for (int32_t i = 0; i < n; ++i) {
        auto c = static_cast<uint8_t>(text[i]);
        // 0x9E is treated as 225, which becomes symbol code 2, the letter 'b'.
        if (c == 0x9E) c = 0xE1;
        char marker = 0;
        if (c >= 1 && c <= 10) {
            c = c == 10 ? '0' : static_cast<uint8_t>('0' + c);
            marker = '_';
        } else if (c >= 194 && c <= 203) {
            c = static_cast<uint8_t>('0' + c - 194);
            marker = '^';
        } else if (c >= 204 && c <= 213) {
            c = static_cast<uint8_t>(superLetters[c - 204]);
            marker = '^';
        } else if (c >= 224 && c <= 235) {
            c = greekCodes[c - 224];
        }
        text[i] = static_cast<char>(c);
        // At the limit the character is still converted but gets no marker.
        if (marker && n < kMarkerLimit) {
            insertAt(text, n, i, marker);
            ++n;
            // Steps over the marker, so that the loop goes on behind the converted character.
            ++i;
        }
    }
    return static_cast<int16_t>(n);
}

char* legacyTextToMarkup(const char* legacy) {
    char fontSwitch[64];
    std::snprintf(fontSwitch, sizeof fontSwitch, "/fc{-1}/fo{%s}", "Symbol Set");
    const size_t switchLength = std::strlen(fontSwitch);
    // A slash inside a script marker is escaped like any other; a marker at
    // the very end has nothing to raise or lower and stays a plain character.
    size_t length = 0;
    for (const char* p = legacy; *p; ++p) {
        auto c = static_cast<uint8_t>(*p);
        if (c == '/') {
            length += 2;
        } else if (isSymbolCode(c)) {
            // The letter takes 1 byte and the closing "/fc{}/fo{}" 10.
            length += switchLength + 11;
        } else if ((c == '^' || c == '_') && p[1]) {
            // "/su" or "/sd", the character and "/sn" make 7 bytes; an escaped slash makes 8.
            length += p[1] == '/' ? 8 : 7;
            ++p;
        } else {
            length += 1;
        }
    }
    auto* out = static_cast<char*>(allocMem(static_cast<int32_t>(length + 2)));
    if (!out) {
        alertMessage(ids::framework::outOfMemory);
        return nullptr;
    }
    char* q = out;
    auto put = [&](const char* s) {
        size_t n = std::strlen(s);
        std::memcpy(q, s, n);
        q += n;
    };
    // This pass must take the same branches as the counting pass, or the text would outgrow its
    // buffer. "x^2" becomes "x/su2/sn", 1 + 7 bytes.
    for (const char* p = legacy; *p; ++p) {
        auto c = static_cast<uint8_t>(*p);
        if (c == '/') {
            put("//");
        } else if (isSymbolCode(c)) {
            put(fontSwitch);
            *q++ = symbolLetter(c);
            put("/fc{}/fo{}");
        } else if ((c == '^' || c == '_') && p[1]) {
            put(c == '^' ? "/su" : "/sd");
            ++p;
            if (*p == '/') *q++ = '/';
            *q++ = *p;
            put("/sn");
        } else {
            *q++ = static_cast<char>(c);
        }
    }
    *q = 0;
    return out;
}
