// Cell maps of XYZ charts: every grid cell a rectangle or an ellipse around
// its grid point, coloured by the level its value falls into or sized by its
// value, or one pixel of a bitmap that covers the plot.
#pragma once
#include <cstdint>

#include "chart/render/xyzplot.h"

struct Chart;
struct PixelImage;

// Emits the cells (in bitmap mode one image primitive of group 22 that
// covers them all), draws the two axes and the level legend. 1, or 0 when
// memory ran out or no bitmap could be made (the chart's error bit set).
int16_t drawCellMap(Chart* chart, const XyzPlot& plot);

// The slot (1..31) of the level a value falls into: the last level at or
// below it (levels ascending), 0 below the lowest level. Every level takes
// slot i mod 31 + 1, however many levels there are.
int16_t findCellLevel(const double* levels, int32_t count, double v, int32_t* index);

// A 24-bit bitmap of one pixel per cell inside both axes (width the rows,
// height the columns, rows stored bottom-up as blue, green, red), white; its
// data owned by the caller (freeMem). False when no row or column lies inside
// the axes, or when memory ran out (after the out-of-memory alert).
bool createCellBitmap(const XyzPlot& plot, PixelImage* image);
