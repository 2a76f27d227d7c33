// The columns of a drawn curve in the chart's result table: its X column (if
// any) and its Y column, each at the next result column.
#pragma once
#include <cstdint>

struct Chart;
struct ChartAxis;

// Only with the chart's result-table switch, for a curve that asks for it
// (curveToTable) and is not in the table yet (curveInTable). 1, or 0 when a
// cell could not be stored.
int16_t writeCurveResultColumns(Chart* chart, int32_t curveNumber, const ChartAxis* xAxis, const ChartAxis* yAxis);
