// Joined axes: a new extra axis made as a copy of an axis of the chart (or
// a chain of copies of a broken axis), placed beside it just outside the
// plot or on the opposite side at the far end of the crossing axis; and the
// removal of a joined axis or chain. Each is one undo step of the graph
// window, reached from the context menu of an axis part.
#pragma once
#include <cstdint>

struct Chart;
struct ChartAxis;
struct QplWindow;

// Items of the join dialog.
namespace axisjoinitem {
constexpr int16_t ok = 2, cancel = 3, keepTitle = 5, beside = 7, opposite = 8, caption = 9, kind = 10;
}

// What the join dialog asked for: the axis it copies and how.
struct AxisJoinRequest {
    int16_t axisNumber; // 1..21
    int16_t yAxis;      // the axis runs along y
    int16_t outside;    // item 8: on the opposite side at the far end of the crossing axis
    int16_t keepTitle;  // item 5: the new axes keep the title
};

// The join dialog on the axis of the part id. Nonzero when the join became
// an undo step; 0 for an id that is no axis, too few free extra axes for
// the axis's chain (after the message), a cancelled dialog, or a join that
// could not be made (nothing changed, no step).
int16_t editAxisJoin(QplWindow* window, Chart* chart, int16_t partId);
// Asks, then frees the joined axis of the part id and every member of its
// chain as one undo step (an axis that is not joined stays as it is, the
// step is still recorded). 0 when the id is no axis, the user declined or
// the step could not be made.
int16_t removeJoinedAxis(QplWindow* window, Chart* chart, int16_t partId);

// The join written into the axis set `axes` (the chart's 21 axes or a copy
// of them): 1, or 0 when an extra axis ran out (the copies made so far stay
// in `axes`, which the caller then drops).
int16_t applyAxisJoin(Chart* chart, ChartAxis* axes, const AxisJoinRequest* request);
// One new axis beside the unlinked axis t; 0 when no extra axis is free.
int16_t joinSingleAxis(Chart* chart, ChartAxis* axes, const AxisJoinRequest* request);
// A chain of new axes beside the chain of axis n, linked in its order;
// 0 when an extra axis ran out.
int16_t joinAxisChain(Chart* chart, ChartAxis* axes, const AxisJoinRequest* request);

// Where a joined axis of t goes. The offset is set to 0 first; the
// position and end position are written only where the placement moves the
// axis (the return says which: bit 0x1 position, bit 0x2 end position).
// The bit words are or-ed into, the caller starts them at 0.
struct JoinPlacement {
    double position;
    double endPosition;
    int32_t offset;
    uint32_t setBits;
    uint32_t clearBits;
};
int16_t placeJoinedAxis(Chart* chart, const ChartAxis* axes, const ChartAxis* t, int16_t yAxis, int16_t outside,
                        JoinPlacement* placement);

// Takes a free extra axis and makes it a copy of `source` with no previous
// axis; without keepLinks also without next axis and marked joined. The
// number through *number; 0 when none is free or the copy failed (the set
// unchanged).
int16_t allocateExtraAxis(ChartAxis* axes, const ChartAxis* source, int16_t* number, int16_t keepLinks);
