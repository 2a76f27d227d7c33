// Editing NUL-terminated texts in place in fixed buffers.
#pragma once
#include <cstdint>

// Inserts `c` before `position` (clipped to the text's end). The buffer must
// have room for one more character.
void insertChar(char* text, int16_t position, char c);
// Removes the character at `position`; a position outside the text does nothing.
void deleteChar(char* text, int16_t position);
// Replaces every occurrence of `find` (left to right, no overlaps) by
// `replacement`, in place. `size` is the longest text, without terminator,
// that the buffer takes: when the result would be longer nothing changes and
// the result is 0. 1 otherwise, also when nothing was found or an argument is
// null or `find` is empty.
int16_t replaceAllInBuffer(char* text, int32_t size, const char* find, const char* replacement);
