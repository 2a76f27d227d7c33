// Numbers and chart columns written into the cells of a chart's result table
// (a table document: line 0 is the header line, column 0 the row names).
#pragma once
#include <cstdint>

struct Chart;
struct ChartAxis;
struct TableDocument;

// Writes one number: fixed with up to 11 decimals and no trailing zeros, or
// the exponent form ("1E+12") when forceExponent is set or the value is not
// 0 and |log10 |value|| exceeds 11; the decimal comma with `comma`. 1, or 0
// when the cell cannot be stored.
int16_t setCellNumber(TableDocument* table, int32_t line, int32_t column, double value, int16_t comma,
                      int16_t forceExponent);

// Writes one chart value: the missing value gives an empty cell; on a date
// axis (dateFlags 0x1) the value is a date (0x2) or a time span written by
// the axis's own date format, with its slashes doubled; otherwise
// setCellNumber. The axis may be null. 1 or 0.
int16_t setCellValue(TableDocument* table, const ChartAxis* axis, int32_t line, int32_t column, double value,
                     int16_t comma, int16_t forceExponent);

// Copies one column of the chart's data store into column targetColumn of
// its result table: the row names (source and target column 0), nothing
// (source column 0 alone), or the header (when not null), the role index
// (when not 0) and the values of rows 1..rows as setCellValue writes them.
// A cell that cannot be stored sets the chart's resultWriteFailed bit and
// ends the copy with 0; the cells written stay. 1 otherwise.
int16_t writeColumnCells(Chart* chart, int32_t sourceColumn, int16_t role, int32_t targetColumn, const char* header,
                         const ChartAxis* axis, int16_t comma, int16_t forceExponent);
