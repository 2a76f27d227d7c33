// The table font.
#pragma once
#include <cstdint>

struct TableDocument;

// Records the old font for undo, stores the new font id and size and has the
// view lay the table out again in it (relayoutTable of the window
// operations). 1, or 0 when the undo entry cannot be recorded (nothing
// changed).
int16_t setTableFont(TableDocument* doc, int16_t fontId, int32_t size);
