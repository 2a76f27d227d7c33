// What the table's bulk changes record for undo, and the replay of those
// records: cells, blocks of cells, runs of column edges and line flags.
#pragma once
#include <cstdint>

struct TableDocument;
struct TableUndoEntry;

// Each recorder does nothing and answers 1 unless recording is active
// (isRecordingUndo); 0 when the entry cannot be allocated or appended.

// A cell's old text (entry kind 1).
int16_t recordCellUndo(TableDocument* doc, int32_t line, int32_t column);
// The old texts of a block (entry kind 2): its rectangle and its filled
// cells, in entries of about 1000 filled cells.
int16_t recordCellBlock(TableDocument* doc, int32_t line1, int32_t column1, int32_t line2, int32_t column2);
// The right edges of columns first to last (entry kind 11).
int16_t recordColumnEdges(TableDocument* doc, int32_t first, int32_t last);
// The chosen flags of lines first to last (entry kind 12).
int16_t recordLineFlags(TableDocument* doc, int32_t first, int32_t last);
// What a bulk change of a cell range records: the range in blocks of about
// 1000 filled cells, the line names and line flags and, unless the range
// starts at line 0, the column names and edges. Grows the table to hold the
// range, recording its size first. The cost follows the filled cells, not the size of the range.
int16_t recordCellRange(TableDocument* doc, int32_t line1, int32_t column1, int32_t line2, int32_t column2);
// The table's size (entry kind 14): its replay resizes the table back to it,
// so that a command that changes the size is undone to the exact size (undo
// otherwise grows a table to hold what it puts back, and never shrinks it).
int16_t recordTableSize(TableDocument* doc);
// The marker that makes a replay redraw the whole window (entry kind 10).
int16_t recordRedrawAll(TableDocument* doc);

// Puts a recorded block back (recording the current range first), without
// sizing or naming; 1, or 0.
int16_t restoreCellBlock(TableDocument* doc, const TableUndoEntry* entry);
// Writes recorded edges back, recording the current ones first; 1, or 0
// when they cannot be recorded.
int16_t restoreColumnEdges(TableDocument* doc, const TableUndoEntry* entry);
// Writes recorded flags back; 1.
int16_t restoreLineFlags(TableDocument* doc, const TableUndoEntry* entry);
// Sizes the table to a recorded size, recording the current size and the
// cells that a smaller size drops first; 1, or 0.
int16_t restoreTableSize(TableDocument* doc, const TableUndoEntry* entry);
