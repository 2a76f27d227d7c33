// What graph files ask of the chart modules: chart records (chunk 6) and the
// user symbols that follow them (chunk 12). The chart modules sit above the
// graph model and install the table at start-up.
#pragma once
#include <cstdint>

#include "framework/base/dynarray.h"

struct Chart;
struct GraphDocument;
struct StreamFile;
struct UserSymbol;
struct QplWindow;

struct GraphChartOps {
    // A new chart record, allocated whole and initialised; null when memory
    // runs out. Empty: chart chunks are read as charts that cannot be read.
    Chart* (*newChart)();
    // Frees the chart and what it owns, its user symbols included. Empty:
    // nothing is freed.
    void (*freeChart)(Chart* chart);
    // Reads one chart record at the stream's position; 1, 0 after the
    // chart's own message, or -1 for a damaged record, which the graph file
    // reports. Empty: 0.
    int (*readChart)(Chart* chart, StreamFile* stream);
    // Writes the chart record with `key` as its identity. 1/0. Empty: 0.
    int (*writeChart)(StreamFile* stream, const Chart* chart, int32_t key);
    // The identity key as read, and its replacement. Empty: 0, nothing.
    int32_t (*getChartKey)(const Chart* chart);
    void (*setChartKey)(Chart* chart, int32_t key);
    // Records the view window that shows the chart. Empty: nothing.
    void (*setChartOwner)(Chart* chart, QplWindow* view);
    // The chart's user symbols. Empty: none; adding fails.
    int16_t (*countUserSymbols)(const Chart* chart);
    UserSymbol* (*getUserSymbol)(const Chart* chart, int16_t index);
    int (*addUserSymbol)(Chart* chart, UserSymbol* symbol);
    // Appends every chart of the document that has a part, once (Chart*).
    // 1/0. Empty: the document's chart list as it stands.
    int16_t (*collectCharts)(GraphDocument* document, DynArray* charts);
};

// Installs the table (kept, not copied); null removes it.
void setGraphChartOps(const GraphChartOps* ops);
const GraphChartOps* getGraphChartOps();

// The wrappers through which graph files call the table; each gives the
// empty slot's default.
Chart* newFileChart();
void freeFileChart(Chart* chart);
int readFileChart(Chart* chart, StreamFile* stream);
int writeFileChart(StreamFile* stream, const Chart* chart, int32_t key);
int32_t getFileChartKey(const Chart* chart);
void setFileChartKey(Chart* chart, int32_t key);
void setFileChartOwner(Chart* chart, QplWindow* view);
int16_t countChartSymbols(const Chart* chart);
UserSymbol* getChartSymbol(const Chart* chart, int16_t index);
int addChartSymbol(Chart* chart, UserSymbol* symbol);
int16_t collectFileCharts(GraphDocument* document, DynArray* charts);
