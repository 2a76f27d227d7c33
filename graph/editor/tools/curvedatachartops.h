// What the curve data tool asks of the chart modules above it: the columns
// of a curve, the cells and names of the chart's data store, and the axis
// conversions between a curve's values and page points. The chart modules
// install the table at start-up; a test installs its own. Without the
// table (or with an empty slot) the tool does not start.
#pragma once
#include <cstdint>

#include "graphics/point.h"

struct Chart;

// The curve as the tool sees it. The first value of a point is the one the
// chart places with the curve's X axis (a cell of firstColumn, or the row
// number), the second the one placed with its Y axis.
struct CurveDataCurve {
    int32_t rows;         // rows of the chart's data store
    int32_t firstColumn;  // data store column of the first value; 0 with rowNumbers
    int32_t secondColumn; // data store column of the second value
    int16_t rowNumbers;   // 1: the first value is the row number
    int16_t exchanged;    // 1: the chart draws its X axis upright
};

struct CurveDataChartOps {
    // The curve's columns; 0 when the tool cannot run on it: no such curve
    // or axis, a second column with a source attribute, an axis whose scale
    // factor stays 0.
    int16_t (*describeCurve)(Chart* chart, int16_t curve, CurveDataCurve* out);
    // Cell (row, column) of the data store (rows and columns from 1); the
    // missing value outside the store.
    double (*cellValue)(const Chart* chart, int32_t row, int32_t column);
    // The name of row `row` (column 0) or of column `column` (row 0); null
    // for none.
    const char* (*cellName)(const Chart* chart, int32_t row, int32_t column);
    // The page point of the curve's values; 0 when its axes cannot place
    // them (a value a logarithmic axis cannot show).
    int16_t (*valuesToPage)(Chart* chart, int16_t curve, double first, double second, Point* out);
    // The curve's values at a page point; 0 when an axis cannot give one.
    int16_t (*pageToValues)(Chart* chart, int16_t curve, Point page, double* first, double* second);
    // 1 when the first value lies between the limits of the curve's X axis
    // (bounds included, either order).
    int16_t (*isInFirstAxisRange)(Chart* chart, int16_t curve, double first);
};

// Installs `ops` (kept, not copied); null empties every slot.
void setCurveDataChartOps(const CurveDataChartOps* ops);
const CurveDataChartOps* getCurveDataChartOps();

// The wrappers; each answers as its slot's empty default without a table.
int16_t describeDataCurve(Chart* chart, int16_t curve, CurveDataCurve* out);
double readCurveCell(const Chart* chart, int32_t row, int32_t column);
const char* readCurveCellName(const Chart* chart, int32_t row, int32_t column);
int16_t placeCurveValues(Chart* chart, int16_t curve, double first, double second, Point* out);
int16_t readCurveValuesAt(Chart* chart, int16_t curve, Point page, double* first, double* second);
int16_t isInCurveFirstRange(Chart* chart, int16_t curve, double first);
