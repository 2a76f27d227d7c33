// A bucket grid over the plot frame that finds the contour lines and the
// label places whose boxes may meet a label's rectangle, so that placing a
// label looks at its neighbourhood and not at every line of the chart.
#pragma once
#include <cstdint>

#include "chart/render/contourlines.h"

struct ContourIndex;

struct ContourRef {
    int32_t level;
    int32_t line;
    int32_t place; // -1 for the line itself
};

// Builds the index of the table's lines on the frame, or builds it again when
// the lines or the frame changed since; false when memory ran out.
bool ensureContourIndex(ContourLevelTable* table, int32_t minX, int32_t minY, int32_t maxX, int32_t maxY);
void freeContourIndex(ContourIndex* index);
// Files a label place that was appended to a line; false when memory ran out.
bool indexLabelPlace(ContourLevelTable* table, int32_t level, int32_t line, int32_t place);
// Hands every line and place whose box meets the box to visit, each once,
// until visit returns true; true when it did.
bool visitNearContours(const ContourLevelTable* table, int32_t minX, int32_t minY, int32_t maxX, int32_t maxY,
                       bool (*visit)(void* data, ContourRef ref), void* data);
