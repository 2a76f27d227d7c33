// The XYZ chart renderer: contour maps (filled iso planes or lines, flat or
// in the 3-D view) and cell maps of a grid of values over rows and columns.
// It sets the row, column, value and level axes up from the grid, chooses the
// levels and their colours and takes the contour or the cell-map path.
#pragma once
#include <cstdint>

struct Chart;
struct ColumnTypeCounts;

// Draws the grid `cells` (row 0 the column types; rows 1..rows the grid rows
// with their coordinate in column `columns`; row rows + 1 the coordinates of
// the grid columns among 1..columns - 1). The names may be null. reRangeY and
// reRangeValues ask for new limits of the row and value axes. 1 when the chart
// was drawn (also without levels), 0 after its message or when memory ran out
// (the chart's error bit set).
int16_t drawXyzChart(Chart* chart, ColumnTypeCounts* counts, double** cells, int32_t rows, int32_t columns,
                     const char* rowName, const char* valueName, const char* columnName, int16_t reRangeY,
                     int16_t reRangeValues);
