// The undo list of a document window. Its entries point to undo records that
// the window's handler owns; the list asks the handler to undo (message 29),
// redo (31) or free (30) a record, and trims the oldest entries against a
// byte budget. Index 0 is the newest entry; undoPos is the entry the next
// undo applies; the entries before it are redo records and the steps they
// belong to. GUI thread only.
#pragma once
#include <cstdint>

#include "framework/base/stringid.h"

struct QplWindow;

// One entry: the handler's record and the text its Undo or Redo menu item
// shows. Messages 29, 30 and 31 carry a pointer to an UndoEntry, valid for
// the whole call even when the handler changes the list meanwhile.
struct UndoEntry {
    void* record;
    StringId textId;
};

// For a window: an empty list, no bytes, undo position 0. For null: switches
// undo lists on for the program. 1.
int16_t initUndoList(QplWindow* window);
// Only while undo lists are on: for a window, frees its entries (message 30
// each) and the list's storage; for null, switches undo lists off.
void freeUndoList(QplWindow* window);
// Stores the number of steps always kept (0: never trim) and the byte
// budget, then trims at once.
void setUndoLimits(QplWindow* window, int32_t keepSteps, int32_t budget);
// The handler reports bytes taken and given back by its records.
void addUndoBytes(QplWindow* window, int32_t n);
void subUndoBytes(QplWindow* window, int32_t n);
// Trims, then puts the entry in front: a new action (newAction 1) makes the
// undo position 0; a redo record pushed while its step is undone (0) moves
// it on by one. Nonzero, or 0 when the list could not grow (the caller then
// frees its record; the list stays as trimmed).
int16_t pushUndoEntry(QplWindow* window, UndoEntry entry, int16_t newAction);
// Undoes the step at the undo position / redoes the front redo record, then
// refreshes the window's menus. A refused undo or redo empties the list.
void undoStep(QplWindow* window);
void redoStep(QplWindow* window);
// The entry the next undo / redo applies, or null. Valid until the list
// changes.
UndoEntry* peekUndoEntry(QplWindow* window);
UndoEntry* peekRedoEntry(QplWindow* window);
// Nonzero while an undo or a redo of the window is being applied: work it
// sets off (a chart recalculated by a redo) records no step of its own.
int16_t isApplyingUndo(QplWindow* window);
// Nonzero when an undo (undo 1) or a redo (undo 0) is possible.
int16_t canUndoRedo(QplWindow* window, int16_t undo);
// Entries from the undo position to the end.
int32_t countUndoSteps(QplWindow* window);
// Frees every entry, oldest first; the undo position becomes 0.
void clearUndoList(QplWindow* window);
// Tells the handler (message 35, mp1 the flag); switching off clears the list.
void enableUndo(QplWindow* window, int16_t on);
