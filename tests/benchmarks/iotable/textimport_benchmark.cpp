// Importing a CSV file of 1,000,000 lines x 10 numeric columns (about 100
// MB, made by the benchmark) into a table, against the limit on the same
// bytes: reading the file, splitting lines and fields and parsing every
// field with std::from_chars. Each run checks its answer: the import every
// cell count and some cells, the limit the count and the sum of the values.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "io/table/importreaders.h"
#include "tests/benchmarks/iotable/importbench.h"
#include "table/cellstore.h"
#include "table/importoptions.h"
#include "table/tablecells.h"
#include "table/tabledocument.h"
#include "table/tableprefs.h"

namespace {

constexpr int32_t kColumns = 10;

// The lines of the file: 1,000,000, or QAVO_CSV_LINES (1 to 1,000,000) for
// the growth of the import with the file's size (tools/csvimport-bench).
int32_t lineCount() {
    static const int32_t lines = [] {
        const char* given = std::getenv("QAVO_CSV_LINES");
        const long n = given ? std::strtol(given, nullptr, 10) : 0;
        return n >= 1 && n <= 1000000 ? static_cast<int32_t>(n) : 1000000;
    }();
    return lines;
}

// The text of the cell at (line, column) of the file.
int formatValue(char* out, size_t size, int32_t line, int32_t column) {
    return std::snprintf(out, size, "%.3f", (line % 100000) * 1.25 + column * 0.001);
}

// Made once per run of the program; about 100 MB. QAVO_CSV_FILE names a file
// made beforehand with the same lines (tools/csvimport-bench makes one).
const std::string& csvPath() {
    static const std::string path = [] {
        if (const char* given = std::getenv("QAVO_CSV_FILE")) return std::string(given);
        const std::string p =
            (std::filesystem::temp_directory_path() / ("qavo_bench_import_" + std::to_string(lineCount()) + ".csv"))
                .string();
        std::FILE* f = std::fopen(p.c_str(), "wb");
        if (!f) std::abort();
        char text[64];
        for (int32_t line = 0; line < lineCount(); ++line)
            for (int32_t column = 0; column < kColumns; ++column) {
                const int n = formatValue(text, sizeof text, line, column);
                std::fwrite(text, 1, static_cast<size_t>(n), f);
                std::fputc(column + 1 < kColumns ? ',' : '\n', f);
            }
        std::fclose(f);
        return p;
    }();
    return path;
}

int64_t fileBytes() { return static_cast<int64_t>(std::filesystem::file_size(csvPath())); }

bool importIsRight(const TableDocument* doc) {
    int64_t cells = 0;
    for (const CellColumn& column : doc->cells) cells += countFilledCells(column);
    if (cells != static_cast<int64_t>(lineCount()) * kColumns) return false;
    char want[64];
    for (int32_t line : {0, 1, 4711, 99999, 100000, lineCount() - 1})
        for (int32_t column : {0, 5, kColumns - 1}) {
            if (line >= lineCount()) continue;
            formatValue(want, sizeof want, line, column);
            if (std::string(getCellText(doc, line, column)) != want) return false;
        }
    return true;
}

void BM_ImportHundredMegabyteCsv(benchmark::State& state) {
    const std::string& path = csvPath();
    auto import = [&](TableDocument* doc) {
        ImportOptions options;
        options.separator = ',';
        options.options = importopt::everySeparator | importopt::quoted;
        options.quote1 = '"';
        return readDelimitedText(doc, path.c_str(), &options, 0, 0, 0) == 1;
    };
    runTableImportBenchmark(state, import, importIsRight, fileBytes());
}

// A line of /proc/self/status ("VmRSS:", "VmHWM:") in MiB.
double statusMib(const char* field) {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return 0.0;
    char line[256];
    double kib = 0.0;
    const size_t n = std::strlen(field);
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, field, n) == 0) kib = std::atof(line + n);
    std::fclose(f);
    return kib / 1024.0;
}

// Starts the peak resident size afresh from the present one.
void resetPeakRss() {
    if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

// The import the way the comparison with numpy and pandas measures it: one
// import per iteration into a fresh table, with the memory the table takes
// (resident size after it, and at its peak during it, above the resident
// size before it). With QAVO_CSV_VALUES set, the cells of the last import
// are read back, parsed and written there as float64, line by line, for
// tools/csvimport-bench to compare with numpy's and pandas' arrays.
void BM_ImportCsvForComparison(benchmark::State& state) {
    const std::string& path = csvPath();
    tablePreferences.autoNaming = false;
    double held = 0.0, peak = 0.0;
    bool right = true;
    for (auto _ : state) {
        state.PauseTiming();
        const double before = statusMib("VmRSS:");
        resetPeakRss();
        state.ResumeTiming();
        TableDocument* doc = newTableDocument();
        doc->selLine1 = doc->selLine2 = 0;
        doc->selColumn1 = doc->selColumn2 = 0;
        ImportOptions options;
        options.separator = ',';
        options.options = importopt::everySeparator | importopt::quoted;
        options.quote1 = '"';
        right = right && readDelimitedText(doc, path.c_str(), &options, 0, 0, 0) == 1;
        state.PauseTiming();
        held = statusMib("VmRSS:") - before;
        peak = statusMib("VmHWM:") - before;
        right = right && importIsRight(doc);
        const char* out = std::getenv("QAVO_CSV_VALUES");
        if (right && out) {
            std::vector<double> values;
            values.reserve(static_cast<size_t>(lineCount()) * kColumns);
            for (int32_t line = 0; line < lineCount(); ++line)
                for (int32_t column = 0; column < kColumns; ++column) {
                    const char* text = getCellText(doc, line, column);
                    double value = std::nan("");
                    std::from_chars(text, text + std::strlen(text), value);
                    values.push_back(value);
                }
            std::FILE* f = std::fopen(out, "wb");
            right = f && std::fwrite(values.data(), sizeof(double), values.size(), f) == values.size();
            if (f) std::fclose(f);
        }
        deleteTableDocument(doc);
        state.ResumeTiming();
    }
    if (!right) state.SkipWithError("the imported table is wrong");
    state.counters["table_held_mib"] = held;
    state.counters["table_peak_mib"] = peak;
    state.SetBytesProcessed(state.iterations() * fileBytes());
}

void BM_SplitAndParseLimit(benchmark::State& state) {
    const std::string& path = csvPath();
    double want = 0.0;
    for (int32_t line = 0; line < lineCount(); ++line)
        for (int32_t column = 0; column < kColumns; ++column) want += (line % 100000) * 1.25 + column * 0.001;
    bool right = true;
    std::vector<char> bytes;
    for (auto _ : state) {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        bytes.resize(static_cast<size_t>(fileBytes()));
        const size_t got = std::fread(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        const char* p = bytes.data();
        const char* end = p + got;
        int64_t fields = 0;
        double sum = 0.0;
        while (p < end) {
            const char* lineEnd = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
            if (!lineEnd) lineEnd = end;
            while (p < lineEnd) {
                const char* fieldEnd = static_cast<const char*>(std::memchr(p, ',', static_cast<size_t>(lineEnd - p)));
                if (!fieldEnd) fieldEnd = lineEnd;
                double value = 0.0;
                std::from_chars(p, fieldEnd, value);
                sum += value;
                ++fields;
                p = fieldEnd + 1;
            }
            p = lineEnd + 1;
        }
        benchmark::DoNotOptimize(sum);
        right = right && fields == static_cast<int64_t>(lineCount()) * kColumns && std::fabs(sum - want) < 1e-6 * want;
    }
    if (!right) state.SkipWithError("the parsed values are wrong");
    state.SetBytesProcessed(state.iterations() * fileBytes());
}

} // namespace

BENCHMARK(BM_ImportHundredMegabyteCsv)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ImportCsvForComparison)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SplitAndParseLimit)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();
