// Column-role patterns: short texts such as "X/Y" that give a run of columns
// their roles, read here and applied to a table by hand, on request or after
// an import.
#pragma once
#include <cstdint>

struct TableDocument;

// Longest pattern text (without the NUL) and most items of a pattern.
constexpr int32_t kMaxRolePatternLength = 255;
constexpr int16_t kMaxRolePatternItems = 128;

// Reads a pattern (upper-cased in place) into role indices: items Y, X, Z,
// DEV or ABW (with +, - or X behind), NONE or KEINE, each optionally after
// an axis letter (L or U left, R or O right: 7 is added to the index, no
// role stays none), separated by ',' or '/', blanks allowed around items and
// after the axis letter. The first '/' ends the part used once; repeatStart
// is the index of the first item after it, 0 without one. roles holds
// kMaxRolePatternItems entries. 1 valid (an empty pattern is valid), 0 for a
// text of 256 characters or more, an unknown item or more than 128 items;
// what was read before the fault stays in roles and count.
int16_t parseColumnRolePattern(int16_t* roles, int16_t* count, int16_t* repeatStart, char* pattern);

// Clears the roles of columns firstColumn to endColumn - 1, then gives the
// pattern's roles to that range (with useSelection and more than one cell
// selected: to the selected columns, each at least column 1), walking it
// from the left or from the right. The items before repeatStart are used
// once; the repeating part (the whole pattern without '/') is then used in
// whole copies while a whole copy fits. Column 0 gets no role. Recorded for
// undo; with redraw the changed headers are redrawn. The number of columns
// of the range.
int32_t applyColumnRolePattern(TableDocument* doc, const int16_t* roles, int16_t count, int16_t repeatStart,
                               int32_t firstColumn, int32_t endColumn, int16_t fromLeft, int16_t useSelection,
                               int16_t redraw = 1);

// The roles of newly imported columns firstNewColumn to endColumn - 1, by
// the table's roleOptions: none of 0x80, 0x200, 0x800: cleared; 0x200: the
// table's rolePattern (from the left with 0x400; an invalid pattern is
// reported and what was read of it applied); else 0x80 or 0x800: the role
// kinds of columns 1 to firstNewColumn - 1 in order, on the left axis,
// columns without role passed on only with 0x800. 1.
int16_t assignImportedColumnRoles(TableDocument* doc, int32_t firstNewColumn, int32_t endColumn);

// Parses and applies a pattern to columns 1 to usedColumnCount - 1; an
// invalid pattern is reported and nothing changes. With asEdit it is one
// table edit named "column roles". 1 when applied.
int16_t applyRolePatternText(TableDocument* doc, const char* pattern, int16_t fromLeft, int16_t useSelection,
                             int16_t asEdit);
// Asks for a pattern and its options through the window (askRolePattern),
// starting from the table's rolePattern, then applyRolePatternText. 1 when
// applied, 0 when cancelled or invalid.
int16_t applyRolePatternToTable(TableDocument* doc, int16_t asEdit);
