// Inserting and deleting lines and columns at the selection. Lines and
// columns are moved, not removed: deleting empties the places at the end of
// the table and keeps its size. Each is one table edit.
#pragma once
#include <cstdint>

struct TableDocument;

// Inserts as many empty lines as are selected in front of the first
// selected one; the table grows by that many lines (before the edit, so an
// undo keeps the size). With selectedColumnsOnly only the cells of the
// selected columns move and the chosen flags stay; otherwise whole lines
// move with their flags and the new lines are chosen. 1, or 0 when the table
// cannot grow or a change cannot be recorded (alerted).
int16_t insertLines(TableDocument* doc, int16_t selectedColumnsOnly);
// Deletes the selected lines: the lines below move up, the last lines of the
// table become empty (and chosen, without selectedColumnsOnly). 1 or 0.
int16_t deleteLines(TableDocument* doc, int16_t selectedColumnsOnly);
// Inserts one empty column, as wide as the column it is put in front of, in
// front of the selection's first column; the formulas' column references
// follow their data. 1 or 0.
int16_t insertColumn(TableDocument* doc);
// Deletes the selected columns: the later ones move left with their widths,
// roles and formulas, the freed columns at the end get the default width and
// no role; the roles of the deleted ones are taken out of their numbering and
// the formulas' references follow their data. A formula that referred to a
// deleted column refers to the column before the deleted ones afterwards:
// one message names the formula columns concerned. 1 or 0.
int16_t deleteColumns(TableDocument* doc);
