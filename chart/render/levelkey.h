// The level key of a contour chart: the legend entries of its levels, one
// per drawn main level in the level's curve-slot style beside its label,
// the entry of the class below the lowest level when the table has it
// (lowestclass.h), and in the flat view the entry of the scattered data
// points.
#pragma once
#include <cstdint>

#include "chart/render/contourlines.h"

struct Chart;

// Adds the entries (legendentry.h) for the levels of the table; the data
// point entry stands to the right of the end of the context's key axis. The
// number of levels in the table (all counted, drawn or not), or 0 with the
// chart's error bit set when memory ran out. A number of levels that differs
// from this chart's last computation marks its legend for a new layout.
int16_t drawLevelKey(Chart* chart, const ContourLevelTable* table, const TraceContext* context);
