// Exporting a table of 1,000,000 lines x 10 numeric columns as CSV, against
// Python's csv writer writing the same values. Each run checks its answer:
// the file's size and some of its lines against the values they hold.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "io/table/tableexport.h"
#include "table/tablecells.h"
#include "table/tabledocument.h"
#include "table/tableprefs.h"

namespace {

constexpr int32_t kLines = 1000000;
constexpr int32_t kColumns = 10;

// The value of line `line` and column `column` (1 on), as the table holds
// it and Python writes it.
std::string valueText(int32_t line, int32_t column) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", (line % 100000) * 1.25 + column * 0.001 + 0.5);
    return text;
}

// The table, filled once: every line a table holds, the title line too,
// with an empty label column and 10 columns of numbers.
TableDocument* table() {
    static TableDocument* doc = [] {
        tablePreferences.autoNaming = false;
        TableDocument* d = newTableDocument();
        for (int32_t line = 0; line < kLines; ++line)
            for (int32_t column = 1; column <= kColumns; ++column) {
                const std::string text = valueText(line, column);
                putCellText(d, line, column, text.c_str(), static_cast<int32_t>(text.size()));
            }
        return d;
    }();
    return doc;
}

// The line of the file the table's line gives (",v1,...,v10").
std::string expectedLine(int32_t line) {
    std::string out;
    for (int32_t column = 1; column <= kColumns; ++column) out += ',' + valueText(line, column);
    return out;
}

// The file holds the lines it should: its size, and a few lines compared.
bool fileIsRight(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string line;
    int32_t number = 0;
    int64_t bytes = 0;
    bool right = true;
    while (std::getline(in, line)) {
        bytes += static_cast<int64_t>(line.size()) + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (number == 0 || number == 4711 || number % 99991 == 0 || number == kLines - 1)
            right = right && line == expectedLine(number);
        ++number;
    }
    return right && number == kLines && bytes == static_cast<int64_t>(std::filesystem::file_size(path));
}

void BM_ExportMillionLinesAsCsv(benchmark::State& state) {
    TableDocument* doc = table();
    const std::string path = (std::filesystem::temp_directory_path() / "qavo_bench_export.csv").string();
    ExportOptions options;
    options.kind = ExportKind::csv;
    options.progress = 0;
    bool right = true;
    for (auto _ : state) {
        if (writeTableExport(doc, path.c_str(), options) != 1) right = false;
        state.PauseTiming();
        right = right && fileIsRight(path);
        state.ResumeTiming();
    }
    if (!right) state.SkipWithError("the exported file is wrong");
    if (right) std::filesystem::remove(path);
}

// Python's csv writer on the same texts (an empty first field and the ten
// values with three decimals); the time of the writing alone, as Python
// measures it.
void BM_PythonCsvWriterLimit(benchmark::State& state) {
    const auto dir = std::filesystem::temp_directory_path();
    const std::string script = (dir / "qavo_bench_csv.py").string(), out = (dir / "qavo_bench_python.csv").string(),
                      timing = (dir / "qavo_bench_python.time").string();
    std::ofstream(script) << "import csv, sys, time\n"
                             "rows = [[''] + ['%.3f' % ((line % 100000) * 1.25 + column * 0.001 + 0.5)\n"
                             "               for column in range(1, 11)] for line in range(1000000)]\n"
                             "start = time.perf_counter()\n"
                             "with open(sys.argv[1], 'w', newline='', encoding='cp850') as f:\n"
                             "    csv.writer(f).writerows(rows)\n"
                             "open(sys.argv[2], 'w').write(str(time.perf_counter() - start))\n";
    bool right = true;
    for (auto _ : state) {
        const std::string command = "/usr/bin/python3 '" + script + "' '" + out + "' '" + timing + "'";
        right = right && std::system(command.c_str()) == 0;
        double seconds = 0;
        std::ifstream(timing) >> seconds;
        state.SetIterationTime(seconds);
        right = right && seconds > 0 && fileIsRight(out);
    }
    if (!right) state.SkipWithError("Python's file is wrong");
    std::filesystem::remove(out);
}

} // namespace

BENCHMARK(BM_ExportMillionLinesAsCsv)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PythonCsvWriterLimit)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
