// A self-contained copy of a range of a TextEditor (characters and their
// formats), kept by delete steps so that undoing a deletion restores the
// text with its formats exactly.
//
// Layout (native byte order, memory only): int32 n, n characters, int32 run
// count, then per run int32 length and the TextFormat record.
#pragma once
#include <cstdint>

struct TextEditor;

// Bytes needed for the range [start, start + length).
int32_t measureTextSnapshot(const TextEditor* editor, int32_t start, int32_t length);
// Writes the range into `out` (measureTextSnapshot bytes).
void writeTextSnapshot(const TextEditor* editor, int32_t start, int32_t length, char* out);
// Inserts a snapshot at the cursor, replacing the selection, as one
// undoable insertion whose characters get their stored formats. 1 or 0.
int16_t insertTextSnapshot(TextEditor* editor, const char* snapshot, int32_t size);
