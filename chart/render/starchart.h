// The star chart: every data row drawn as a star, one spoke per Y column
// spaced evenly about a common centre, the row's values measured along the
// spokes and joined into a closed polygon (a line star with markers at the
// corners, or a filled star). The left axis (axis 4) gives the value scale
// and is drawn along the first spoke; the length of the top axis (axis 2)
// is the radius of an empty hole at the centre.
//
// Fields under the names of this code (see chart/layout/chartnames.h):
// calcStatus = stateFlags (0x01 showScale, 0x02 background disc, 0x04
// percentMode, 0x400000 plainSpokes, 0x800000 result table); pieStartAngle,
// pieDirection = renderOption, renderOption2; wallLineStyle = plotFrame,
// verticalPartFill = plotFill, horizontalPartFill = secondFill,
// planeLineStyle = secondFrame; template options 0x8000 spokesFirst,
// options5 0x100000 sortStars; a slot's options5 0x01000000 writes its row
// into the result table (line k for the k-th star drawn: the row's name in
// column 0, each value as given in its store column; the spokes' names in
// line 0); a slot's markerSize, markerSymbol =
// styleValue, styleWord, its marker attributes line1 and fill1, its line and
// fill line2 and fill2, labelOptions = options3.
#pragma once
#include <cstdint>

struct Chart;

// The largest Y columns and rows a star chart shows.
inline constexpr int32_t kMostStarColumns = 2048;
inline constexpr int32_t kMostStarRows = 2048;

// Draws the chart. 1 when it was drawn; 0 when it was refused (wrong
// columns, too many rows, a row with fewer than 3 values: messages shown,
// nothing drawn) or failed (memory: the chart's error bit). The left axis
// has its length and origin back on every return.
int16_t drawStarChart(Chart* chart);
