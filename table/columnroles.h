// Giving a column a role and keeping the ordinals of each role kind counted
// from 1 over the columns.
#pragma once
#include <cstdint>

struct TableDocument;

// Gives the column the role index 0..14 (the kinds 1..7, plus 7 on the
// right-hand axis; 0 and column 0 clear the role) and renumbers the columns
// of the old and the new role kind; marks the table modified; with redraw
// the column's role band is redrawn. Every change is recorded for undo. 1, or
// 0 for a column outside the table, an index outside 0..14 or a change that
// could not be recorded.
int16_t setColumnRole(TableDocument* doc, int32_t column, int16_t roleIndex, int16_t redraw);

// remove: the columns from 1 on with the column's kind and a higher ordinal
// move down by one, and the column loses its role. Otherwise (add): the
// column's ordinal becomes the number of columns from 1 on of its kind, itself
// included. With redraw the headers of changed columns are redrawn. 1, or 0
// when a change could not be recorded.
int16_t renumberRole(TableDocument* doc, int32_t column, int16_t remove, int16_t redraw);
