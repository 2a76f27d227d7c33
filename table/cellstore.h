// The texts of one table column, stored sparsely in pages of 32 lines: a
// column costs only the pages that hold a cell, whatever the table's size.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

constexpr int32_t kCellPageShift = 5;
constexpr int32_t kCellPageLines = 1 << kCellPageShift;

// One page: the texts of lines first .. first + 31 (null: empty cell).
struct CellPage {
    int32_t first;
    int32_t used; // non-null slots
    char* text[kCellPageLines];
};

// Owns its pages and the texts in them (blocks of allocMem, released with
// freeMem). Pages are kept sorted by their first line and freed when their
// last text goes, so memory follows the filled cells. Moves, never copies.
struct CellColumn {
    std::vector<std::unique_ptr<CellPage>> pages;
    mutable int32_t lastPage = 0; // index of the page found last (sequential access)

    CellColumn() = default;
    CellColumn(CellColumn&&) noexcept = default;
    CellColumn& operator=(CellColumn&&) noexcept = default;
    CellColumn(const CellColumn&) = delete;
    CellColumn& operator=(const CellColumn&) = delete;
    ~CellColumn();
};

// The text of a line, or null for an empty cell.
char* cellTextAt(const CellColumn& column, int32_t line);
// Stores text (owned by the column from now on; null empties the cell) and
// returns the text it replaces, which the caller now owns. Throws
// std::bad_alloc when a new page cannot be had (the column unchanged).
char* replaceCellText(CellColumn& column, int32_t line, char* text);
// Frees the texts of lines `lines` and beyond.
void truncateCells(CellColumn& column, int32_t lines);
// Frees every text.
void clearCells(CellColumn& column);
// The first filled cell at or after *line, whose line goes to *line; null
// when there is none.
const char* nextFilledCell(const CellColumn& column, int32_t* line);
// The last filled cell at or before *line, whose line goes to *line; null
// when there is none.
const char* previousFilledCell(const CellColumn& column, int32_t* line);
// Number of filled cells.
int64_t countFilledCells(const CellColumn& column);
// Moves the texts of lines first..last so that line first lands on line
// `to`: the texts they overwrite are freed, and the lines they leave become
// empty unless a moved text lands there. The column is rebuilt in one pass
// over its filled cells. Throws std::bad_alloc (the column unchanged) when
// its new pages cannot be had.
void moveCellLines(CellColumn& column, int32_t first, int32_t last, int32_t to);
// Reorders lines first..last: the text of line first + i goes to line
// newPlace[i]; newPlace is a permutation of first..last. Rebuilt in one pass; throws std::bad_alloc
// (the column unchanged) when its new pages cannot be had.
void permuteCellLines(CellColumn& column, int32_t first, int32_t last, const int32_t* newPlace);
// Frees the texts of lines first..last.
void clearCellLines(CellColumn& column, int32_t first, int32_t last);
