// Code page 850 <-> Unicode through one table of the upper 128 code points.
#include "platform/os/cp850.h"

namespace os {

namespace {

// Converts text between code page 850 bytes and UTF-8, using Unicode code points as the middle
// step. Bytes below 0x80 are equal in both, so one table indexed by byte - 0x80 serves the upper
// half in either direction: by index towards Unicode, by search back. Decoding is strict and moves
// one byte past a malformed spot, so conversion can put in a substitute and go on. Encoding needs
// no shared state, and the functions can be called in any order.
constexpr char16_t kUpperHalf[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, // 90
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192, // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, // A0
    0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0, // B0
    0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510, // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3, // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4, // C8
    0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE, // D0
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580, // D8
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE, // E0
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4, // E8
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8, // F0
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0, // F8
};

// Writes one to three bytes, enough because every code point in the tables here is below 0x10000.
// 0x2591 becomes E2 96 91.
void appendUtf8(std::string& out, char32_t u) {
    if (u < 0x80) {
        out += static_cast<char>(u);
    } else if (u < 0x800) {
        out += static_cast<char>(0xC0 | (u >> 6));
        out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (u >> 12));
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    }
}

// Decodes one UTF-8 sequence at text[i] and steps past it; -1 (and one byte
// stepped over) when malformed: cut, overlong, a surrogate or beyond U+10FFFF.
long decodeUtf8(std::string_view text, size_t& i) {
    auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
    uint8_t b = byte(i);
    // The number of continuation bytes announced by the lead byte; -1 for a byte that cannot start
    // a sequence.
    int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
    if (extra < 0 || i + extra >= text.size()) {
        ++i;
        return -1;
    }
    // Keeps the lead byte's payload: the mask is 0x1F, 0x0F or 0x07 for 1, 2 or 3 further bytes.
    long u = extra == 0 ? b : b & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        uint8_t c = byte(i + k);
        if ((c & 0xC0) != 0x80) {
            // Steps over the lead byte only, so a good character right after a broken sequence is
            // still decoded.
            ++i;
            return -1;
        }
        u = (u << 6) | (c & 0x3F);
    }
    // The smallest value that needs each length. C0 80 decodes to 0, below 0x80, and is refused as
    // overlong.
    constexpr long least[4] = {0, 0x80, 0x800, 0x10000};
    if (u < least[extra] || u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) {
        ++i;
        return -1;
    }
    i += extra + 1;
    return u;
}

} // namespace

char32_t cp850ToUnicode(uint8_t c) { return c < 0x80 ? c : kUpperHalf[c - 0x80]; }

// Returns the byte as 0 to 255, or -1 when the code page lacks the character. 0x00FC stands at
// index 1, which gives 0x81.
int unicodeToCp850(char32_t u) {
    if (u < 0x80) return static_cast<int>(u);
    for (int i = 0; i < 128; ++i)
        if (kUpperHalf[i] == u) return 0x80 + i;
    return -1;
}

std::string cp850ToUtf8(std::string_view text) {
    std::string out;
    // A guess at the growth from multi-byte characters; the string still grows when it is too
    // small.
    out.reserve(text.size() + text.size() / 4);
    // The cast matters where char is signed: without it an upper-half byte would become a negative
    // number before the lookup.
    for (char c : text) appendUtf8(out, cp850ToUnicode(static_cast<uint8_t>(c)));
    return out;
}

// Differs from cp850ToUtf8 only for bytes below 32, which become pictures, except that 0, tab,
// line feed and carriage return stay control characters.
std::string cp850ToScreenUtf8(std::string_view text) {
    // The pictures of the bytes 0 to 31 in the screen fonts.
    static constexpr char32_t kPictures[32] = {0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
                                               0x25D8, 0x0009, 0x000A, 0x2642, 0x2640, 0x000D, 0x266B, 0x263C,
                                               0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
                                               0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};
    std::string out;
    out.reserve(text.size() + text.size() / 4);
    for (char c : text) {
        auto b = static_cast<uint8_t>(c);
        appendUtf8(out, b < 32 ? kPictures[b] : cp850ToUnicode(b));
    }
    return out;
}

bool utf8ToCp850(std::string_view text, std::string& out) {
    // Cleared before text is read, so text must not be a view of out.
    out.clear();
    out.reserve(text.size());
    bool exact = true;
    size_t i = 0;
    while (i < text.size()) {
        long u = decodeUtf8(text, i);
        int c = u < 0 ? -1 : unicodeToCp850(static_cast<char32_t>(u));
        // Unknown characters and malformed bytes each leave one substitute and the work goes on,
        // so out is complete even when the result is false. The bytes E2 41 give a substitute
        // followed by "A".
        if (c < 0) {
            exact = false;
            out += kCp850Substitute;
        } else {
            out += static_cast<char>(c);
        }
    }
    return exact;
}

// Checks the form only; characters that code page 850 lacks pass. Empty text is well formed.
bool isWellFormedUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size())
        if (decodeUtf8(text, i) < 0) return false;
    return true;
}

} // namespace os
