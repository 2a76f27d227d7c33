// Writing formatted text as RTF: header, font and colour tables, control
// words of each format change and the escaped characters.
#include "text/rtfwriter.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "framework/base/colour.h"
#include "graphics/fontman.h"

namespace {

// Failure is sticky: once the sink refuses, `ok` turns false and every later call does nothing.
// The writing functions can therefore put out long sequences without testing each step, and look
// at `ok` at the end or in a loop condition.
struct RtfOut {
    void* context;
    CharSink sink;
    const char* lineEnd;
    bool ok = true;

    void put(const char* text) {
        if (ok) ok = putMarkupString(context, sink, text) != 0;
    }
    void putChar(char c) {
        if (ok) ok = sink(context, c) != 0;
    }
    // The format must hold exactly one %d, as the value is passed as an int. The buffer leaves
    // ample room for a control word and an 11-character number.
    void word(const char* format, int32_t value) {
        char buffer[48];
        std::snprintf(buffer, sizeof buffer, format, static_cast<int>(value));
        put(buffer);
    }
    void endLine() { put(lineEnd); }
};

// To the nearest twip, halves away from zero: the reader converts back to the
// nearest page unit, so a measure moves by less than half a twip.
int32_t toTwips(int32_t pageUnits) {
    // The product is taken in 64 bits because a large measure times 144 would overflow 32 bits.
    const int64_t scaled = static_cast<int64_t>(pageUnits) * 144;
    // Division truncates toward zero, so half the divisor is added with the sign of the value.
    // 1000 units give 145270 / 2540 = 57 twips, and -1000 give -57.
    return static_cast<int32_t>((scaled + (scaled < 0 ? -1270 : 1270)) / 2540);
}

// A half point is 500 size units, and a positive fraction rounds up: 12000 gives 24, while 10001
// gives 21.
int32_t toHalfPoints(int32_t size) { return static_cast<int32_t>((static_cast<int64_t>(size) + 499) / 500); }

// The result stays within 0 to 255: negative values become 0 and larger ones keep their remainder,
// so 300 gives 44.
int32_t colourComponent(int16_t value) { return value < 0 ? 0 : value % 256; }

// Index in the list, -1 when absent.
int32_t findFont(const RtfTables& tables, int16_t font) {
    for (size_t i = 0; i < tables.fonts.size(); ++i)
        if (tables.fonts[i].font == font) return static_cast<int32_t>(i);
    return -1;
}

// buildRtfTables and colourNumber both search with this, so a colour is looked up by the same test
// that kept the list free of duplicates.
int32_t findColour(const RtfTables& tables, const ColourRecord& colour) {
    for (size_t i = 0; i < tables.colours.size(); ++i)
        if (isSameColour(tables.colours[i], colour)) return static_cast<int32_t>(i);
    return -1;
}

// RTF numbers: 0 for what is not in the lists.
int32_t fontNumber(const RtfTables& tables, int16_t font) {
    // The 0 matters for a base format, whose font buildRtfTables does not add unless the format
    // table also uses it.
    const int32_t i = findFont(tables, font);
    return i < 0 ? 0 : i;
}

int32_t colourNumber(const RtfTables& tables, const ColourRecord& colour) {
    const int32_t i = findColour(tables, colour);
    return i < 0 ? 0 : i;
}

bool sameTabs(const TextFormat& a, const TextFormat& b) {
    if (a.tabCount != b.tabCount) return false;
    // The count is held to the size of the tab array before it serves as an index bound. Both
    // counts are equal here, so one bound does for both formats.
    const int n = a.tabCount < 0 ? 0 : (a.tabCount > kMaxTabStops ? kMaxTabStops : a.tabCount);
    for (int i = 0; i < n; ++i)
        if (a.tabs[i].position != b.tabs[i].position || a.tabs[i].kind != b.tabs[i].kind ||
            a.tabs[i].decimalChar != b.tabs[i].decimalChar)
            return false;
    return true;
}

// In RTF the kind word stands before the \tx it applies to, and a \tx without one is a left tab,
// so other kinds need no word.
const char* tabKindWord(uint8_t kind) {
    switch (kind) {
        case kTabDecimal: return "\\tqdec";
        case kTabCentre: return "\\tqc";
        case kTabRight: return "\\tqr";
        default: return "";
    }
}

// Both lists must be written in index order. Fonts carry their index as \f0, \f1 and so on, but
// colours have no number in RTF: \cf2 means the third entry, found by counting semicolons.
void writeTables(const RtfTables& tables, RtfOut& out) {
    out.put("{\\fonttbl");
    out.endLine();
    // A text font names no character set: readers then take the document's
    // code page (\pca, 850) for its characters, which \cpg850 says once
    // more; a character set number would make them decode the bytes as
    // another code page (0 Windows, 255 the machine's own). A symbol font's
    // bytes are glyph numbers: character set 2 says so.
    for (size_t i = 0; i < tables.fonts.size(); ++i) {
        char buffer[96];
        std::snprintf(buffer, sizeof buffer, "{\\f%d\\fnil%s %s;}", static_cast<int>(i),
                      tables.fonts[i].symbol ? "\\fcharset2" : "\\cpg850", tables.fonts[i].faceName);
        out.put(buffer);
        out.endLine();
    }
    out.put("}");
    out.endLine();
    out.put("{\\colortbl");
    out.endLine();
    for (const ColourRecord& c : tables.colours) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "\\red%d\\green%d\\blue%d;", colourComponent(c.red),
                      colourComponent(c.green), colourComponent(c.blue));
        out.put(buffer);
        out.endLine();
    }
    out.put("}");
    out.endLine();
}

// One character of the text: RTF's own characters escaped, bytes above 127
// (code page 850, as the header says) as hexadecimal characters, since RTF
// readers take the text as 7-bit.
void writeCharacter(char c, RtfOut& out) {
    // char may be signed. Without the conversion a byte such as 0x84 would be negative, miss the
    // test against 0x80 below, and be passed on raw instead of as \'84.
    const uint8_t byte = static_cast<uint8_t>(c);
    switch (c) {
        case '\n':
            // The space ends the control word and is swallowed by the reader; without it a
            // following letter would become part of the word. The line end after it is layout
            // only, as RTF readers ignore line ends in the text.
            out.put("\\par ");
            out.endLine();
            return;
        case '\t': out.put("\\tab "); return;
        case '\\':
        case '{':
        case '}':
            out.putChar('\\');
            out.putChar(c);
            return;
        default: break;
    }
    if (byte >= 0x80) {
        char buffer[8];
        std::snprintf(buffer, sizeof buffer, "\\'%02x", byte);
        out.put(buffer);
        return;
    }
    out.putChar(c);
}

} // namespace

// The tables are cleared first, so they can be reused. Running out of memory leaves as
// std::bad_alloc, which writeRtfText catches.
void buildRtfTables(const FormattedText& view, RtfTables* tables) {
    tables->fonts.clear();
    tables->colours.clear();
    for (int32_t i = 0; i < view.formatCount; ++i) {
        const TextFormat* f = view.formatByIndex(view.owner, i);
        if (findFont(*tables, f->font) < 0) {
            RtfFontEntry entry{};
            entry.font = f->font;
            getFontName(f->font, entry.faceName, &entry.codePage);
            // The id is checked against the font table before the item is fetched. An id outside
            // it leaves the record null, and the font counts as a text font.
            const auto* record = static_cast<const FontRecord*>(
                f->font >= 0 && f->font < fontTable.count ? getArrayItem(&fontTable, f->font) : nullptr);
            entry.symbol = record && (record->symbolFlags & 1);
            tables->fonts.push_back(entry);
        }
        if (findColour(*tables, f->colour) < 0) tables->colours.push_back(f->colour);
    }
}

int16_t writeRtfFormat(const RtfTables& tables, void* context, CharSink sink, int16_t full, const TextFormat* previous,
                       const TextFormat* next) {
    RtfOut out{context, sink, ""};
    // A null `previous` forces the full form. The conditions below test `all` first, so they never
    // read through the null pointer.
    bool all = full || !previous;
    // RTF can add tab stops but not take single ones away, so changed tabs need \pard, which
    // resets the paragraph. That also drops indents, spacing and alignment, hence `all` is set and
    // everything is written again.
    if (all || !sameTabs(*previous, *next)) {
        out.put("\\pard ");
        all = true;
    }
    bool any = false;
    auto word = [&](bool changed, const char* format, int32_t value) {
        if (!all && !changed) return;
        out.word(format, value);
        any = true;
    };
    word(all || next->font != previous->font, "\\f%d", fontNumber(tables, next->font));
    word(all || next->size != previous->size, "\\fs%d", toHalfPoints(next->size));
    word(all || next->lineSpacing != previous->lineSpacing, "\\sl%d", toTwips(next->lineSpacing));
    word(all || next->spaceBefore != previous->spaceBefore, "\\sb%d", toTwips(next->spaceBefore));
    word(all || next->spaceAfter != previous->spaceAfter, "\\sa%d", toTwips(next->spaceAfter));
    word(all || next->leftIndent != previous->leftIndent, "\\li%d", toTwips(next->leftIndent));
    word(all || next->rightIndent != previous->rightIndent, "\\ri%d", toTwips(next->rightIndent));
    word(all || next->firstIndent != previous->firstIndent, "\\fi%d", toTwips(next->firstIndent));
    word(all || !isSameColour(next->colour, previous->colour), "\\cf%d", colourNumber(tables, next->colour));
    // The flags are compared as a whole, so a change of underlining alone repeats the script word
    // too. Superscript wins when both script bits are set.
    if (all || next->charFlags != previous->charFlags) {
        if (next->charFlags & kCharSuperscript)
            out.put("\\super");
        else if (next->charFlags & kCharSubscript)
            out.put("\\sub");
        else
            out.put("\\nosupersub");
        out.put(next->charFlags & kCharUnderline ? "\\ul" : "\\ul0");
        any = true;
    }
    if (all || next->alignment != previous->alignment) {
        // The first alignment bit found decides; with none of the four set no word is written.
        const char* word = nullptr;
        if (next->alignment & kAlignLeft)
            word = "\\ql";
        else if (next->alignment & kAlignCentre)
            word = "\\qc";
        else if (next->alignment & kAlignRight)
            word = "\\qr";
        else if (next->alignment & kAlignJustify)
            word = "\\qj";
        if (word) {
            out.put(word);
            any = true;
        }
    }
    // Tab stops need no comparison of their own here, because any difference has already set `all`
    // above.
    if (all) {
        const int n = next->tabCount < 0 ? 0 : (next->tabCount > kMaxTabStops ? kMaxTabStops : next->tabCount);
        for (int i = 0; i < n; ++i) {
            out.put(tabKindWord(next->tabs[i].kind));
            out.word("\\tx%d", toTwips(next->tabs[i].position));
            any = true;
        }
    }
    // One space separates the last control word from the text. Without it the text "12" after
    // \fs24 would read as \fs2412. When no word was written the space must be left out, or it
    // would become a character of the text.
    if (any) out.putChar(' ');
    return out.ok ? 1 : 0;
}

int16_t writeRtfText(const FormattedText& view, void* context, CharSink sink, int32_t options) {
    RtfTables tables;
    try {
        // The tables are built before anything reaches the sink, so lack of memory here leaves no
        // half-written document.
        buildRtfTables(view, &tables);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    RtfOut out{context, sink, (options & kRtfCrLf) ? "\r\n" : "\n"};
    out.put("{\\rtf1\\pca");
    writeTables(tables, out);
    int32_t runEnd = 0;
    // With no character to write, the base format still goes out in full, so that even an empty
    // document carries a format.
    if (view.length == 0 || view.from >= view.length || view.formatRunAt(view.owner, view.from, &runEnd) < 0) {
        if (out.ok) out.ok = writeRtfFormat(tables, context, sink, 1, nullptr, view.baseFormat) != 0;
    } else {
        const TextFormat* previous = view.baseFormat;
        int32_t last = -1;
        for (int32_t i = view.from; out.ok && i < view.to;) {
            const int32_t index = view.formatRunAt(view.owner, i, &runEnd);
            if (index < 0) break;
            // A run may reach beyond the range. With runs 0 to 10 and 10 to 25 and a range of 5 to
            // 12, the loop writes 5 to 10 and then 10 to 12.
            const int32_t stop = runEnd < view.to ? runEnd : view.to;
            // The first run gets the full format, as `last` is still -1; later ones get only the
            // differences from the format written before. Neighbouring runs with the same index
            // need no control words.
            if (index != last) {
                if (last >= 0) previous = view.formatByIndex(view.owner, last);
                out.ok = writeRtfFormat(tables, context, sink, last < 0 ? 1 : 0, previous,
                                        view.formatByIndex(view.owner, index)) != 0;
                last = index;
            }
            // This loop is what moves `i` on, so formatRunAt must report a run end beyond the
            // offset it was asked about.
            for (; out.ok && i < stop; ++i) writeCharacter(view.text[i], out);
        }
    }
    out.put("}");
    out.endLine();
    return out.ok ? 1 : 0;
}
