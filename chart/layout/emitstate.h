// The output layer of a chart computation: the start and end of the output
// list and the setters of the emit state that every stored primitive copies.
#pragma once
#include <cstdint>

#include "chart/layout/chartprimitive.h"

struct Chart;

// Starts a computation's output: empties the element registry, sets the
// current element id and the point buffer count to 0, creates an empty
// output list and the work record; also clears both attribute pointers, the
// level and the draw flags. 1, or 0 (nothing left allocated) when memory ran
// out.
int beginChartOutput(Chart* chart);
// Releases the output list (and the graph elements its object references
// own), the registry array, the point buffer and the work record.
void endChartOutput(Chart* chart);

void setAttributes(Chart* chart, const LineStyleEntry* line, const FillStyleEntry* fill);
// Sets the line style and clears the fill (before lines, markers, texts).
void setAttributeRecord(Chart* chart, const LineStyleEntry* line);
void setOverrideColour(Chart* chart, ColourRecord colour);
void setPrimitiveLevel(Chart* chart, int16_t level);
// Clearing bits of the command act first (0x200 clears 0x01 and 0x02, 0x01
// clears 0x02, 0x02 clears 0x01, 0x400 clears 0x04, 0x800 0x08, 0x1000 0x20
// and 0x40, 0x2000 0x80, 0x4000 0x10, 0x8000 0x100), then the whole command
// is OR-ed in.
void setDrawFlags(Chart* chart, uint16_t command);
// Ignored outside a computation (no work record).
void setMarkerSymbol(Chart* chart, int16_t symbol);
// Negative values are stored as 0.
void setLineSegmentValue(Chart* chart, int32_t ownerIndex);
