// Measuring cell texts in the table font: plain texts by the cached character
// advances, rich texts through the text engine.
#pragma once
#include <cstdint>

struct TableDocument;

// 1 when the text holds no '/', carriage return or line feed and is shorter
// than 254 characters: drawn directly, without the text engine.
int16_t isPlainCellText(const char* text);
// Sum of the advances of the text's characters.
int32_t plainTextWidth(const TableDocument* doc, const char* text);
// Width and height of a cell text in pixels. A null text has width 0; the
// height starts at defaultLineHeight - 4 and rich texts add 1.
void measureCellText(const TableDocument* doc, const char* text, int32_t* width, int32_t* height);
// measureCellText of the text that storing `length` bytes gives (up to a NUL
// among them; nothing for a length of 0 or less).
void measureCellBytes(const TableDocument* doc, const char* bytes, int32_t length, int32_t* width, int32_t* height);
