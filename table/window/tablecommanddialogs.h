// The table commands that ask first: sorting, filling a series,
// reformatting numbers and the titles, each with its dialog and the choices
// the dialogs remember (tableCommandSettings). A dialog refuses an entry it
// cannot use with a message and stays open; Cancel or Esc changes nothing.
// Each takes the document of the table window the command came from.
#pragma once
#include <cstdint>

struct TableDocument;

// Sorts the lines by a column (command 78): the order, numbers or texts and
// the column, which starts as the column of the selection's first corner;
// then one table edit ("Sort"). 1 when sorted, 0 when cancelled or failed.
int16_t sortTableByColumn(TableDocument* doc);
// Fills the column of the selection's first corner (command 72) with the
// month names or a number series: start, end, step, decimals and the
// decimal point; then one table edit ("Fill series"). 1, or 0.
int16_t fillSeries(TableDocument* doc);
// Reformats the number texts of the selection (command 77): decimals, round,
// pad with zeros, decimal comma; then one table edit ("Reformat numbers").
// 1, or 0.
int16_t reformatNumbers(TableDocument* doc);
// Edits the three titles (command 71) in one table edit ("Titles"). 1, or 0.
int16_t editTableTitles(TableDocument* doc);
