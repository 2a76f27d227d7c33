// The drawing order of the selection: to front, to back, one step forward
// and one step backward, each one undo step. Charts change order as a
// whole: the selection first grows to every part of a chart with a selected
// part.
#pragma once
#include <cstdint>

struct GraphDocument;
struct QplWindow;
struct RecordList;

// The selected elements move behind (to front) or before (to back) all
// others, in their former relative order. 1 when a step was made.
int16_t bringToFront(GraphDocument* document);
int16_t sendToBack(GraphDocument* document);
// The selected elements move behind the next block (a single element, or
// the run of parts of one chart) after the last of them, or before the block
// in front of the first of them. At the end (or start) of the list nothing
// moves, but the step is recorded.
int16_t bringForward(GraphDocument* document);
int16_t sendBackward(GraphDocument* document);

// The undo handlers: the move into the block, and its restore.
int16_t applyDrawingOrder(QplWindow* view, void* data, int16_t type);
int16_t restoreDrawingOrder(QplWindow* view, void* data, int16_t type);

// The records at the k ascending positions (1-based) go to positions
// start .. start + k - 1 in their order; the others keep theirs. One pass.
// 0 when memory runs out (the list unchanged).
int16_t gatherRecords(RecordList* list, const int32_t* positions, int32_t k, int32_t start);
// The inverse: the k records at start .. start + k - 1 go back to the
// positions, the others fill the rest in their order.
int16_t scatterRecords(RecordList* list, const int32_t* positions, int32_t k, int32_t start);
