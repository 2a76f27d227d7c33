// The installed chart operations of graph files.
#include "graph/model/file/graphchartops.h"

#include "graph/model/graphdocument.h"

namespace {
// Passes the chart requests of graph files on to a table of functions that is installed from
// outside. One pointer holds the current table, and each wrapper tests both it and its own slot
// before calling, so graph files can be read and written with no table or a partly filled one. The
// table has to outlive its installation, since the pointer is used on each call.
const GraphChartOps* installed = nullptr;
} // namespace

void setGraphChartOps(const GraphChartOps* ops) { installed = ops; }
const GraphChartOps* getGraphChartOps() { return installed; }

Chart* newFileChart() { return installed && installed->newChart ? installed->newChart() : nullptr; }

void freeFileChart(Chart* chart) {
    // A null chart is accepted and ignored.
    if (chart && installed && installed->freeChart) installed->freeChart(chart);
}

int readFileChart(Chart* chart, StreamFile* stream) {
    return installed && installed->readChart ? installed->readChart(chart, stream) : 0;
}

int writeFileChart(StreamFile* stream, const Chart* chart, int32_t key) {
    return installed && installed->writeChart ? installed->writeChart(stream, chart, key) : 0;
}

int32_t getFileChartKey(const Chart* chart) {
    return installed && installed->getChartKey ? installed->getChartKey(chart) : 0;
}

void setFileChartKey(Chart* chart, int32_t key) {
    if (installed && installed->setChartKey) installed->setChartKey(chart, key);
}

void setFileChartOwner(Chart* chart, QplWindow* view) {
    if (installed && installed->setChartOwner) installed->setChartOwner(chart, view);
}

int16_t countChartSymbols(const Chart* chart) {
    return installed && installed->countUserSymbols ? installed->countUserSymbols(chart) : 0;
}

UserSymbol* getChartSymbol(const Chart* chart, int16_t index) {
    return installed && installed->getUserSymbol ? installed->getUserSymbol(chart, index) : nullptr;
}

int addChartSymbol(Chart* chart, UserSymbol* symbol) {
    return installed && installed->addUserSymbol ? installed->addUserSymbol(chart, symbol) : 0;
}

int16_t collectFileCharts(GraphDocument* document, DynArray* charts) {
    if (installed && installed->collectCharts) return installed->collectCharts(document, charts);
    // The fallback keeps the order of the document's list, from which writeCharts derives keys and
    // symbol owners. When an append fails, the charts already added stay in the caller's array.
    for (int32_t i = 0; i < document->charts.count; ++i) {
        void* chart = getArrayPtr(&document->charts, i);
        if (!appendArrayItem(charts, &chart)) return 0;
    }
    return 1;
}
