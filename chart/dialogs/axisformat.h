// The format of one axis, or of every segment of its chain, taken from one
// chart and given to an axis of the same direction and side in any chart:
// the pipette's pick-up and drop on an axis part. The target keeps its own
// position, data range and links; the paste is one undo step of the graph
// window.
#pragma once
#include <cstdint>

struct Chart;
struct ChartAxis;
struct QplWindow;

// A copy of an axis, or of every member of its chain from the first
// segment along previousAxis (the links keep the source chart's numbers).
struct AxisFormatCopy {
    int16_t count;      // 1..21
    ChartAxis* records; // owned, `count` deep copies
};

// The copy of the axis of the part id with the axes linked to it; null for
// an id that is no axis or when memory ran out.
AxisFormatCopy* copyAxisForPart(const Chart* chart, int16_t partId);
// Releases every record's owned blocks and the copy; null is allowed.
void destroyAxisRecord(AxisFormatCopy* copy);

// Gives the copy to the axis of the part id (and to its chain): nonzero when
// applied (the commit's answer), 0 when refused (another direction or side,
// too few free extra axes for the copy's segments) or failed, with the
// chart unchanged and, but for lack of memory, no message.
int16_t pasteAxisFormat(QplWindow* window, Chart* chart, int16_t partId, const AxisFormatCopy* copy);

// What an axis keeps of its own when a format is pasted onto it.
struct AxisPlacement {
    double originX, originY, offset; // the start point
    double values[5];                // data range and the positions of the layout
    int32_t offsetValue;
    int16_t chainPrevious, chainNext;
};
AxisPlacement takeAxisPlacement(const ChartAxis* axis);
void restoreAxisPlacement(ChartAxis* axis, const AxisPlacement* placement);
// assignAxis of the source into the target, whose joined and title bits
// (flags2 0x1 and 0x2) stay its own. 1, or 0 with the target unchanged.
int16_t assignAxisKeepState(ChartAxis* target, const ChartAxis* source);
