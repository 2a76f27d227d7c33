// The texts of one table column, stored sparsely in pages of 32 lines: a
// column costs only the pages that hold a cell, whatever the table's size.
// Short texts (numbers, dates, most words) live in the page itself, so that
// storing one costs no allocation of its own.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

constexpr int32_t kCellPageShift = 5;
constexpr int32_t kCellPageLines = 1 << kCellPageShift;
// Texts shorter than this (without the NUL) are kept in their slot.
constexpr int32_t kInlineCellBytes = 16;

// One cell of a page: a text of its own block (allocMem), or a short text
// with its NUL in place.
union CellSlot {
    char* block;
    char bytes[kInlineCellBytes];
};

// One page: the texts of lines first .. first + 31. Only the filled lines
// have a slot, packed in line order (line k's slot is the number of filled
// lines before it), so that a page of one cell costs one slot, not 32.
struct CellPage {
    int32_t first;
    int32_t used;        // filled slots
    uint32_t filled;     // bit k: line first + k holds a text
    uint32_t inlineText; // bit k: that text is held in place
    int32_t capacity;    // slots allocated, 1 to 32, grown by doubling
    std::unique_ptr<CellSlot[]> slots;
};

// Owns its pages and the texts in them (the blocks of allocMem, released with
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

// The text of a line, or null for an empty cell. Valid until the cell changes
// or the column's lines are moved, reordered or cleared.
char* cellTextAt(const CellColumn& column, int32_t line);
// Stores a copy of `length` (0 or more) bytes plus a NUL as the line's text
// (null bytes empty the cell) and frees the text it replaces; `bytes` may
// be the cell's own text. Returns the stored text (null for an emptied cell).
// Throws std::bad_alloc (the column unchanged) when memory cannot be had.
char* storeCellBytes(CellColumn& column, int32_t line, const char* bytes, int32_t length);
// Stores text, a block of allocMem that the column takes over (null empties
// the cell), and returns the text it replaces as a block of allocMem that
// the caller now owns. Throws std::bad_alloc (the column unchanged, the text
// still the caller's) when memory cannot be had.
char* replaceCellText(CellColumn& column, int32_t line, char* text);
// A text taken out of its cell with its storage, to be put into another
// cell without a copy.
struct MovedText {
    CellSlot slot{};
    bool filled = false;
    bool inlineText = false;
};
// Empties the cell and hands its text over; never allocates.
MovedText takeCellText(CellColumn& column, int32_t line);
// Puts a taken text into a cell (freeing the text there) and empties
// `text`. Throws std::bad_alloc when a page cannot be had; the text then
// stays in `text`.
void placeCellText(CellColumn& column, int32_t line, MovedText* text);
// Frees a taken text that found no place.
void freeMovedText(MovedText* text);
// Frees the texts of lines `lines` and beyond.
void truncateCells(CellColumn& column, int32_t lines);
// Frees every text.
void clearCells(CellColumn& column);
// The bytes the column holds for its pages and slots (the texts of their
// own blocks not counted): memory follows the filled cells.
int64_t getCellColumnBytes(const CellColumn& column);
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
