// Row sort of a chart's data store by the values of one column, keeping the
// row names with their rows; and a comparator of doubles, largest first.
// Sorts run in the main thread only and never nest: the sort column is held
// in one program-wide variable while a sort runs.
#pragma once
#include <cstdint>

struct Chart;

// Sorts `rowCount` rows of the chart's numeric cells from `firstRow` (row 0,
// the column types, is never sorted) by column `column`; kMissingValue sorts
// last ascending and first descending. Not stable. 1, or 0 when nothing could
// be sorted (no numeric cells, a column or row range outside the store, or a
// sort already running).
int sortRowsByColumn(Chart* chart, int32_t column, int32_t firstRow, int32_t rowCount, int ascending);

// Whether the store's rows run ascending by column `column` with the missing
// values at the end, as an ascending sort leaves them (rows 1..rows).
bool areRowsInColumnOrder(const Chart* chart, int32_t column);

// Comparators of two row pointers (double**) by the sort column.
int16_t compareRowsAscending(const void* a, const void* b);
int16_t compareRowsDescending(const void* a, const void* b);
// Exchange callback of the row sort: swaps two row pointers and the names of
// the two rows; `data` is the chart.
void swapStoreRows(int32_t count, void* a, void* b, void* data);
// Comparator of two doubles: the larger first.
int16_t compareDoublesDescending(const void* a, const void* b);
