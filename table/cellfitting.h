// Automatic sizing of a bulk fill: while a scope is open, cells stored with
// automatic sizing are measured as they are stored, and the columns and lines
// they touched are fitted once when the outermost scope closes. The widths and
// heights come out as fitting after every cell would have left them, but the
// edges move once, so that filling N columns costs O(N + cells), not O(N^2).
#pragma once
#include <cstdint>

struct CellBytes;
struct CellFitting;
struct TableDocument;

// Opens a bulk fill (scopes nest).
void beginCellFitting(TableDocument* doc);
// Closes it; closing the outermost scope sets the widths and heights the
// stored cells ask for, recording the old column edges as one undo entry and
// the old height of each changed line (only while recording), then updates
// the scroll range and, with `redraw`, repaints the window. Nothing happens
// for a document without an open scope.
void endCellFitting(TableDocument* doc, int16_t redraw);
// 1 while a scope is open.
bool isFittingDeferred(const TableDocument* doc);

// Called by the cell store around storing a cell of an open scope: before
// the text is replaced (the old text may have been the line's tallest) and
// after, with the stored text (null for an emptied cell). noteCellStored
// answers false when no scope is open or its state found no memory: the
// caller fits the cell itself then. Cells changed during a scope other than
// by the cell store are not seen.
void noteCellReplacing(TableDocument* doc, int32_t line, int32_t column);
bool noteCellStored(TableDocument* doc, int32_t line, int32_t column, const char* text);
// noteCellReplacing of each cell of a run of the column about to be stored
// (one cell a line, the lines rising).
void noteRunReplacing(TableDocument* doc, int32_t column, const CellBytes* cells, int32_t count);
// noteCellStored of a text already measured (measureCellText).
bool noteCellMeasured(TableDocument* doc, int32_t line, int32_t column, int32_t width, int32_t height);
// noteCellStored of each cell of a run of the column, just stored with
// storeCellRun (a length of 0 or less: emptied), in one pass. Answers how
// many cells from the first were noted: fewer than all when no scope is
// open, a line lies outside the table or the state found no memory; the
// caller fits the others itself.
// widths[j], when given and 0 or more, is the width of cell j's text,
// measured while it was stored (a number's text, plain).
int32_t noteRunStored(TableDocument* doc, int32_t column, const CellBytes* cells, int32_t count,
                      const int32_t* widths = nullptr);
// The advances, by character, with which the open scope measures plain
// texts (-1 for the characters that end one); null without a scope.
const int32_t* fittingAdvances(TableDocument* doc);

// Frees the state of an open scope without fitting (the document goes).
void dropCellFitting(TableDocument* doc);

// A scope: begins on construction with a document (or at begin), ends
// (without redraw) on destruction unless ended before.
struct CellFittingScope {
    CellFittingScope() = default;
    explicit CellFittingScope(TableDocument* doc);
    ~CellFittingScope();
    // Begins the scope unless it has begun.
    void begin(TableDocument* doc);
    // Ends the scope now; again, nothing.
    void end(int16_t redraw);
    CellFittingScope(const CellFittingScope&) = delete;
    CellFittingScope& operator=(const CellFittingScope&) = delete;

private:
    TableDocument* doc_ = nullptr;
};
