// The offsets by which the user moved the parts of a chart: each primitive
// of the output list is moved by the offset of its part before it becomes
// graph elements, and the scene box is measured on the moved points.
#pragma once
#include <cstdint>

struct Chart;

// The offset of one part, chosen by the primitive's absolute element id.
struct PartOffset {
    int64_t dx, dy; // wide: with the shift and the centre they may leave the int32 range
    int16_t axis;   // the axis (1..21) whose shift applies as well, 0 none
};

// Which part offsets the emission takes.
struct PartOffsetSwitches {
    bool wholeScene;    // the curve parts 10022..19999 move by the table too
    bool legendUpright; // ... but not 10022 and 10023
};

// The stored offset of the part with absolute id `id` (the axis pairs, the
// part offset table), without the axis shift; {0, 0, 0} for ids that have
// none and for table entries beyond the table's count.
PartOffset findPartOffset(const Chart* chart, int32_t id, PartOffsetSwitches switches);
// The offset with the axis shift added (across a vertical axis: dy, along
// the others: dx; exchanged with exchanged axes) and the scene centre.
PartOffset resolvePartOffset(const Chart* chart, int32_t id, PartOffsetSwitches switches);

// Moves every primitive of the output list by its part offset and measures
// the moved points into the scene box, whose x and y ranges the caller has
// cleared. Stops at a point that leaves the drawing range (overflow bit).
void applyPartOffsets(Chart* chart, PartOffsetSwitches switches);
