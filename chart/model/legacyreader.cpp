// The primitive reads of legacy chart records.
#include "chart/model/legacyreader.h"

#include <cstring>
#include <string_view>

#include "chart/model/chartfile.h"
#include "framework/base/dynarray.h"
#include "framework/base/memory.h"
#include "framework/base/numfunc.h"
#include "framework/files/streamfile.h"
#include "graphics/fontman.h"
#include "graphics/legacytext.h"

namespace {

// Style flags and generic kind of the old font numbers; every other number
// is a plain face of kind 4.
struct OldFont {
    int16_t number, styleFlags, genericKind;
};
constexpr OldFont kOldFonts[] = {
    {14, 0, 3}, {1011, 0, 3}, {1004, 2, 4}, {1005, 1, 4}, {1006, 3, 4}, {1012, 2, 3}, {1013, 1, 3}, {1014, 3, 3},
};

constexpr double kOldLengthFactor = 9212.598425 / 600;

} // namespace

// Searches the remembered faces first and asks the font manager on a miss. A negative answer
// becomes font 0, and that result is remembered as well, so an unknown face is not searched for
// again.
int16_t LegacyReader::lookUpFont(const std::string& face) {
    for (const auto& [name, id] : fonts)
        if (name == face) return id;
    const int16_t found = getFontIdByName(-1, -1, face.c_str(), -1, 1);
    const int16_t id = found < 0 ? 0 : found;
    // The list stops growing at 64 entries; later faces are still looked up, just not remembered.
    if (fonts.size() < 64) fonts.emplace_back(face, id);
    return id;
}

// The record's budget is checked before the stream is touched and lowered after a successful read.
// With bytesLeft at -1 both steps are skipped, and a short stream shows up as a failed readBytes.
void LegacyReader::take(void* buffer, int64_t count) {
    if (count < 0 || (bytesLeft >= 0 && count > bytesLeft)) throw LegacyReadError{false};
    if (count > 0 && !readBytes(stream, buffer, static_cast<int32_t>(count))) throw LegacyReadError{false};
    if (bytesLeft >= 0) bytesLeft -= count;
}

void LegacyReader::require(int64_t count, int64_t itemBytes) const {
    if (count < 0) throw LegacyReadError{false};
    // Dividing the bytes left avoids the overflow that count * itemBytes could cause. With 10
    // bytes left and items of 4, 10 / 4 = 2, so a count of 3 is refused. itemBytes must not be 0.
    if (bytesLeft >= 0 && count > bytesLeft / itemBytes) throw LegacyReadError{false};
}

int16_t LegacyReader::be16() {
    uint8_t b[2];
    take(b, 2);
    // The cast restores the sign: bytes FF FE give 0xFFFE, which is -2.
    return static_cast<int16_t>(b[0] << 8 | b[1]);
}

int16_t LegacyReader::le16() {
    uint8_t b[2];
    take(b, 2);
    return static_cast<int16_t>(b[1] << 8 | b[0]);
}

int32_t LegacyReader::le32() {
    uint8_t b[4];
    take(b, 4);
    // Each byte is widened to unsigned before the shift, because a byte of 0x80 or more shifted by
    // 24 would not fit a signed int.
    return static_cast<int32_t>(static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                                static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24);
}

int32_t LegacyReader::be32() {
    uint8_t b[4];
    take(b, 4);
    return static_cast<int32_t>(static_cast<uint32_t>(b[3]) | static_cast<uint32_t>(b[2]) << 8 |
                                static_cast<uint32_t>(b[1]) << 16 | static_cast<uint32_t>(b[0]) << 24);
}

double LegacyReader::f64() {
    uint8_t b[8];
    take(b, 8);
    uint64_t bits = 0;
    // Runs from the last byte down, so b[0] ends up as the lowest byte of the number.
    for (int i = 7; i >= 0; --i) bits = bits << 8 | b[i];
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Characters beyond the limit are read and dropped, which leaves the stream just behind the NUL.
// If no NUL comes, the loop ends when take throws.
std::string LegacyReader::zstr(size_t limit) {
    std::string text;
    for (;;) {
        char c;
        take(&c, 1);
        if (c == '\0') return text;
        if (text.size() < limit) text.push_back(c);
    }
}

std::string LegacyReader::bytes(int32_t n) {
    // Checked before the string is allocated, so a damaged length cannot ask for more memory than
    // the record has bytes.
    require(n, 1);
    std::string text(static_cast<size_t>(n), '\0');
    take(text.data(), n);
    // All n bytes are consumed even if the text is shorter: the five bytes "ab", NUL, "cd" give
    // "ab".
    text.resize(std::strlen(text.c_str()));
    return text;
}

LegacyText LegacyReader::counted() {
    const int32_t n = le32();
    if (n == 0) return std::nullopt;
    // A negative n also gets here and is refused by require.
    return bytes(n);
}

int16_t LegacyReader::font() {
    const int16_t reference = be16();
    if (version >= 20) {
        // An index outside the table names no font: the fallback font 0.
        if (!fontTable || reference < 0 || reference >= fontTable->count) return 0;
        const auto* entry = static_cast<const ChartFontEntry*>(getArrayItem(fontTable, reference));
        // The face may fill its field without a NUL, so its length is bounded by the field size;
        // the std::string made for the lookup adds the terminator.
        const std::string_view face(entry->faceName, strnlen(entry->faceName, sizeof entry->faceName));
        for (const auto& [name, id] : fonts)
            if (name == face) return id;
        const int16_t found = getFontIdByName(0, 0, std::string(face).c_str(), -1, 1);
        const int16_t id = found < 0 ? 0 : found;
        if (fonts.size() < 64) fonts.emplace_back(face, id);
        return id;
    }
    for (const auto& [number, id] : oldFonts)
        if (number == reference) return id;
    int16_t styleFlags = 0, genericKind = 4;
    // Number 1004 gets style flags 2 and kind 4; a number not in the table, such as 5, keeps 0 and
    // 4.
    for (const OldFont& old : kOldFonts)
        if (old.number == reference) {
            styleFlags = old.styleFlags;
            genericKind = old.genericKind;
        }
    const int16_t found = getFontIdByName(styleFlags, genericKind, "*", -1, 1);
    const int16_t id = found < 0 ? 0 : found;
    if (oldFonts.size() < 64) oldFonts.emplace_back(reference, id);
    return id;
}

void LegacyReader::fill(LegacyFill& f) {
    // The four numbers change byte order at version 37; the colours are plain bytes and read the
    // same in both.
    const bool big = version >= 37;
    f.kind = big ? be16() : le16();
    f.preset = big ? be16() : le16();
    colour(f.colour1);
    colour(f.colour2);
    f.pattern = big ? be16() : le16();
    f.flag = big ? be16() : le16();
}

void LegacyReader::textAttr(LegacyTextAttr& a) {
    a.font = lookUpFont(zstr(255));
    a.size = le32();
    a.styleFlags = le16();
    take(a.colour, 3);
    // The record stores three colour bytes, so the fourth is set here instead of being left
    // undefined.
    a.colour[3] = 0;
    a.alignment = le16();
    a.lineSpacing = le32();
}

// Codes 0 to 4 become the bit 1 << v and codes 11 to 14 the bit 1 << (v - 6), so 11 gives 0x20.
// Any other code is treated like 0.
int16_t remapLayoutCode(int16_t v) {
    switch (v) {
        case 0: return 1;
        case 1: return 2;
        case 2: return 4;
        case 3: return 8;
        case 4: return 0x10;
        case 11: return 0x20;
        case 12: return 0x40;
        case 13: return 0x80;
        case 14: return 0x100;
        default: return 1;
    }
}

std::string convertOldText(const std::string& legacy) {
    char* markup = legacyTextToMarkup(legacy.c_str());
    if (!markup) throw LegacyReadError{true};
    std::string text(markup);
    // The converter hands over ownership of the markup, so it is freed once the text is copied.
    freeMem(markup);
    return text;
}

// A stored 600 becomes 9212.598425 before it is made whole.
int32_t convertOldLength(int16_t v) { return roundToInt(v * kOldLengthFactor); }
