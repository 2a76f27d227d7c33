// Owned strings: a char* field that holds null or a NUL-terminated block of
// allocMem, owned by the record that holds the field and freed with freeMem.
#pragma once
#include <cstdint>

// Replaces the owned string by a fresh copy of `text` (which may be the owned
// string itself) and releases the old one; a null text releases and stores
// null. 1, or 0 when the copy cannot be allocated (the old string stays).
int16_t setString(char** owned, const char* text);

// Replaces every occurrence of `find`, scanning left to right without
// overlaps, by `replacement` (empty removes them), in a new block that takes
// the old one's place. Nothing changes when the owned string, `find` or
// `replacement` is null, or the owned string or `find` is empty, or nothing
// is found. 1, or 0 when memory ran out (the old string stays).
int16_t replaceInString(char** owned, const char* find, const char* replacement);

// Replaces `count` characters at `position` by `text` in a new block;
// position = length and count 0 appends. A null owned string becomes a copy
// of the text. Position and count are clipped to the string. 1, or 0 when
// memory ran out (the old string stays).
int16_t spliceString(char** owned, const char* text, int32_t position, int32_t count);
