// The fields (day, month, year, hours, minutes, seconds, hundredths) of a
// date/time format held as a DateToken list, by their letters D M Y h m s c:
// finding, cutting out and putting a field into another format.
#pragma once
#include <cstdint>

#include "framework/resources/dateformat.h"

// Token lists of chart formats hold at most 37 tokens and a terminating 0.
inline constexpr int kDateFormatTokens = 38;

// 1 when the list holds the field of `letter`, with its token kind and the
// index where the field and its trailing separators (' . : /) end (the last
// token of the list when no further field follows); 0, kind 0 and end -1
// otherwise.
int16_t findDateFormatField(const DateToken* list, int16_t* kind, int16_t* end, char letter);
// Appends the field of `letter` of `list` to `out` at *length (which
// advances): the field token with the plain literals that lead it and the
// separators that follow it, or the rest of the list when no field follows.
// `out` holds kDateFormatTokens entries and stays terminated. 1, or 0 when
// the list has no such field.
int16_t extractDateFormatField(DateToken* out, int16_t* length, const DateToken* list, char letter);
// Puts the field tokens (as extractDateFormatField cut them) into `format`
// (kDateFormatTokens entries): in place of the format's own field of that
// letter, else after the nearest preceding field it holds, else in front.
void replaceDateFormatField(DateToken* format, const DateToken* field, char letter);
// 1 when the list holds the field of `letter`.
int16_t hasDateComponent(const DateToken* list, char letter);
// The nearest field before / after `letter` in the order "DMYhmsc" that the
// list holds, or 0.
char precedingDateComponent(const DateToken* list, char letter);
char followingDateComponent(const DateToken* list, char letter);
// Appends the source tokens to the end of dest (kDateFormatTokens entries),
// cut to 37 tokens and the terminator.
void appendDateTokens(DateToken* dest, const DateToken* source);
