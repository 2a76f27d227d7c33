// Line charts drawn by rows ("Lines by rows"): each row of the chart's data
// is a curve that runs across the value columns, which stand side by side
// along the X axis under their names. The chart's store keeps the table as
// the user gave it; the column check and the computation work on a store
// turned for the rows, made afresh each time.
#pragma once
#include <cstdint>

struct Chart;
struct ChartDataStore;

// The line chart's subtype that draws its rows as curves.
inline constexpr int16_t kRowCurvesSubtype = 5;
// The most rows such a chart draws: one curve each.
inline constexpr int32_t kMostRowCurves = 32;

// Whether the chart draws its rows as curves (line chart, subtype 5).
bool drawsRowCurves(const Chart* chart);

// Fills `to` (its blocks are taken over as they are, not released) with the
// row curves of `from`: one Y column for each data row of `from`, named by
// the row's name, or by its value in the first X column when the row has
// none; one row for each value column of `from` (Y on either axis, in the
// store's order), named by the column. X, Z and deviation columns are left
// out; the data links are kept. A store without value columns gives one
// without columns. 1, or 0 when memory ran out (`to` then holds an empty
// store).
int16_t makeRowCurveStore(const ChartDataStore& from, ChartDataStore* to);

// Replaces the chart's store (a working copy of the computation) by the
// store of its row curves. 1, or 0 when memory ran out (the store stays).
int16_t turnStoreToRowCurves(Chart* chart);
