// The go to cell command: a small dialog chooses the anchor, the other
// corner of the selection, the first or the last cell of the table, or a
// cell by its column and line; the cell becomes the selection and is opened
// for editing. GUI thread.
#pragma once
#include <cstdint>

struct QplWindow;

// The choices of the dialog, remembered from one use to the next.
namespace gotochoice {
constexpr int16_t anchor = 1, otherCorner = 2, firstCell = 3, lastCell = 4, cellByNumber = 5;
} // namespace gotochoice

// Global: the last choice of the dialog, shared by every table window of
// the run (a gotochoice value).
extern int16_t goToCellChoice;

// Runs the dialog; on OK the chosen cell, cut to the table, becomes the
// selection, is scrolled into view and is opened in the cell editor with
// its text. 1 when the dialog ended with OK.
int16_t goToCell(QplWindow* window);
