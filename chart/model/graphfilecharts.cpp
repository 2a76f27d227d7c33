// The chart operations of graph files: new records, reading and writing them
// under the file's key, their user symbols and the charts a file keeps.
#include "chart/model/graphfilecharts.h"

#include "chart/model/chart.h"
#include "chart/model/chartalert.h"
#include "chart/model/chartcollect.h"
#include "chart/model/chartfile.h"
#include "chart/model/chartdefaults.h"
#include "chart/model/chartrecalc.h"
#include "framework/base/memory.h"
#include "graph/model/file/graphchartops.h"

namespace {

Chart* newRecord() {
    auto* chart = static_cast<Chart*>(allocMem(sizeof(Chart)));
    if (!chart) {
        alertChartOutOfMemory();
        return nullptr;
    }
    initChart(chart);
    return chart;
}

// A chart that the file code gives up never was in a document's list.
void freeRecord(Chart* chart) { freeChartParts(nullptr, chart, chartparts::unplaced); }

int readRecord(Chart* chart, StreamFile* stream) { return readChartRecord(chart, stream); }

// The record is written with the file's key in place of the chart's own,
// which the chart keeps.
int writeRecord(StreamFile* stream, const Chart* chart, int32_t key) {
    auto* written = const_cast<Chart*>(chart);
    const int32_t own = written->headerValue;
    written->headerValue = key;
    const int ok = writeChart(stream, written);
    written->headerValue = own;
    return ok;
}

int32_t keyOf(const Chart* chart) { return chart->headerValue; }
void setKey(Chart* chart, int32_t key) { chart->headerValue = key; }
void setOwner(Chart* chart, QplWindow* view) { chart->owner = view; }

int16_t chartsWithParts(GraphDocument* document, DynArray* charts) { return collectCharts(document, charts); }

constexpr GraphChartOps kProgramGraphCharts{
    .newChart = newRecord,
    .freeChart = freeRecord,
    .readChart = readRecord,
    .writeChart = writeRecord,
    .getChartKey = keyOf,
    .setChartKey = setKey,
    .setChartOwner = setOwner,
    .countUserSymbols = countUserSymbols,
    .getUserSymbol = getUserSymbol,
    .addUserSymbol = addUserSymbol,
    .collectCharts = chartsWithParts,
};

} // namespace

const GraphChartOps* programGraphChartOps() { return &kProgramGraphCharts; }

void installGraphFileCharts() { setGraphChartOps(&kProgramGraphCharts); }
