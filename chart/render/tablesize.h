// The size policy of table charts: after its first layout a table keeps the
// size it has, or the size the user gave it by resizing the chart or fixing
// a column's width. Every later layout measures the texts again and then
// scales rows and columns to the kept size and the fonts by a common
// percentage; data that was replaced is fitted into the present size within
// the chart's fit tolerance. Called by layoutTable between measuring and
// drawing. Percentages are 100 for unchanged, +infinity for no limit; a
// table whose measured total is 0 (no texts, no margins) takes factor 1 and
// 100 %.
#pragma once
#include <cstdint>

#include "chart/render/tablecontext.h"

struct Chart;

// direction 1: the slots' stored widths into the column widths, 2: the
// column widths into the slots; usedOnly passes over the slots not in use.
void syncColumnWidths(TableContext* context, int16_t direction, bool usedOnly);
// The stored widths of the used slots first..last (0 when last is above 32).
double sumStoredColumnWidths(Chart* chart, int32_t first, int32_t last);
// The first used slot with a width just set by the user (negative), or -1.
int32_t findFixedColumnWidth(Chart* chart);
// Applies the width the user set in slot `slot`: the last column changes the
// table's width by as much, another column takes it from its right
// neighbour.
void applyFixedColumnWidth(Chart* chart, int32_t slot);
// The stored widths follow a resize of the table (tableWidth / laidOutWidth).
void rescaleStoredColumnWidths(Chart* chart);
// At the start of a layout that keeps the size: a width just fixed by the
// user is applied (true), else the stored widths follow a resized table.
bool followStoredWidths(Chart* chart);
// Rows resp. columns scaled to a size in cm; the factor applied.
double scaleRowHeights(TableContext* context, double size);
double scaleColumnWidths(TableContext* context, double size);
void scaleTableToLayout(TableContext* context, double* widthFactor, double* heightFactor);
// The value-label fonts of the slots (every slot, or the used ones) scaled
// by percent.
void scaleTableFonts(Chart* chart, double percent, bool usedOnly);
// Fonts scaled, the table measured again and scaled to the kept size. 0 when
// measuring failed.
int16_t rescaleTableFonts(TableContext* context, double percent);
// The room the kept size leaves for the texts against the room they need.
double widthFitPercent(const TableContext* context);
double heightFitPercent(const TableContext* context);
// How far the texts (at p percent) must shrink to fit the stored column
// widths resp. the stored height.
double storedWidthPercent(TableContext* context, double p);
double storedHeightPercent(const TableContext* context, double p);
// A new table wider than the printable area right of its left edge moves
// left, up to the area's left edge, until it ends at the area's right edge;
// wider still, it takes smaller fonts as far as it must to end there (the
// margins of its cells keep their width): a long column title must not
// push it off the page, nor shrink it while room is free on its left. The
// edges keep the reach of the table's lines from it. 0 when measuring
// failed.
int16_t fitNewTableToPrintArea(TableContext* context);
// New data fitted into the present size: 1 fitted, 0 not applicable, -1
// failed.
int16_t fitNewDataToSize(TableContext* context);
// The kept size applied to a measured table, asking about the fonts where
// the texts do not fit and the user wants to be asked. 0 when the layout
// fails.
int16_t keepStoredSize(TableContext* context, bool widthFixed, bool fontsSilently);
