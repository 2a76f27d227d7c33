// The column check of a chart: before a chart is computed, and when a chart
// of a kind is set up, its data sets' columns are held against what the kind
// can show. The check also gives the number of curves the chart needs and
// the number of axis positions in use, and hands the two matrix kinds to the
// value matrix set-up.
#pragma once
#include <cstdint>

struct Chart;
struct ChartDataStore;
struct ColumnTypeCounts;
struct ColumnRoleLimits;

// Axis positions that one data set's columns use.
struct AxesInUse {
    int16_t bottomX, leftY, depth, topX, rightY, depth2;
};

// 1 when the chart's columns may be computed, 0 otherwise (after the
// messages of the data sets that failed). Table charts pass at once. A chart
// passes when at least one data set passes; *totals sums the counts of the
// data sets that passed (for the matrix kinds: the counts of the one data
// set checked). With 1, curveCount becomes the curves needed by the last
// data set that passed (at most 32) and checkValue the axis positions in
// use. A data set without role columns is reported with 0x0EA1013A when no
// data set has any. The recalculation passes skipMatrixSetUp 0, the kind
// set-ups 1.
int16_t checkChartColumns(Chart* chart, ColumnTypeCounts* totals, int16_t skipMatrixSetUp);

// The check before a computation: checkChartColumns with skipMatrixSetUp 0,
// and 0 as well when the value matrix of a matrix kind was refused (after
// its message): the refusal is all the user is told, and a chart without
// its matrix is not computed (its failure would tell of no real cause).
// A check that fails for lack of memory shows 0x15370001 itself; a matrix
// that memory could not hold passes with the error bit, for the
// computation to report.
int16_t checkChartColumnsToCompute(Chart* chart, ColumnTypeCounts* totals);

// Checks data set `dataSet`: 1 passed (*firstGood becomes it when still
// -1), 0 failed (after one message; *result becomes 0), 2 for the matrix
// kinds, which stop the walk after this data set (*totals := its counts).
int16_t checkDataSetColumns(Chart* chart, ChartDataStore* store, ColumnTypeCounts* totals, ColumnTypeCounts* counts,
                            int16_t dataSet, const ColumnRoleLimits* limits, int16_t skipMatrixSetUp,
                            int32_t* firstGood, int16_t* result);

// The name a message gives data set `dataSet`: its file name (at most 80
// characters) and the data-set suffix text.
void getDataSetName(const ChartDataStore* store, int16_t dataSet, char* name, int32_t size);

// The curves one data set's columns make in the chart's kind.
int32_t curvesNeeded(const Chart* chart, const ColumnTypeCounts* counts);
// The axis positions that one data set's columns use in the chart's kind.
void countAxesInUse(const Chart* chart, const ColumnTypeCounts* counts, AxesInUse* axes);
