// Writing and reading a QTF file of 1,000,000 lines by 10 numeric columns.
// Each benchmark checks what it made: the file read back holds every cell.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>

#include "table/tablecells.h"
#include "table/tabledocument.h"
#include "table/tablefile.h"

namespace {

// Times saving and loading a table of ten million numeric cells through a scratch file in the
// system's temp directory. Both benchmarks build their source table with filledTable and pick a
// path with scratchFile. The write benchmark saves in its timed loop and reads the file back once
// afterwards, while the read benchmark saves once beforehand and loads into a new table in each
// pass. In both, sameCells compares source and copy outside the timed part. The file's size has to
// be taken before the file is removed.
constexpr int32_t kLines = 1000000;
constexpr int32_t kColumns = 10;

TableDocument* filledTable() {
    TableDocument* doc = newTableDocument();
    char text[32];
    resizeTable(doc, kLines, kColumns);
    for (int32_t line = 0; line < kLines; ++line)
        for (int32_t column = 0; column < kColumns; ++column) {
            const int n = std::snprintf(text, sizeof text, "%.6g", line * 0.001 + column);
            putCellText(doc, line, column, text, n);
        }
    return doc;
}

std::string scratchFile() {
    // Only a name is made here; the random number keeps runs at the same time from sharing one
    // file.
    return (std::filesystem::temp_directory_path() / ("qavo-bench-" + std::to_string(std::random_device{}()) + ".QTF"))
        .string();
}

// Every cell of the two tables is the same.
bool sameCells(const TableDocument* a, const TableDocument* b) {
    // The loops below use the fixed sizes, so a table of another size must be turned away first.
    if (a->lineCount != b->lineCount || a->columnCount != b->columnCount) return false;
    for (int32_t column = 0; column < kColumns; ++column)
        for (int32_t line = 0; line < kLines; ++line)
            if (std::strcmp(getCellText(a, line, column), getCellText(b, line, column)) != 0) return false;
    return true;
}

void BM_WriteTableFile(benchmark::State& state) {
    TableDocument* doc = filledTable();
    const std::string path = scratchFile();
    // Passes after the first write over the file the pass before left at the same path.
    for (auto _ : state)
        if (!writeTableFile(doc, path.c_str())) state.SkipWithError("the write failed");
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(std::filesystem::file_size(path)));
    TableDocument* back = newTableDocument();
    if (!readTableFile(back, path.c_str()) || !sameCells(doc, back)) state.SkipWithError("the file reads back wrong");
    deleteTableDocument(back);
    deleteTableDocument(doc);
    std::filesystem::remove(path);
    // Swaps the last letter of the path for a tilde, so ".QTF" becomes ".QT~"; remove returns
    // false for a name that does not exist, so the call works with or without such a file.
    std::filesystem::remove(path.substr(0, path.size() - 1) + "~");
}

void BM_ReadTableFile(benchmark::State& state) {
    TableDocument* doc = filledTable();
    const std::string path = scratchFile();
    writeTableFile(doc, path.c_str());
    for (auto _ : state) {
        // The clock stands still while the table is made, compared and released, so only
        // readTableFile counts.
        state.PauseTiming();
        TableDocument* back = newTableDocument();
        state.ResumeTiming();
        if (!readTableFile(back, path.c_str())) state.SkipWithError("the read failed");
        state.PauseTiming();
        if (!sameCells(doc, back)) state.SkipWithError("the table read differs");
        deleteTableDocument(back);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(std::filesystem::file_size(path)));
    deleteTableDocument(doc);
    std::filesystem::remove(path);
}

} // namespace

BENCHMARK(BM_WriteTableFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadTableFile)->Unit(benchmark::kMillisecond);
