// Importing an Excel workbook of 65,536 rows x 10 numbers, written by xlwt
// (tests/fixtures/excel/makexlwt.py --big, once per run of the program),
// into a table. Each run checks its answer: every cell counted, some read.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "io/table/excelreader.h"
#include "table/cellstore.h"
#include "table/importoptions.h"
#include "table/tablecells.h"
#include "tests/benchmarks/iotable/importbench.h"

namespace {

// Writes the workbook on first use, then hands an import step and a check to the shared timing
// loop, which runs them in turn on a fresh table. A failed import or check marks the whole
// benchmark as an error.
constexpr int32_t kRows = 65536;
constexpr int32_t kColumns = 10;

const std::string& workbookPath() {
    static const std::string path = [] {
        const std::string p = (std::filesystem::temp_directory_path() / "qavo_bench_import.xls").string();
        const std::string command = "/usr/bin/python3 " QAVO_SOURCE_DIR "/tests/fixtures/excel/makexlwt.py --big " + p;
        // Aborts when the script fails, so no run measures a missing or half-written workbook.
        if (std::system(command.c_str()) != 0) std::abort();
        return p;
    }();
    return path;
}

bool workbookIsRight(const TableDocument* doc) {
    int64_t cells = 0;
    for (const CellColumn& column : doc->cells) cells += countFilledCells(column);
    // The count must be exactly 655,360, so missing and surplus cells both fail, even where no
    // text is compared.
    if (cells != static_cast<int64_t>(kRows) * kColumns) return false;
    for (int32_t row : {0, 1, 4711, 32768, kRows - 1})
        for (int32_t column : {0, 5, kColumns - 1}) {
            char want[32];
            // Each cell's text encodes its position: row 4711, column 5 gives "47115.5", so a
            // shifted row or column shows up.
            std::snprintf(want, sizeof want, "%d.5", row * 10 + column);
            if (std::string(getCellText(doc, row, column)) != want) return false;
        }
    return true;
}

void BM_ImportExcelWorkbook(benchmark::State& state) {
    // Fetched before the loop starts, which keeps the script's run out of the measured time.
    const std::string& path = workbookPath();
    auto import = [&](TableDocument* doc) {
        ImportOptions options;
        options.kind = ImportKind::excel;
        return importExcelFile(doc, path.c_str(), nullptr, &options, 0, 0, 0) == 1;
    };
    runTableImportBenchmark(state, import, workbookIsRight, static_cast<int64_t>(std::filesystem::file_size(path)));
}

} // namespace

BENCHMARK(BM_ImportExcelWorkbook)->Unit(benchmark::kMillisecond)->Iterations(3);
