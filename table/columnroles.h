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

// One role of a bulk assignment: the column and its role index 0..14.
struct ColumnRoleAssignment {
    int32_t column;
    int16_t roleIndex;
};

// The roles of many columns at once, with the same result as clearing the
// roles of the columns clearFirst to clearEnd - 1 and of every assigned
// column, then calling setColumnRole for each assignment in order: a new
// role is numbered after the columns that have its kind already, the others
// of a cleared kind close up. Computed in one pass over the columns and
// stored field by field (recorded for undo), so that a pattern over a
// million columns stays linear. Marks the table modified; with redraw the
// headers of changed columns are redrawn. 1, or 0 when a change could not be
// recorded.
int16_t setColumnRoles(TableDocument* doc, int32_t clearFirst, int32_t clearEnd, const ColumnRoleAssignment* roles,
                       int32_t count, int16_t redraw);

// The role kind 0..7 (0 none) for every column from first to last, column 0
// left out: a column on the right-hand axis gets the kind's right-axis index,
// kind 0 clears the role. Renumbers as setColumnRoles does, in one pass, and
// is one table edit with the menu text "Column roles". 1, or 0 for a kind
// outside 0..7 or a change that could not be recorded (what was done stays
// undoable).
int16_t setColumnsRole(TableDocument* doc, int32_t first, int32_t last, uint8_t kind);
// Sets (right 1) or clears the right-axis bit of every column from first to
// last, column 0 left out, roles and ordinals kept; one table edit "Column
// roles". 1, or 0 when a change could not be recorded.
int16_t setColumnsAxis(TableDocument* doc, int32_t first, int32_t last, int16_t right);
// The role kind / right-axis bit that every column from first to last
// (column 0 left out, cut to the table) shares; -1 when they differ or no
// column is in the range.
int16_t commonColumnRoleKind(const TableDocument* doc, int32_t first, int32_t last);
int16_t commonColumnAxis(const TableDocument* doc, int32_t first, int32_t last);
