// Walking a closed contour line in drawing units: in label mode it finds free
// places for the level's label along the line, away from the frame, other
// lines and the labels of lower levels, and builds a copy of the line with a
// gap at every label; in hachure mode it sets short ticks across the line,
// pointing into the region the line encloses.
#pragma once
#include <cstdint>

#include "chart/render/contourlines.h"

struct Chart;

namespace walkmode {
constexpr int16_t labels = 0;
constexpr int16_t hachures = 1;
} // namespace walkmode

// Walks the line (the line at lineIndex of the level at levelIndex) with the
// frame, distances and label size of the context. Label mode fills the
// line's label places and its gapped copy; hachure mode fills the hachure
// list of the gapped copy, or of the line when it has none. 1, or 0 with the
// chart's error bit set when memory ran out (what was built stays valid).
int16_t walkLinePath(Chart* chart, const TraceContext* context, ContourLevelTable* table, int32_t levelIndex,
                     int32_t lineIndex, ContourLine* line, int16_t mode);

// A point at chord distance `distance` further along a closed walk of n
// points (points[(start + k) % n] for walk offset k) from (x, y) on the
// segment at offset `segment`. False when the walk would come back to its
// first segment first; else the point and the offset of its segment.
struct WalkCursor {
    int32_t segment;
    int32_t x;
    int32_t y;
};
bool stepAlongLine(const LinePoint* points, int32_t n, int32_t start, WalkCursor from, int32_t distance,
                   WalkCursor* to);
