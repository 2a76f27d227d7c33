// The charts of a graph document as its chart-part elements show them: the
// charts that have parts, selected parts or parts selected directly, the
// selection of every part of a chart, the parts at a point and the bounds of
// a chart's parts. Parts refer to their chart by its identity key; a part
// whose key names no chart of the document is passed over.
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "framework/base/rect.h"

struct Chart;
struct ChartPartElement;
struct DynArray;
struct GraphDocument;

// The live registered chart parts of the document in group-number order.
std::vector<ChartPartElement*> listChartParts(GraphDocument* document);

// The document's charts by identity key, for walks that meet many parts.
struct ChartKeyIndex {
    std::vector<std::pair<int32_t, Chart*>> byKey; // sorted
};
// The index of the charts whose key is `waiting` (below 1) or positive.
ChartKeyIndex indexDocumentCharts(GraphDocument* document, bool waiting = false);
// The chart with the key, or null.
Chart* findIndexedChart(const ChartKeyIndex& index, int32_t key);

// The chart of the document whose identity key is `key` (above 0); null when
// there is none.
Chart* findDocumentChart(GraphDocument* document, int32_t key);
// The chart of the part, or null.
Chart* chartOfPartElement(GraphDocument* document, const ChartPartElement* part);

// Append each chart once, in the order of the document's chart list; 1, or 0
// after the lack-of-memory box when an append failed.
// ... every chart that has a part:
int16_t collectCharts(GraphDocument* document, DynArray* charts);
// ... every chart with a part selected (0x01 or 0x02) and not locked:
int16_t collectSelectedCharts(GraphDocument* document, DynArray* charts);
// ... every chart with a part selected directly (0x01) and not locked; with
// skipWhole the container parts 20000, 22000, 23000 and 23100 do not count:
int16_t collectMarkedCharts(GraphDocument* document, DynArray* charts, int16_t skipWhole);
// 1 when a chart part is selected (0x01 or 0x02) and not locked.
int16_t isChartPartSelected(GraphDocument* document);
// 0 when some part of one of the charts (Chart*) is not selected and
// unlocked; else 1.
int16_t areChartPartsAllSelected(GraphDocument* document, const DynArray* charts);
// Selects every top-level part of the chart that is not yet selected and
// unlocked: with handles when withHandles is set. A null chart does this for
// every chart with a part selected directly. 1, or 0 when that collection
// failed.
int16_t selectChartParts(GraphDocument* document, Chart* chart, int16_t withHandles);
// The number of flagged curves (flag 0x10 of curves 1 to 32) of the charts
// with a part selected directly; 0 when the document holds a whole-chart part
// (20000), -1 when the collection failed.
int32_t countFlaggedChartCurves(GraphDocument* document);

// Whether files dropped on the chart become its data: -1 never (its kind
// takes no data files), 1 yes, 0 not for this chart as it is set up.
int16_t chartAcceptsDataFiles(const Chart* chart);
// The chart of the part whose bounds contain the point; of several, the one
// of the part with the highest group number. Null when none.
Chart* findChartAt(GraphDocument* document, int32_t x, int32_t y);
// The union of the bounds (without extent) of the chart's axis parts (part
// kind 4); an empty rectangle when it has none. (getChartBounds, over every
// part, is the chart computation's.)
void getChartAxisBounds(GraphDocument* document, const Chart* chart, Rect* out);
