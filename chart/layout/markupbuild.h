// Markup texts that the chart layout composes at run time: a style put in
// front of a text, two texts joined under the override bits of a font block,
// a number wrapped in the prefix and suffix of its label format, labels left
// out because the user listed them, and the count of size and font tags.
//
// Every heap text built here belongs to the caller, who frees it with
// freeMem. Font blocks are ChartTextStyle records (override bits in `flags`,
// chart/layout/chartnames.h); label formats are NumberLabelFormat records.
#pragma once
#include <cstdint>

#include "chart/model/chartparts.h"
#include "text/charstyle.h"

// A new heap text in *out: "/fc{code}/fo{face}/p{size}/c{r,g,b,k}/l{spacing}"
// + text, the face name and code from the font manager. *out is not freed
// first. 1, or 0 with *out null.
int16_t makeStyledText(char** out, const char* text, const CharStyle& style);
// Replaces *out (freed) by "/fc{}/fo{}/p{}/l{}/c{}" + "/su", "/sd" or "/sn"
// (flags 0x2, 0x4) + "/u1" or "/u0" (flag 0x1) + text. The text may be *out
// itself. 1, or 0 with *out null (the old text freed all the same).
int16_t makeFullStyledText(char** out, const char* text, const CharStyle& style);

// A new heap text in *out: the first text then the second, each without its
// line spacing, spacing, indent and alignment tags, and without its font,
// size or colour tags where the block's override bits 0x20, 0x40, 0x80 say
// so. Escaped slashes stay escaped. 1, or 0 with *out null.
int16_t joinMarkupTexts(char** out, const char* first, const char* second, const ChartTextStyle& fontBlock);

// Writes prefix + text + suffix of the label format into out (outSize
// bytes): with a prefix, the text gets the block's style and the prefix is
// joined in front; a suffix is joined behind. Null and empty prefix and
// suffix count as none. 1, or 0 (out then empty) when memory runs out or the
// label does not fit.
int16_t composeAffixedLabel(char* out, int32_t outSize, const char* text, const NumberLabelFormat& format,
                            const ChartTextStyle& fontBlock);

// The bytes a label buffer of the format needs for any number: the number
// text, the prefix and suffix and the style tags between them.
int32_t getLabelTextSize(const NumberLabelFormat& format);

// The finished label of a number in out (outSize bytes, getLabelTextSize):
// the number in the format with its exponent as a superscript, empty when
// the label list holds it, else wrapped in prefix and suffix. A label that
// cannot be built leaves out empty.
void formatLabelNumber(char* out, int32_t outSize, double value, const NumberLabelFormat& format,
                       const char* labelList);

// 1 when the number text, read back as a user types it (the dot 0xFA as '*',
// "/su" as '^', cut at the first "/sn"), is an item of the '#'-separated
// label list; 0 for a null or empty list and when memory runs out.
int16_t isSuppressedLabel(const char* numberText, const char* labelList);
// 1 when the text equals an item of the '#'-separated list (compared as it
// stands; items over 1023 characters match nothing); a trailing '#' ends the
// list.
int16_t isInHashList(const char* text, const char* list);

// The number of size tags "/p{" and of font tags "/fo{" (or of the older
// "/f{" when the text has no "/fo{" tag) in a markup text; an escaped slash
// "//" starts no tag. 0 for null; at most 32767.
int16_t countSizeTags(const char* text);
int16_t countFontTags(const char* text);
