// The shared format table and the runs of a TextEditor: interning formats,
// finding, splitting, resizing, removing and inserting runs.
#pragma once
#include <cstdint>

#include "text/texteditor.h"

FormatEntry* getFormatEntry(const TextEditor* editor, int32_t index);
TextRun* getRun(const TextEditor* editor, int32_t index);
int32_t getRunCount(const TextEditor* editor);

// Index of an equal entry (its count raised), else a new entry with count 1;
// -1 and error kEditorNoMemory when memory runs out.
int32_t internFormat(TextEditor* editor, const TextFormat* format);
// Lowers the count; at 0 the entry goes and run indexes above it drop by 1.
void releaseFormat(TextEditor* editor, int32_t index);
// Run containing the offset; -1 for a negative offset, an empty text or an
// offset at or past the end.
int32_t findRun(const TextEditor* editor, int32_t offset);
// Cuts the run at the offset when it lies inside one; 1, or 0 with error
// kEditorNoMemory (runs unchanged).
int16_t splitRunAt(TextEditor* editor, int32_t offset);
// Adds delta to the run's length and to the start of every later run; with
// removeEmpty an emptied run is removed and its format released.
void resizeRun(TextEditor* editor, int32_t index, int32_t delta, int16_t removeEmpty);
// Takes n characters at the offset out of the runs.
void removeRunRange(TextEditor* editor, int32_t offset, int32_t n);
// Gives n characters just inserted at the offset the format. 1, or 0 with
// error kEditorNoMemory (runs unchanged).
int16_t insertRunRange(TextEditor* editor, int32_t offset, int32_t n, const TextFormat* format);
// The format of the paragraph that holds the offset: the format of the
// character after the previous newline; the base format outside the text.
const TextFormat* getParagraphFormat(const TextEditor* editor, int32_t offset);
// The format of the character at the offset, or the base format.
const TextFormat* getCharFormat(const TextEditor* editor, int32_t offset);
// The format index of the character at the offset, -1 outside the runs.
int32_t getFormatIndexAt(const TextEditor* editor, int32_t offset);
