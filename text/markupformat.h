// Formats and markup tags: the tags that describe a TextFormat (whole or its
// changes against another), and the change a read tag makes to a format.
#pragma once
#include <cstdint>

#include "text/charsink.h"
#include "text/markuptag.h"
#include "text/textformat.h"

// Writes the tags of the fields of `next` that differ from `previous` (all
// of them with full; previous may then be null), in the order font, size,
// line spacing, space before and after, indents, colour, character flags,
// alignment. 1, or 0 when the sink refused.
int16_t writeFormatCodes(void* context, CharSink sink, int16_t full, const TextFormat* previous,
                         const TextFormat* next);

// What a markup reader keeps besides the current format: the font that the
// latest font tag replaced, to which an empty face name returns.
struct MarkupFontMemory {
    int16_t replacedFont;
};

// Applies a read tag to the format. Face names are looked up in the font
// manager (a missing font replaced through the font map).
void applyMarkupTag(const MarkupToken& token, TextFormat* format, MarkupFontMemory* memory);
