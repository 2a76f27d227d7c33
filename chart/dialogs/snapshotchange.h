// The undo step of a chart part that is neither a curve nor a whole chart
// (the legend block, an axis, a chain of axes): the dialog prepares the new
// state of the part with the part's own operations and hands it over; the
// step applies it and keeps the former state for undo and redo.
#pragma once
#include <cstdint>

#include "framework/base/stringid.h"

struct Chart;
struct QplWindow;

struct SnapshotChange {
    Chart* chart; // recalculated after undo and redo
    void* target; // what the operations work on
    void* state;  // the prepared new state; inside a step, the other state; null when none was made
    int16_t (*apply)(void* target, const void* state);                                 // nonzero on success
    void* (*snapshot)(void* unused, void* target, int32_t* counter, int16_t allocate); // null: no memory
    void (*freeState)(void* block, int16_t freeRecord);
    int32_t byteSize;    // bytes of `state` inside a step
    StringId menuTextId; // the Undo and Redo menu text of the step
};

// Mode 0 applies the prepared state as one undo step and frees it; the
// step's own undo runs with modes 1, 2 and -1. With undo off nothing is
// applied (the caller has written its state itself) and 1 returned. A null
// state shows the undo-failed message and still gives 1. 0 after a failure
// (the undo-failed message; the prepared state freed, the part as it was).
int16_t commitSnapshotChange(QplWindow* window, SnapshotChange* change, int16_t mode);
