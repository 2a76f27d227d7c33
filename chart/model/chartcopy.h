// Deep copies of charts and of each sub-record that owns blocks, their
// release, the exchange of two charts, and the curve-set and axis-set
// snapshots that the chart dialogs register as undo callbacks.
//
// Every copy operation takes a byte counter (may be null) to which it adds the
// size of each block it allocates; the undo store sizes its entries by the
// total. Copies report lack of memory by their null or 0 result, leave no
// half-owned block behind and show nothing. Assign operations replace their
// destination only when a complete copy was built.
#pragma once
#include <cstdint>

#include "chart/model/chart.h"

// A snapshot of the curves of a chart: the template, the chart's curveCount
// and slots 0 to curveCount (the slots above stay zero).
struct CurveSet {
    ChartCurve templateCurve;
    int32_t curveCount;
    ChartCurve slots[kChartSlotCount];
};

// A snapshot of the 21 axes of a chart.
struct AxisSet {
    ChartAxis axes[kChartAxisCount];
};

// A fresh copy of `source` in *destination (whose old value is not released);
// a null source gives null and adds nothing. 1, or 0 with the destination
// unchanged when memory ran out.
int cloneString(char** destination, const char* source, int32_t* counter);

ChartCurve* copyCurve(ChartCurve* destination, const ChartCurve* source, int32_t* counter, int allocate);
int assignCurve(ChartCurve* destination, const ChartCurve* source);
void freeCurveParts(ChartCurve* curve, int freeRecord);

ChartAxis* copyAxis(ChartAxis* destination, const ChartAxis* source, int32_t* counter, int allocate);
int assignAxis(ChartAxis* destination, const ChartAxis* source);
void freeAxisParts(ChartAxis* axis, int freeRecord);
// Sets every owned pointer of the axis null and the tick-set counts 0,
// without releasing anything; returns the axis.
ChartAxis* clearAxisPointers(ChartAxis* axis);
int copyValueList(ValueList* destination, const ValueList* source, int32_t* counter);

ChartDataStore* copyDataStore(ChartDataStore* destination, const ChartDataStore* source, int32_t* counter,
                              int allocate);
// A copy reshaped to rows+1 by columns+1 (text cells when asText) that keeps
// the cells, names and descriptors that fit; numeric cells outside the copied
// part are kMissingValue (row 0: ColumnType 0). The destination is replaced
// only when the copy is complete, so it may be the source itself. With
// allocate a new header holds the copy and the destination is left alone.
ChartDataStore* copyDataStoreResized(ChartDataStore* destination, int32_t rows, int32_t columns,
                                     const ChartDataStore* source, int32_t* counter, int allocate, int asText);
int assignDataStore(ChartDataStore* destination, const ChartDataStore* source);
void releaseDataStore(ChartDataStore* store, int freeRecord);

ValueMatrix* copyValueMatrix(ValueMatrix* destination, const ValueMatrix* source, int32_t* counter, int allocate);
int assignValueMatrix(ValueMatrix* destination, const ValueMatrix* source);
void freeValueMatrix(ValueMatrix* matrix, int freeRecord);

TableChartLayout* copyTableLayout(TableChartLayout* destination, const TableChartLayout* source, int32_t* counter,
                                  int allocate);
int swapTableLayouts(TableChartLayout* a, TableChartLayout* b);

// A deep copy of the chart, or null. The copy shares with its source the
// output list, the element registry, the point buffer, the curveObjects
// arrays, userSymbols and wordList; freeChart leaves those alone.
Chart* cloneChart(const Chart* source, int32_t* counter);
// Releases the chart's owned blocks but the shared ones above; the record
// too when freeRecord is set.
void freeChart(Chart* chart, int freeRecord);
// Exchanges the two records' contents; 0 (both unchanged) when the temporary
// record cannot be allocated.
int swapCharts(Chart* a, Chart* b);

CurveSet* copyCurveSet(CurveSet* set, const Chart* chart, int32_t* counter, int allocate);
void freeCurveSet(CurveSet* set, int freeRecord);
// 0 without a change when the set's count differs from the chart's curveCount.
int assignCurveSet(Chart* chart, const CurveSet* set);
AxisSet* copyAxisSet(AxisSet* set, const ChartAxis* axes, int32_t* counter, int allocate);
void freeAxisSet(AxisSet* set, int freeRecord);
// Assigns the 21 axes: 1, or 0 when memory ran out, with every axis as it
// was.
int assignAxisSet(ChartAxis* axes, const AxisSet* set);
