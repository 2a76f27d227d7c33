// The control words the RTF reader knows, with what each one does.
#pragma once
#include <cstdint>
#include <string_view>

enum class RtfWordKind : uint8_t {
    character,   // inserts the character `value`
    destination, // the group's text goes to destination `value` (1 skip, 2 fonts, 3 colours)
    binary,      // the word's number of raw bytes follows
    font,
    fontSize,
    underline,
    bold,
    italic,
    superscript,
    subscript,
    noScript,
    plain,
    justification,
    paragraphDefault,
    spaceBefore,
    spaceAfter,
    lineSpacing,
    leftIndent,
    rightIndent,
    firstIndent,
    tabStop,
    tabKind,
    red,
    green,
    blue,
    colour,
    charset,
    defaultFont,
    fontCharset,
    fontName,
    cell,        // ends a table cell: a tab between two cells
    row,         // ends a table row: a line end
    unicode,     // the character of the code point `number`, its fallback skipped
    unicodeSkip, // how many fallback characters follow a \u character
};

// One control word: without a number (or always) the property takes `value`.
struct RtfWord {
    std::string_view name;
    RtfWordKind kind;
    int16_t value;
    bool always;
};

// The word of that name (case-sensitive), or null.
const RtfWord* findRtfWord(std::string_view name);
// The table in name order, for checks.
const RtfWord* getRtfWords(int32_t* count);
