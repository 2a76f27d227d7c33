// What the editor's selection operations ask of the chart modules, which
// lie above the graph editor: charts whose parts are selected, their
// rescaling with a resize and their copies with a duplicate. The chart
// modules install the table at start-up; until then (or with an empty slot)
// a document holds no charts.
#pragma once
#include <cstdint>

#include "framework/base/rect.h"
#include "graphics/styleentry.h"

struct Chart;
struct DynArray;
struct GraphDocument;

// One data link of a chart as the editor shows it.
struct ChartDataLinkInfo {
    const char* fileName; // null: the link has no file
    int32_t firstLine;
    int32_t lastLine;
};

struct ChartPartOps {
    // Appends the charts (Chart*) with a selected part; 1, or 0 on failure.
    // Empty: none (1).
    int16_t (*collectMarkedCharts)(GraphDocument* document, DynArray* charts);
    // 1 when every part of the charts is selected. Empty: 1.
    int16_t (*areChartsFullySelected)(GraphDocument* document, const DynArray* charts);
    // Selects every part of the charts; 1, or 0 on failure. Empty: 1.
    int16_t (*selectChartParts)(GraphDocument* document, const DynArray* charts);
    // Charts of the selection with flagged curves. Empty: 0.
    int32_t (*countFlaggedCurves)(GraphDocument* document);
    // The rescale plan of the selected charts for a resize of the region
    // `from` to `to` with the transform mode (null: none); the planned parts
    // are taken out of the selection until the plan is applied. Empty: null.
    void* (*planChartRescale)(GraphDocument* document, const Rect& from, const Rect& to, int16_t mode);
    // Applies (recording its own undo step) and frees a plan. Empty: nothing.
    void (*applyChartRescale)(GraphDocument* document, void* plan);
    void (*freeChartRescale)(void* plan);
    // Copies the charts into the document, appending the copies to
    // `copies`; 1, or 0 when memory ran out. Empty: none (1).
    int16_t (*cloneCharts)(GraphDocument* document, const DynArray* charts, DynArray* copies);
    // Binds copied chart parts to the copied charts. Empty: nothing.
    void (*attachLoadedCharts)(GraphDocument* document, int16_t flag);
    // Frees charts no longer in the document. Empty: nothing.
    void (*releaseCharts)(GraphDocument* document, DynArray* charts);
    // The chart's kind, which the enabling of chart commands tests. Empty: 0.
    int16_t (*getChartKind)(const Chart* chart);
    // The chart's two option bytes, the first in the low byte. Empty: 0.
    uint16_t (*getChartOptionBytes)(const Chart* chart);
    // The marker command on chart curves: gives the selected curves the
    // marker (size and symbol), its outline and fill; 1 when a curve
    // changed. Empty: no curve is selected (0).
    int16_t (*applyCurveMarkers)(GraphDocument* document, int32_t size, int32_t symbol, const LineStyleEntry& line,
                                 const FillStyleEntry& fill);
    // Selects every curve whose marker has the symbol and size; the number
    // selected. Empty: 0.
    int32_t (*selectCurvesByMarker)(GraphDocument* document, int32_t size, int32_t symbol);
    // The chart's name as stored. Empty: "".
    const char* (*getChartName)(const Chart* chart);
    // The chart's name as the user sees it: an automatic name without the
    // marker the chart keeps it by. Empty: the stored name.
    const char* (*getShownChartName)(const Chart* chart);
    // Replaces the chart's name by a copy of `name`; 1, or 0 when memory
    // ran out (the old name stays). Empty: 0.
    int16_t (*setChartName)(Chart* chart, const char* name);
    // The data links of the chart's data store: their number, and link
    // `index` (file name null when the link has none). Empty: none.
    int16_t (*countDataLinks)(const Chart* chart);
    int16_t (*getDataLink)(const Chart* chart, int16_t index, ChartDataLinkInfo* out);
    // The chart's link flags (bit 0x04: the whole table is linked). Empty: 0.
    uint16_t (*getChartLinkFlags)(const Chart* chart);
    // Where a linked table file is now (see the chart modules' search): 1
    // where stored, -1 beside the document, -2 in the table folder, 0 not
    // found; status and path as that search fills them. Empty: 1.
    int16_t (*locateLinkedFile)(char* status, int32_t statusSize, char* path, const char* documentPath,
                                const char* storedPath);
};
void setChartPartOps(const ChartPartOps* ops);

int16_t collectMarkedCharts(GraphDocument* document, DynArray* charts);
int16_t areChartsFullySelected(GraphDocument* document, const DynArray* charts);
int16_t selectChartParts(GraphDocument* document, const DynArray* charts);
int32_t countFlaggedCurves(GraphDocument* document);
void* planChartRescale(GraphDocument* document, const Rect& from, const Rect& to, int16_t mode);
void applyChartRescale(GraphDocument* document, void* plan);
void freeChartRescale(void* plan);
int16_t cloneCharts(GraphDocument* document, const DynArray* charts, DynArray* copies);
void attachLoadedCharts(GraphDocument* document, int16_t flag);
void releaseCharts(GraphDocument* document, DynArray* charts);
int16_t getChartKind(const Chart* chart);
uint16_t getChartOptionBytes(const Chart* chart);
int16_t applyCurveMarkers(GraphDocument* document, int32_t size, int32_t symbol, const LineStyleEntry& line,
                          const FillStyleEntry& fill);
int32_t selectCurvesByMarker(GraphDocument* document, int32_t size, int32_t symbol);
const char* getChartName(const Chart* chart);
const char* getChartNameAsShown(const Chart* chart);
int16_t setChartName(Chart* chart, const char* name);
int16_t countDataLinks(const Chart* chart);
int16_t getDataLink(const Chart* chart, int16_t index, ChartDataLinkInfo* out);
uint16_t getChartLinkFlags(const Chart* chart);
int16_t locateChartLinkedFile(char* status, int32_t statusSize, char* path, const char* documentPath,
                              const char* storedPath);
