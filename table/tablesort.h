// Sorting the lines of a table by the cells of one column.
#pragma once
#include <cstdint>

struct TableDocument;

// One line's sort key: its cell text in the sort column (null for an empty
// cell), the number at the start of the text (0 without one; read only when
// sorting by number) and the line.
struct TableSortKey {
    const char* text;
    double number;
    int32_t line;
};

// Comparators of two TableSortKeys. Empty cells (no text or a text whose
// first byte is NUL) are equal to each other and come after the others;
// otherwise by the numbers ascending, or the texts byte by byte. The
// descending ones exchange a and b, so empty cells come first.
int16_t compareCellNumbers(const void* a, const void* b);
int16_t compareCellTexts(const void* a, const void* b);
int16_t compareCellNumbersDescending(const void* a, const void* b);
int16_t compareCellTextsDescending(const void* a, const void* b);

// Sorts lines 1 to the last used line (the last line when none is used) by
// the cells of the column; whole lines move together, the cells are moved,
// not stored again, so nothing is recorded, and line 0 and the line records
// (heights, chosen flags) stay. Not stable. Nothing happens with fewer than
// 2 lines or a column outside the table. 1, or 0 when memory ran out (the
// alert shown; the columns sorted so far stay sorted).
int16_t sortTableLines(TableDocument* doc, int16_t ascending, int16_t byNumber, int32_t column);

// The sort command without its dialog: a column not below the column count
// is refused with its alert; otherwise one table edit ("Sort") records the
// whole table, sorts and redraws. 1, or 0.
int16_t sortTableByColumnWith(TableDocument* doc, int16_t ascending, int16_t byNumber, int32_t column);
