// Tracing the contour lines of one level through the trace matrix. Every
// line encloses the region at or above the level: lines that reach the
// border of the grid go on along it until they re-enter, and the frame of a
// filled level whose border lies wholly above it is one line of its own.
#pragma once
#include <cstdint>

#include "chart/render/contourlines.h"

struct Chart;

// Traces the level at levelIndex of the table into that level's lines, on the
// matrix, bounds and border-repeat switch of the context (whose visit marks
// the caller cleared). 1 when at least one line was traced, else 0; when
// memory runs out the chart's error bit is set, the lines traced so far stay
// and the result is 0.
int16_t traceLevelContours(Chart* chart, TraceContext* context, ContourLevelTable* table, int32_t levelIndex);

// Walks one line from the cell at (i, j) in the context's direction, each
// cut found recorded; false when the last step found no way on.
bool findCuts(TraceContext* context, int32_t i, int32_t j);

// The point sink of the level the tracer was given: operation 1 adds (a, b)
// to the open line (opening one first), 2 ends the open line, 3 clears the
// open line's side flag. A failure of memory leaves context->sinkFailed set.
void recordLinePoint(TraceContext* context, int32_t a, int32_t b, int16_t operation);
