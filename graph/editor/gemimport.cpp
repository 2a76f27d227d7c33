// The GEM file loader around the GEM import.
#include "graph/editor/gemimport.h"

#include <cstring>

#include "framework/base/alert.h"
#include "framework/files/files.h"
#include "framework/files/streamfile.h"
#include "framework/windows/windowlist.h"
#include "graph/editor/chartpartops.h"
#include "graph/editor/graphcharts.h"
#include "graph/editor/graphfileops.h"
#include "graph/editor/pageformat.h"
#include "graph/model/file/graphchartops.h"
#include "graph/model/elements/chartpartelement.h"
#include "graph/model/elements/groupelement.h"
#include "graph/model/recordlist.h"
#include "graph/model/graphdocument.h"
#include "resources/stringids.h"

namespace {

constexpr int kHeaderWords = 15;
constexpr int32_t kHeaderBytes = 2 * kHeaderWords;
// The page size in tenths of a millimetre sits in words 8 and 9; the page
// gets a centimetre more each way.
constexpr int kPageWidthWord = 8;
constexpr int kPageHeightWord = 9;
constexpr int32_t kPageMargin = 100;
// What must follow the GEM data before a chart is looked for: the mark and
// more.
constexpr int32_t kChartMinimumTail = 6;
constexpr char kChartMark[4] = {'M', 'V', 'G', '\0'};

// Reads and adds the chart behind the GEM data; 0 only when memory ran out
// (a chart that cannot be read is dropped silently).
int16_t readAppendedChart(GraphDocument* d, StreamFile* stream, const char* path) {
    Chart* chart = newFileChart();
    if (!chart) return 0;
    if (!addChartToGraph(d->frameWindow, chart)) {
        freeFileChart(chart);
        return 0;
    }
    setFileChartOwner(chart, d->viewWindow);
    const int read = readFileChart(chart, stream);
    if (read != 1) {
        // A damaged chart is left out, and said so; the drawing stays.
        removeChartFromGraph(d->frameWindow, chart);
        freeFileChart(chart);
        if (read < 0) showMessage(ids::graph::fileDamaged, 1, path);
        return 1;
    }
    // The metafile's chart-part tags name no chart: the file holds one, and
    // its parts are this chart's.
    const int32_t key = getFileChartKey(chart);
    for (int32_t i = 1; i <= countRecords(d->elements, 1); ++i) {
        auto* e = static_cast<GraphElement*>(getRecord(d->elements, i));
        if (e->type != elementtype::chartPart) continue;
        auto* part = reinterpret_cast<ChartPartElement*>(e);
        if (part->chartKey == 0) part->chartKey = key;
    }
    return 1;
}

// Whether a chart mark follows the GEM data of `words` 16-bit words.
bool hasChartMark(StreamFile* stream, int32_t words, int32_t fileSize) {
    const int64_t end = int64_t{words} * 2;
    if (fileSize - end <= kChartMinimumTail) return false;
    char mark[4];
    return seekStream(stream, 0, static_cast<int32_t>(end)) && readBytes(stream, mark, 4) &&
           std::memcmp(mark, kChartMark, 4) == 0;
}

} // namespace

int16_t importGemFile(GraphDocument* d, const char* path, int16_t withoutCharts, int16_t recalcFlag) {
    int32_t size = 0;
    StreamFile stream{};
    if (!getFileSize(path, &size) || size == 0 || !openStream(&stream, path, 'r')) {
        showMessage(ids::graph::fileCannotOpen, 1, path);
        return 0;
    }
    int16_t header[kHeaderWords] = {};
    for (int16_t& word : header) {
        if (readInt16(&stream, &word)) continue;
        closeStream(&stream);
        showMessage(ids::graph::fileDamaged, 1, path);
        return 0;
    }
    if (size > kHeaderBytes)
        setPageSize(d, header[kPageWidthWord] + kPageMargin, header[kPageHeightWord] + kPageMargin, d->unit, 1);
    seekStream(&stream, 0, 0);
    const int32_t words = importGemData(d, &stream);
    if (words <= 0) {
        closeStream(&stream);
        if (words == -1) showMessage(ids::graph::fileDamaged, 1, path);
        return 0;
    }
    fixGroupsAfterLoad(d);
    if (!withoutCharts && hasChartMark(&stream, words, size) && !readAppendedChart(d, &stream, path)) {
        closeStream(&stream);
        alertMessage(ids::graph::outOfMemory);
        return 0;
    }
    attachLoadedCharts(d, recalcFlag);
    closeStream(&stream);
    if (d->frameWindow) updateWindowMenus(d->frameWindow);
    return 1;
}
