// Filling a table of 1,000,000 lines by 10 columns with number texts and
// reading every cell back; one cell written at the largest line and column.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

#include <unistd.h>

#include "table/tablecells.h"
#include "table/tabledocument.h"

namespace {

// Times filling a table with ten million cells, reading them back in two orders, and growing a
// table by one far write. The numeric fill and both read benchmarks share fill, which prints a
// number for each cell; the preformatted fill takes its texts from a ready pool instead. The
// filling and far-corner benchmarks start each pass with a new table and delete it while the clock
// is paused. The read benchmarks fill one table before the loop and only read it in the passes.
constexpr int32_t kLines = 1000000;
constexpr int32_t kColumns = 10;

// The table is not sized beforehand, so any growing that putCellText does is part of a timed fill.
void fill(TableDocument* doc) {
    char text[32];
    for (int32_t line = 0; line < kLines; ++line) {
        for (int32_t column = 0; column < kColumns; ++column) {
            const int n = std::snprintf(text, sizeof text, "%.6g", line * 0.001 + column);
            putCellText(doc, line, column, text, n);
        }
    }
}

void BM_FillNumericCells(benchmark::State& state) {
    for (auto _ : state) {
        TableDocument* doc = newTableDocument();
        fill(doc);
        // Using a value from the finished table keeps the compiler from treating the fill's result
        // as unneeded.
        benchmark::DoNotOptimize(doc->lineCount);
        state.PauseTiming();
        deleteTableDocument(doc);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * int64_t{kLines} * kColumns);
}

// The same fill with texts formatted beforehand: what the table itself costs.
void BM_FillPreformattedCells(benchmark::State& state) {
    static char texts[4096][16];
    static int32_t lengths[4096];
    // Done before the timed loop; the longest texts, such as "1515.15" for k = 4095, fit well
    // within 16 bytes.
    for (int k = 0; k < 4096; ++k) lengths[k] = std::snprintf(texts[k], sizeof texts[k], "%.6g", k * 0.37);
    for (auto _ : state) {
        TableDocument* doc = newTableDocument();
        for (int32_t line = 0; line < kLines; ++line)
            for (int32_t column = 0; column < kColumns; ++column) {
                const int k = (line * kColumns + column) & 4095;
                putCellText(doc, line, column, texts[k], lengths[k]);
            }
        benchmark::DoNotOptimize(doc->lineCount);
        state.PauseTiming();
        deleteTableDocument(doc);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * int64_t{kLines} * kColumns);
}

void BM_ReadBackNumericCells(benchmark::State& state) {
    TableDocument* doc = newTableDocument();
    fill(doc);
    for (auto _ : state) {
        // Summing the lengths makes each text be read up to its end, and handing the sum to
        // DoNotOptimize keeps the loops from being removed.
        size_t total = 0;
        for (int32_t line = 0; line < kLines; ++line)
            for (int32_t column = 0; column < kColumns; ++column) total += std::strlen(getCellText(doc, line, column));
        benchmark::DoNotOptimize(total);
    }
    // Items are cells, ten million a pass, so the count passes the 32-bit range after 214 passes
    // and is kept in 64 bits.
    state.SetItemsProcessed(state.iterations() * int64_t{kLines} * kColumns);
    deleteTableDocument(doc);
}

// Reads the same cells as the benchmark above but runs down one column at a time, so the two times
// show what the order of access costs.
void BM_ReadBackByColumn(benchmark::State& state) {
    TableDocument* doc = newTableDocument();
    fill(doc);
    for (auto _ : state) {
        size_t total = 0;
        for (int32_t column = 0; column < kColumns; ++column)
            for (int32_t line = 0; line < kLines; ++line) total += std::strlen(getCellText(doc, line, column));
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * int64_t{kLines} * kColumns);
    deleteTableDocument(doc);
}

// The process's resident bytes.
double residentBytes() {
    // The first two numbers in statm are the total and the resident size in pages, hence the
    // factor of the page size: 1000 pages of 4096 bytes are 4,096,000 bytes. A file that can't be
    // opened or parsed gives 0.
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    unsigned long size = 0, resident = 0;
    const int n = std::fscanf(f, "%lu %lu", &size, &resident);
    std::fclose(f);
    return n == 2 ? static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) : 0;
}

// One cell written at (999999, 999999) of a new table: every line and column
// before it gets its record. The counters give the memory the table then
// holds (resident bytes above those before it) and its share per column.
void BM_CellAtTheFarCorner(benchmark::State& state) {
    double held = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Taken before the table is made, so the table's own starting memory counts as held.
        const double before = residentBytes();
        TableDocument* doc = newTableDocument();
        state.ResumeTiming();
        setCellText(doc, kMaxTableColumns - 1, kMaxTableColumns - 1, "x", 0);
        benchmark::DoNotOptimize(doc->columnCount);
        state.PauseTiming();
        held = residentBytes() - before;
        deleteTableDocument(doc);
        state.ResumeTiming();
    }
    // Both counters come from the last pass, since held is overwritten each time; 250,000,000
    // bytes would show as 250 MB.
    state.counters["held_MB"] = held / 1e6;
    state.counters["bytes_per_column"] = held / kMaxTableColumns;
}

} // namespace

BENCHMARK(BM_FillNumericCells)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FillPreformattedCells)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadBackNumericCells)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadBackByColumn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CellAtTheFarCorner)->Unit(benchmark::kMillisecond)->Iterations(3);
// Defines main for the program and runs the benchmarks registered in all files linked into it, so
// no other linked file may define main.
BENCHMARK_MAIN();
