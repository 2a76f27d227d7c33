// The texts of one table column, stored sparsely in pages of 32 lines: a
// column costs only the pages that hold a cell, whatever the table's size.
// Short texts (dates, most words) live in the page itself and numbers written
// as their own shortest text as their 8 bytes, so that storing one costs no
// allocation of its own.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

constexpr int32_t kCellPageShift = 5;
constexpr int32_t kCellPageLines = 1 << kCellPageShift;
// Texts shorter than this (without the NUL) are kept in the page itself.
constexpr int32_t kInlineCellBytes = 16;

// Eight bytes of a page: a number, the pointer to a text of its own block
// (allocMem), or up to 7 bytes of a text with its NUL. A text of 8 to 15
// bytes takes two units in a row.
union CellUnit {
    double number;
    char* block;
    char bytes[8];
    CellUnit* next; // a free run of the column's arena
};

// One page: the cells of lines first .. first + 31. Only the filled lines
// have units, packed in line order: line k's units start after those of the
// filled lines before it (one each, two for a wide text).
struct CellPage {
    int32_t first;
    uint32_t filled;   // bit k: line first + k holds a text
    uint32_t wide;     // bit k: a text of 8 to 15 bytes in two units
    uint32_t number;   // bit k: a number whose shortest text is the cell's text
    uint32_t block;    // bit k: a pointer to a text of its own block
    int32_t sizeClass; // room for 1 << (sizeClass & 15) units; 16: units of their own (new[])
    CellUnit* units;
};

// The units of a column's pages from its second page on, cut from chunks
// that the column owns, in runs of 1, 2, 4 .. 64 units; a run given back
// waits in its size's free list for the next page of the column. Storing a
// cell therefore costs no allocation of its own, and the chunks go when the
// column is emptied or its lines are rebuilt. A column of one page (a title,
// a line of many fields) has no arena: its page holds units of its own.
// Chunks grow from 16 bytes to 64 KiB from the heap; a column past 2 MiB
// takes chunks of 2 MiB from the system.
struct CellChunkRelease {
    bool large = false; // a large block of the system, not new[]
    void operator()(CellUnit* units) const;
};
using CellChunk = std::unique_ptr<CellUnit[], CellChunkRelease>;
struct CellArena {
    static constexpr int32_t kClasses = 7;
    std::vector<CellChunk> chunks;
    CellUnit* free[kClasses] = {};
    CellUnit* fresh = nullptr; // the untouched rest of the last chunk
    int64_t freshUnits = 0;
    int64_t totalUnits = 0; // in all chunks
};

// Owns its pages and the texts in them (the blocks of allocMem, released with
// freeMem). Pages are kept sorted by their first line and dropped when their
// last text goes, so memory follows the filled cells. Moves, never copies.
struct CellColumn {
    std::vector<CellPage> pages;
    std::unique_ptr<CellArena> arena; // made with the column's second page
    mutable int32_t lastPage = 0;     // index of the page found last (sequential access)

    CellColumn() = default;
    CellColumn(CellColumn&& other) noexcept;
    CellColumn& operator=(CellColumn&& other) noexcept; // frees the texts held before
    CellColumn(const CellColumn&) = delete;
    CellColumn& operator=(const CellColumn&) = delete;
    ~CellColumn();
};

// A cell's content outside its page.
struct CellValue {
    CellUnit units[2];
    uint8_t kind; // cellkind::
};
namespace cellkind {
constexpr uint8_t shortText = 0; // one unit in place
constexpr uint8_t wideText = 1;  // two units in place
constexpr uint8_t number = 2;
constexpr uint8_t block = 3;
} // namespace cellkind

// Reading: the text of a cell that holds a number is written on reading into
// one of kNumberTexts buffers of the reading thread, used in turn; it stays
// valid for the next kNumberTexts - 1 reads of such cells. Code that keeps
// more texts at once than that copies them. Other texts stay valid until the
// column changes.
constexpr int32_t kNumberTexts = 64;

// The text of a line, or null for an empty cell. Valid until the cell changes
// or the column's lines are moved, reordered or cleared.
char* cellTextAt(const CellColumn& column, int32_t line);
// Stores a copy of `length` (0 or more) bytes plus a NUL as the line's text
// (null bytes empty the cell) and frees the text it replaces; `bytes` may
// be the cell's own text. A text that is a number's own shortest text (see
// roundtriptext.h) of 8 bytes or more is kept as the number. Returns the
// stored text (null for an emptied cell).
// Throws std::bad_alloc (the column unchanged) when memory cannot be had.
char* storeCellBytes(CellColumn& column, int32_t line, const char* bytes, int32_t length);
// One cell of a run for storeCellRun: `length` bytes (a length of 0 or
// less, or null bytes, empties the cell).
struct CellBytes {
    int32_t line;
    int32_t length;
    const char* bytes;
};
// Widths that storing a run measures on the way: with advances (of each
// character), widths[j] becomes the sum of the advances of cell j's text
// when it is kept as a number, else -1 (count entries).
struct RunWidths {
    const int32_t* advances = nullptr;
    int32_t* widths = nullptr;
};
// Stores the cells, whose lines rise strictly, as storeCellBytes would one
// after the other, a page at a time: a page that is new, or whose filled
// lines all lie before the run's cells in it, takes them in one pass without
// moving units; other pages take them cell by cell. The bytes must not be
// texts of the column. Throws std::bad_alloc when memory cannot be had: the
// cells before *stored are then stored, the others not.
void storeCellRun(CellColumn& column, const CellBytes* cells, int32_t count, int32_t* stored, RunWidths widths = {});
// Stores text, a block of allocMem that the column takes over (null empties
// the cell), and returns the text it replaces as a block of allocMem that
// the caller now owns. Throws std::bad_alloc (the column unchanged, the text
// still the caller's) when memory cannot be had.
char* replaceCellText(CellColumn& column, int32_t line, char* text);
// A text taken out of its cell with its storage, to be put into another
// cell without a copy.
struct MovedText {
    CellValue value{};
    bool filled = false;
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
// Gives the memory of the untouched rest of the column's last large chunk
// back to the system; the rest stays the column's, to be touched again by
// later cells. For the end of a bulk fill.
void trimCellColumn(CellColumn& column);
// The bytes the column holds for its pages and their units (the texts of
// their own blocks not counted).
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
