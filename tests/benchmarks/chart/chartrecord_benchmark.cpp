// Chart records of a large store: writeChart and readChart of a chart whose
// data store holds 1,000,000 rows x 4 columns, through memory streams. Each
// run checks every value and the row names it read against those written
// (outside the timed part).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "chart/model/chartcopy.h"
#include "chart/model/chartdefaults.h"
#include "chart/model/chartfile.h"
#include "framework/base/matrix.h"
#include "framework/base/memory.h"
#include "framework/base/missingvalue.h"
#include "framework/base/ownedstring.h"
#include "framework/files/streamfile.h"
#include "framework/resources/reslib.h"

namespace {

// Times one full round trip of a chart record through memory. largeChart builds the source chart
// once, before the loop; the loop writes it to a growing memory stream, opens those bytes as a
// second stream and reads them into a fresh chart. With the clock stopped, sameStore compares the
// two stores, then the chart read and the buffer are released, so a single copy exists at a time
// beside the source.
constexpr int32_t kRows = 1000000;
constexpr int32_t kColumns = 4;

double cellValue(int32_t r, int32_t c) {
    // Rows 997, 1994 and so on up to 999,991 have a missing value in column 2, 1003 in all.
    // Elsewhere row and column both show in the number: row 4, column 3 gives 1.003.
    if (r % 997 == 0 && c == 2) return kMissingValue;
    return r * 0.25 + c * 1.0e-3;
}

Chart* newChart() {
    Chart* chart = static_cast<Chart*>(allocMem(sizeof(Chart)));
    initChart(chart);
    return chart;
}

void releaseChart(Chart* chart) {
    freeArray(&chart->wordList);
    freeArray(&chart->userSymbols);
    freeChart(chart, 1);
}

Chart* largeChart() {
    Chart* chart = newChart();
    ChartDataStore& store = chart->dataStore;
    store.rows = kRows;
    store.columns = kColumns;
    // Cells are addressed from 1, hence the extra row and column; row 0 holds one number per
    // column. columnInfo below counts from 0 instead.
    store.cells = static_cast<double**>(allocMatrix(kRows + 1, kColumns + 1, sizeof(double)));
    store.columnInfo = static_cast<ChartColumnInfo*>(allocMem(kColumns * sizeof(ChartColumnInfo)));
    store.rowNames = static_cast<char**>(allocMem((kRows + 1) * sizeof(char*)));
    store.links = static_cast<DataLink*>(allocMem(sizeof(DataLink)));
    store.linkCount = 1;
    setString(&store.links[0].fileName, "/data/large.qtf");
    setString(&chart->tableName, "/data/large.qtf");
    for (int32_t c = 1; c <= kColumns; ++c) {
        store.cells[0][c] = c == 1 ? 2 : 1;
        store.columnInfo[c - 1].dataSet = 1;
    }
    for (int32_t r = 1; r <= kRows; ++r) {
        for (int32_t c = 1; c <= kColumns; ++c) store.cells[r][c] = cellValue(r, c);
        // Nine rows in ten keep a null name, which counts on allocMem returning zeroed memory.
        if (r % 10 == 0) setString(&store.rowNames[r], std::to_string(r).c_str());
    }
    return chart;
}

// The arguments are not interchangeable: a null name in a must come back as an empty string in b,
// whose names are used without a null test.
bool sameStore(const ChartDataStore& a, const ChartDataStore& b) {
    if (a.rows != b.rows || a.columns != b.columns) return false;
    for (int32_t r = 1; r <= a.rows; ++r) {
        for (int32_t c = 1; c <= a.columns; ++c)
            if (a.cells[r][c] != b.cells[r][c]) return false;
        const char* name = a.rowNames[r] ? a.rowNames[r] : "";
        if (std::string(name) != b.rowNames[r]) return false;
    }
    return true;
}

void writeAndReadLargeStore(benchmark::State& state) {
    // The benchmark function may be called several times while the iteration count is settled; the
    // static opens the library once.
    static const int16_t library = openResLib(QAVO_BINARY_DIR "/shell/QAVO.LIB");
    (void)library;
    Chart* chart = largeChart();
    size_t recordBytes = 0;
    for (auto _ : state) {
        char* buffer = nullptr;
        size_t size = 0;
        StreamFile out{};
        out.handle = open_memstream(&buffer, &size);
        out.open = 1;
        const int written = writeChart(&out, chart);
        // open_memstream settles buffer and size on a flush or close, so this must come before
        // fmemopen uses them.
        closeStream(&out);

        StreamFile in{};
        in.handle = fmemopen(buffer, size, "rb");
        in.open = 1;
        Chart* read = newChart();
        const int ok = readChart(read, &in);
        closeStream(&in);
        recordBytes = size;
        state.PauseTiming();
        if (!written || !ok || !sameStore(chart->dataStore, read->dataStore))
            state.SkipWithError("the store read back differs from the one written");
        releaseChart(read);
        std::free(buffer);
        state.ResumeTiming();
    }
    state.counters["record_MB"] = static_cast<double>(recordBytes) / 1.0e6;
    releaseChart(chart);
}

} // namespace

BENCHMARK(writeAndReadLargeStore)->Unit(benchmark::kMillisecond);
