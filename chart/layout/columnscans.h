// Scans over the columns of a chart's data store: value ranges, means and
// deviations, and the date/time formats that date columns give an axis.
#pragma once
#include <cstdint>

#include "framework/resources/dateformat.h"

struct Chart;
struct ChartAxis;

// 1 with the smallest and largest value of rows 1..rows when the column has
// ColumnType `type` and a value; 0 otherwise (outs untouched).
int16_t getColumnValueRange(int16_t type, int32_t column, const Chart* chart, double* min, double* max);
// The range over every column of the type; a column without values is
// reported (0x0EA10018, column number) unless quiet. A side without value
// gives 0. 1 when any column contributed.
int16_t getColumnTypeRange(int16_t type, const Chart* chart, double* min, double* max, int16_t quiet);
// Mean and sample deviation of the values of rows 1..n (n is cut to the
// store's rows); count = their number. No value: both kMissingValue. One
// value: deviation 0.
void getColumnMeanStdDev(double* mean, double* deviation, int32_t* count, int32_t n, int32_t column,
                         const Chart* chart);
// The mean of the values of rows 1..rows; kMissingValue without one.
double getColumnMean(const Chart* chart, int32_t column);
// 1 when the column format has the field of `letter`; the field then
// replaces the axis format's own when that is missing or shorter.
int16_t mergeDateFormatField(const DateToken* columnFormat, DateToken* axisFormat, char letter);
// 1 when the column has the ColumnType and is a date/time column; with
// merge its format is merged into the axis format (dateFlags gets 0x01, and
// 0x02 when a day, month or year field was there).
int16_t classifyDateColumn(const Chart* chart, DateToken* axisFormat, int16_t* dateFlags, int16_t type, int32_t column,
                           int16_t merge);
// classifyDateColumn on the axis, merging only while its dateFlags 0x01 is clear.
int16_t checkAxisDateColumn(const Chart* chart, ChartAxis* axis, int16_t type, int32_t column);
// Merges the date/time format of one column (of whatever type it has)
// into the axis, as checkAxisDateColumn; 1 when it is a date column.
int16_t mergeColumnDateFormat(const Chart* chart, ChartAxis* axis, int32_t column);
// Counts the date columns of the type (the first one's format goes to the
// axis); 1 when there is one.
int16_t collectAxisDateFormats(const Chart* chart, ChartAxis* axis, int16_t type, int32_t* count);
int16_t hasDateColumnOfType(const Chart* chart, int16_t type);
// 1 when the column (of any type) is a date/time column: `format`
// (kDateFormatTokens entries) then holds its parsed display format. 0
// otherwise, `format` emptied.
int16_t getColumnDateFormat(const Chart* chart, int32_t column, DateToken* format);
// Column numbers of the store map to themselves.
int32_t getDataColumnIndex(const Chart* chart, int32_t n);
