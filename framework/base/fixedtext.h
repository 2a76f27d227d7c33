// Texts in fixed character fields of records: a bounded copy that always
// ends the text and clears the rest of the field, so that a record written
// to a file carries no stale bytes.
#pragma once
#include <cstddef>

// Copies at most size - 1 bytes of `text` into the field `out` of `size`
// bytes and fills the rest of the field with zeros. Nothing for size 0.
void copyFixedText(char* out, size_t size, const char* text);

template <size_t N>
void copyFixedText(char (&out)[N], const char* text) {
    copyFixedText(out, N, text);
}
