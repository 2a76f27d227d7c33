// Markup and TextEditors: writing an editor's text as markup, reading markup
// into an editor, and the routines that lay markup out in a temporary editor
// to measure, rescale or split it.
#pragma once
#include <cstdint>

#include "framework/base/dynarray.h"
#include "text/charsink.h"
#include "text/texteditor.h"

// Writes the text (the selection, or all) as markup: relative to the format
// that formatOut receives, or self-contained without formatOut. A start
// format first becomes the editor's base format. 1, or 0 when the sink
// refused.
int16_t writeEditorMarkup(TextEditor* editor, void* context, CharSink sink, TextFormat* formatOut,
                          const TextFormat* startFormat, int16_t selectionOnly);
// Characters writeEditorMarkup produces with these arguments.
int32_t getEditorMarkupLength(TextEditor* editor, TextFormat* formatOut, const TextFormat* startFormat,
                              int16_t selectionOnly);
// Writes at most size characters, no closing zero; 1 when all fitted.
int16_t getEditorMarkup(TextEditor* editor, char* buffer, int32_t size, TextFormat* formatOut,
                        const TextFormat* startFormat, int16_t selectionOnly);

// Inserts markup at the cursor, replacing the selection. The format starts
// as the start format (which becomes the base format of an empty editor), or
// as the typing format. 1, or 0 when an insertion failed.
int16_t parseEditorMarkup(TextEditor* editor, CharSource source, void* sourceContext, const TextFormat* startFormat);
// parseEditorMarkup over a counted text (a zero byte also ends it).
int16_t loadEditorMarkup(TextEditor* editor, const char* text, int32_t length, const TextFormat* startFormat);

// New string (freeMem): the full tags of format 1 (when given and omit is
// null), text 1, the full tags of format 2 (when given), text 2. 1, or 0
// when memory ran out.
int16_t composeMarkup(const void* omit, char** out, const TextFormat* format1, const char* text1,
                      const TextFormat* format2, const char* text2);

// Lays the markup out in a temporary editor: width (in: the wrap width, or
// the least width without wrapping) and height in drawing units of the
// context. 1, or 0 when memory ran out.
int16_t measureMarkup(Vgc* vgc, const char* markup, const TextFormat* startFormat, int32_t* width, int32_t* height,
                      int16_t wrap);
// Multiplies sizes, spacings, indents and tab positions of the base format
// and of every format table entry by the factor, rounded to nearest.
void scaleEditorSizes(TextEditor* editor, double factor);
// Replaces the markup by a rescaled one relative to the rescaled start
// format, which the start format receives. 1 or 0.
int16_t scaleMarkupSizes(Vgc* vgc, TextFormat* startFormat, char** markup, double factor);
// Splits at the last occurrence of the separator in the plain text: left and
// right receive new self-contained markup (freeMem). Without the separator
// left is empty and right the whole text. 1 or 0.
int16_t splitMarkupAtLast(Vgc* vgc, const TextFormat* startFormat, const char* markup, char separator, char** left,
                          char** right);
// Appends (to a DynArray of TextFormat) the format of each run in the range;
// a range on no run appends the base format. 1, or 0 with the array freed.
int16_t collectRangeFormats(DynArray* formats, const TextEditor* editor, int16_t selectionOnly);
