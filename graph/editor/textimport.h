// Texts from other programs made into text elements: a plain-text file or
// rich text (RTF) in memory, each becoming one new text element in the
// document's current element list.
#pragma once
#include <cstdint>

struct GraphDocument;

// Results of the text imports.
inline constexpr int16_t kTextImported = 1;
inline constexpr int16_t kTextNotLoaded = -1;      // the element is there, its text could not be loaded
inline constexpr int16_t kTextElementMissing = -2; // no element (after the out-of-memory box)

// A text element at (0, 0), 64000 wide and high, no outline, no fill, in the
// program's default text format, with the file's text in it. A file that
// cannot be read is reported by the text engine. The element stays in the
// list in both cases but kTextElementMissing.
int16_t importPlainText(GraphDocument* document, const char* path);
// The same with the `length` bytes of RTF at `text`, read over the default
// text format.
int16_t importRichText(GraphDocument* document, const char* text, int32_t length);
