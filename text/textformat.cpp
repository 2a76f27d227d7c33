// Comparing and converting text formats.
#include "text/textformat.h"

#include "framework/base/colour.h"

namespace {

// Compares, hashes and converts text formats. The full and the short comparison share sameHead and
// differ only in how many tab stops they look at. The hash covers the same fields as the full
// comparison, so a field added to TextFormat has to be added to both. The conversions move the six
// CharStyle fields in and out of a TextFormat.
bool sameTab(const TabStop& a, const TabStop& b) {
    return a.position == b.position && a.kind == b.kind && a.decimalChar == b.decimalChar;
}

// Includes tabCount, so once this holds, a stop count taken from one format is valid for the other
// too.
bool sameHead(const TextFormat& a, const TextFormat& b) {
    return a.font == b.font && a.size == b.size && a.charFlags == b.charFlags && isSameColour(a.colour, b.colour) &&
           a.alignment == b.alignment && a.lineSpacing == b.lineSpacing && a.spaceBefore == b.spaceBefore &&
           a.spaceAfter == b.spaceAfter && a.leftIndent == b.leftIndent && a.rightIndent == b.rightIndent &&
           a.firstIndent == b.firstIndent && a.tabCount == b.tabCount;
}

} // namespace

bool sameTextFormat(const TextFormat& a, const TextFormat& b) {
    if (!sameHead(a, b)) return false;
    // Goes through all stops, used or not: two formats that differ only in a leftover stop beyond
    // tabCount count as different.
    for (int i = 0; i < kMaxTabStops; ++i)
        if (!sameTab(a.tabs[i], b.tabs[i])) return false;
    return true;
}

uint64_t hashTextFormat(const TextFormat& f) {
    // FNV-1a over the values, field by field (padding never enters).
    uint64_t h = 14695981039346656037ull;
    // Each value is widened to 64 bits and fed in from the lowest byte up, so the result depends
    // on neither the field's width nor the machine's byte order. A negative value is
    // sign-extended: -1 enters as eight 0xff bytes.
    auto mix = [&h](int64_t value) {
        for (int i = 0; i < 8; ++i) {
            h ^= static_cast<uint64_t>(value >> (8 * i)) & 0xff;
            h *= 1099511628211ull;
        }
    };
    mix(f.font);
    mix(f.size);
    mix(f.charFlags);
    mix(f.colour.red);
    mix(f.colour.green);
    mix(f.colour.blue);
    mix(f.colour.black);
    mix(f.alignment);
    mix(f.lineSpacing);
    mix(f.spaceBefore);
    mix(f.spaceAfter);
    mix(f.leftIndent);
    mix(f.rightIndent);
    mix(f.firstIndent);
    mix(f.tabCount);
    for (const TabStop& t : f.tabs) {
        mix(t.position);
        mix(t.kind);
        mix(t.decimalChar);
    }
    return h;
}

bool sameShortFormat(const TextFormat& a, const TextFormat& b) {
    if (!sameHead(a, b)) return false;
    // Keeps the loop inside the array for any count: -1 compares no stops, 20 compares 16.
    int n = a.tabCount < 0 ? 0 : (a.tabCount > kMaxTabStops ? kMaxTabStops : a.tabCount);
    for (int i = 0; i < n; ++i)
        if (!sameTab(a.tabs[i], b.tabs[i])) return false;
    return true;
}

void copyCharStyle(CharStyle* destination, const CharStyle* source) {
    destination->font = source->font;
    destination->size = source->size;
    destination->charFlags = source->charFlags;
    destination->colour = source->colour;
    destination->alignment = source->alignment;
    destination->lineSpacing = source->lineSpacing;
}

void charStyleToFormat(TextFormat* format, const CharStyle* style) {
    format->font = style->font;
    format->size = style->size;
    format->charFlags = style->charFlags;
    format->colour = style->colour;
    format->alignment = style->alignment;
    format->lineSpacing = style->lineSpacing;
    format->spaceBefore = 0;
    format->spaceAfter = 0;
    format->leftIndent = 0;
    format->rightIndent = 0;
    format->firstIndent = 0;
    // Stops already in the format stay behind the zero count. sameShortFormat ignores them but
    // sameTextFormat does not, so start from a zeroed format if the result is to be compared in
    // full.
    format->tabCount = 0;
}

// Spacing, indents and tab stops are lost: converting back with charStyleToFormat sets the
// spacing, the indents and the tab count to 0.
void formatToCharStyle(CharStyle* style, const TextFormat* format) {
    style->font = format->font;
    style->size = format->size;
    style->charFlags = format->charFlags;
    style->colour = format->colour;
    style->alignment = format->alignment;
    style->lineSpacing = format->lineSpacing;
}

int32_t getDisplaySize(const TextFormat& format) {
    // Multiplying first keeps the precision: 12000 gives 8000 and 10000 gives 6666. With both
    // flags set the size is still reduced once.
    if (format.charFlags & (kCharSuperscript | kCharSubscript)) return format.size * 2 / 3;
    return format.size;
}
