// What the XYZ chart renderer hands its two drawing paths: the grid of
// values (row 0 the column types, rows 1..rows the grid rows with their
// coordinate in column `columns`, row rows + 1 the column coordinates), the
// axes in their roles and the rows and columns that lie inside their axes.
#pragma once
#include <cstdint>

struct Chart;
struct ChartAxis;

struct XyzPlot {
    double** cells;
    int32_t rows;    // grid rows 1..rows
    int32_t columns; // the coordinate column; grid columns among 1..columns - 1
    int16_t valueType;
    ChartAxis* yAxis;      // row coordinates, horizontal
    ChartAxis* columnAxis; // column coordinates, vertical (depth in the 3-D view)
    int16_t columnNumber;
    ChartAxis* valueAxis;
    int16_t valueNumber;
    ChartAxis* levelAxis;
    bool numberedRows; // no Y column in the data: rows are numbered 1..rows
    int32_t firstRow, lastRow;
    int32_t firstColumn, lastColumn; // ordinals among the grid columns
    // The levels of the level axis, ascending as the axis lists them.
    const double* levels;
    int32_t levelCount;
};

// An axis value as a position in cm from the axis's start (through its
// scale transform), or the missing value.
double mapAxisOffset(const ChartAxis& axis, double v);
// v clamped into the axis range, whichever limit is larger.
double clampToAxisRange(const ChartAxis& axis, double v);
// The grid column of a column ordinal (1-based among the columns of the value
// type), 0 when there is none.
int32_t gridColumnOf(const XyzPlot& plot, int32_t ordinal);
