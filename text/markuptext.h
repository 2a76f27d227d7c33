// Markup of whole texts: writing a range of formatted text as markup and
// reading markup into characters with formats.
#pragma once
#include <cstdint>

#include "text/charsink.h"
#include "text/formattedtext.h"

// Writes the range of the view as markup. The view's base format is the start
// format when the caller has one (hasStart). With formatOut the markup is
// relative to the format it receives (the base format, or without a start
// format the format of the first character), else self-contained with the
// full tags first. 1, or 0 when the sink refused.
int16_t writeMarkupText(const FormattedText& view, void* context, CharSink sink, TextFormat* formatOut, bool hasStart);

// Reads counted markup (a zero byte also ends it) and hands its characters
// to the inserter in runs of one format. The format starts as `start`; the
// font an empty face name returns to starts as startFont. *inserted tells
// whether any character was handed on. 1, or 0 as soon as an insertion
// failed.
int16_t readMarkupText(const char* text, int32_t length, const TextFormat& start, int16_t startFont, TextInserter* out,
                       bool* inserted);
