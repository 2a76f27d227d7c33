// The three free titles of a table.
#pragma once
#include <cstdint>

struct TableDocument;

// Records the old titles for undo, marks the table modified and copies the
// three texts (each cut to 128 characters; null counts as empty). 1, or 0
// when the undo entry cannot be recorded (titles unchanged).
int16_t setTableTitles(TableDocument* doc, const char* const titles[3]);
