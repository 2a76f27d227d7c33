// Table edits and their undo steps: the entries that the table's setters
// record, the edit brackets that gather them into one step per command, and
// the entry points with which the window's undo list replays and releases a
// step (its undo, redo and free messages).
#pragma once
#include <cstdint>

#include "framework/base/dynarray.h"
#include "framework/base/stringid.h"

struct TableDocument;

// Kinds of TableUndoEntry.
namespace tableundo {
constexpr int16_t cellText = 1;     // int32 line, int32 column, int32 length, the bytes
constexpr int16_t cellBlock = 2;    // int32 first line, first column, line count, column count, filled count n;
                                    // n x {int32 line, int32 column, text with NUL}
constexpr int16_t lineChosen = 3;   // int32 line, int16 flag
constexpr int16_t columnRecord = 4; // int32 column, then the record
constexpr int16_t columnRole = 5;   // int32 column, int32 ordinal, int16 kind, int16 right-axis bit
constexpr int16_t titles = 6;       // three NUL-terminated texts
constexpr int16_t columnWidth = 7;  // int32 column, int32 increase
constexpr int16_t tableFont = 8;    // int16 font id, int32 size
constexpr int16_t columnEdge = 9;   // int32 column, int32 right edge
constexpr int16_t redrawAll = 10;   // no data
constexpr int16_t columnEdges = 11; // int32 first, int32 count, the right edges
constexpr int16_t lineFlags = 12;   // int32 first, int32 count, the int16 chosen flags
constexpr int16_t lineHeight = 13;  // int32 line, int32 height
constexpr int16_t tableSize = 14;   // int32 lines, int32 columns
} // namespace tableundo

// One recorded change: the state it overwrote. Owns data (a block of
// allocMem of `size` bytes, null for size 0).
struct TableUndoEntry {
    int16_t kind;
    int32_t size;
    void* data;
};

// One undo step on the window's undo list: the entries of one edit, oldest
// first, and the menu text it shows. Made by pushTableUndoStep, released by
// freeTableUndoStep; owns its entries.
struct TableUndoStep {
    DynArray entries; // TableUndoEntry
    StringId menuText;
    int32_t bytes; // what the step adds to the window's undo total
};

// The first grow step of the document's list of gathered entries.
constexpr int32_t kUndoEntryGrowStep = 25;

// endTableEdit's menu text that pushes no step.
constexpr int32_t kNoUndoStep = -1;

// 1 while the setters record: recording on (flags bit 4) and an edit open or
// an undo replay running.
bool isRecordingUndo(const TableDocument* doc);
// Appends an entry of `kind` with a copy of `size` bytes of data to the open
// edit group, only while recording; 1, or 0 when it cannot be allocated or
// appended (nothing kept).
int16_t recordUndoEntry(TableDocument* doc, int16_t kind, const void* data, int32_t size);
// Frees the data of every entry of a list, then the list's storage.
void freeUndoEntries(DynArray* entries);

// Follows the window's undo switch: recording on (1) or off (0).
void switchTableUndo(TableDocument* doc, int16_t on);
// Opens an edit (edits nest).
void beginTableEdit(TableDocument* doc);
// Closes an edit. Closing the outermost one with recording on and a menu text
// other than kNoUndoStep pushes the gathered entries as one step; with
// kNoUndoStep they stay and join the next step.
void endTableEdit(TableDocument* doc, int32_t menuTextId);
// Moves the gathered entries into a new step on the window's undo list; a
// new action (newAction 1) or the inverse recorded during an undo (0). 1, or
// 0 when the step or the list entry cannot be made (the window's undo list is
// then cleared and the entries stay gathered).
int16_t pushTableUndoStep(TableDocument* doc, StringId menuTextId, int16_t newAction = 1);
// Replays a step, newest entry first: isUndo 1 for an undo (the inverse is
// recorded and pushed as the redo step), 0 for a redo. Redraws what the
// entries name. 1, or 0 when an entry could not be replayed.
int16_t applyTableUndoStep(TableDocument* doc, TableUndoStep* step, int16_t isUndo);
// Releases a step and takes its bytes off the window's undo total.
void freeTableUndoStep(TableDocument* doc, TableUndoStep* step);
