// A million result cells and a million axis labels: writeColumnCells of
// 999,999 rows into a result table (with its header line the most a table
// of 1,000,000 lines holds), formatLabelNumber of 1,000,000 values. Each run
// checks every text it made against the value it stands for.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "chart/layout/markupbuild.h"
#include "chart/layout/numbertext.h"
#include "chart/layout/resultcells.h"
#include "chart/model/chart.h"
#include "chart/model/datastore.h"
#include "framework/base/matrix.h"
#include "framework/base/memory.h"
#include "framework/base/missingvalue.h"
#include "framework/base/ownedstring.h"
#include "framework/resources/reslib.h"
#include "table/tablecells.h"
#include "table/tabledocument.h"

namespace {

// Times two ways of turning numbers into text, filling a table column from a chart's data store
// and formatting axis labels one by one into a reused buffer. The inputs come from pure functions
// of the index, so the checks recompute each expected value instead of keeping a second copy. The
// text is parsed back to a number and compared within a tolerance, and a mismatch ends that
// benchmark with an error. The table check runs with the clock paused, while the label check also
// samples inside the timed loop.
constexpr int32_t kRows = 1000000;
constexpr int32_t kStoreRows = kMaxTableLines - 1;

// The order of the tests matters: row 7000 divides by both 1000 and 7 and counts as missing. Row 7
// gives 7e9 and row 1 gives -17.499, so large and small magnitudes mix in one column.
double rowValue(int32_t r) {
    if (r % 1000 == 0) return kMissingValue;
    if (r % 7 == 0) return r * 1.0e9;
    return r * 0.001 - 17.5;
}

// A chart whose data store holds one column of a million values.
Chart* makeChart() {
    auto* chart = new Chart{};
    ChartDataStore& store = chart->dataStore;
    store.rows = kStoreRows;
    store.columns = 1;
    // Row 0 holds the column's type and data starts at index 1 both ways, hence one extra row and
    // two columns for a single column of values.
    store.cells = static_cast<double**>(allocMatrix(kStoreRows + 1, 2, sizeof(double)));
    store.cells[0][1] = 1.0;
    for (int32_t r = 1; r <= kStoreRows; ++r) store.cells[r][1] = rowValue(r);
    return chart;
}

// Every cell read back is its value to the 11 decimals or 12 digits written.
bool cellsMatch(const TableDocument* doc) {
    if (std::strcmp(getCellText(doc, 0, 1), "Values") != 0) {
        std::fprintf(stderr, "header \"%s\"\n", getCellText(doc, 0, 1));
        return false;
    }
    for (int32_t r = 1; r <= kStoreRows; ++r) {
        const char* text = getCellText(doc, r, 1);
        const double v = rowValue(r);
        // Tested before parsing, because strtod turns an empty text into 0 and would hide the
        // difference between an empty cell and a zero.
        if (isMissingValue(v)) {
            if (*text) return false;
            continue;
        }
        const double read = std::strtod(text, nullptr);
        // The relative part rules for most rows: 7e9 may be off by 0.07. The fixed floor takes
        // over below 0.5 in magnitude, as at row 17501, whose value is about 0.001.
        if (std::fabs(read - v) > std::fmax(0.5e-11, std::fabs(v) * 1e-11)) {
            std::fprintf(stderr, "row %d: \"%s\" for %.17g\n", r, text, v);
            return false;
        }
    }
    return true;
}

void BM_WriteColumnCells(benchmark::State& state) {
    // Static, so the library is opened once and the result kept, however often the benchmark
    // library calls this function.
    static const int16_t libraryOpen = openResLib(QAVO_BINARY_DIR "/shell/QAVO.LIB");
    if (!libraryOpen) {
        state.SkipWithError("QAVO.LIB is missing");
        return;
    }
    Chart* chart = makeChart();
    for (auto _ : state) {
        state.PauseTiming();
        TableDocument* table = newTableDocument();
        chart->resultTable = table;
        state.ResumeTiming();
        const int16_t written = writeColumnCells(chart, 1, 1, 1, "Values", nullptr, 0, 0);
        state.PauseTiming();
        if (written != 1) std::fprintf(stderr, "writeColumnCells failed\n");
        const bool right = written == 1 && cellsMatch(table);
        // Each pass fills a fresh table and deletes it here, before the possible break, so neither
        // way out leaks it. The chart holds the old pointer until the next pass stores a new one.
        deleteTableDocument(table);
        if (!right) {
            state.SkipWithError("a result cell does not read back as its value");
            break;
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * int64_t{kStoreRows});
    freeDataStore(&chart->dataStore, 0, storeparts::all);
    delete chart;
}

// Zero occurs only at i = 0: the second formula would reach it at 500000, but that is a multiple
// of 5 and takes the first.
double labelValue(int32_t i) { return i % 5 == 0 ? i * 1234.5 : (i - kRows / 2) * 0.0371; }

// The label read back (group separators and the suffix dropped, the
// superscript exponent read as E) is the value to 2 decimals.
bool labelMatches(const char* label, double value) {
    std::string plain;
    for (const char* p = label; *p; ++p) {
        if (*p == ',') continue;
        if (*p == kMultiplicationDot) {
            plain += 'E';
            // Drops everything from the dot through "/su"; the pointer lands on the 'u' and the
            // loop's own step moves past it. A dot must therefore be followed by "/su".
            p = std::strstr(p, "/su") + 2;
            continue;
        }
        if (*p == '/' || *p == ' ') break;
        plain += *p;
    }
    const size_t e = plain.find('E');
    const double mantissa = std::strtod(plain.c_str(), nullptr);
    // With an exponent the value is scaled down, so the tolerance applies to the mantissa:
    // 1234493827.5 with exponent 9 becomes about 1.2345, and a label of 1.23 passes.
    const double expected = e == std::string::npos ? value : value / std::pow(10.0, std::atoi(plain.c_str() + e + 1));
    const double read = e == std::string::npos ? mantissa : std::strtod(plain.substr(0, e).c_str(), nullptr);
    if (std::fabs(read - expected) <= 0.005 + std::fabs(expected) * 1e-15) return true;
    std::fprintf(stderr, "label \"%s\" for %.17g\n", label, value);
    return false;
}

void runLabels(benchmark::State& state, const char* suffix) {
    NumberLabelFormat format{};
    format.decimals = 2;
    format.digits = 6;
    format.exponent = 6;
    format.decimalSeparator = '.';
    format.thousandsSeparator = ',';
    setString(&format.prefix, "");
    setString(&format.suffix, suffix);
    format.style.flags = 0xE0;
    // Sized from the format, so this must come after the suffix is set.
    std::vector<char> label(getLabelTextSize(format));
    const int32_t size = static_cast<int32_t>(label.size());
    for (auto _ : state) {
        size_t total = 0;
        bool right = true;
        for (int32_t i = 0; i < kRows; ++i) {
            formatLabelNumber(label.data(), size, labelValue(i), format, "0.00");
            total += std::strlen(label.data());
            // checked every 97th label while timing, all of them below
            if (i % 97 == 0 && labelValue(i) != 0.0) right = right && labelMatches(label.data(), labelValue(i));
        }
        // Keeps the summed lengths observable, so the compiler cannot discard the work that
        // produces them.
        benchmark::DoNotOptimize(total);
        state.PauseTiming();
        for (int32_t i = 0; i < kRows && right; ++i) {
            formatLabelNumber(label.data(), size, labelValue(i), format, "0.00");
            // the listed label "0.00" is left out
            right = labelValue(i) == 0.0 ? label[0] == '\0' : labelMatches(label.data(), labelValue(i));
        }
        if (!right) {
            state.SkipWithError("a label does not read back as its value");
            break;
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * int64_t{kRows});
    freeMem(format.prefix);
    freeMem(format.suffix);
}

void BM_FormatLabelNumber(benchmark::State& state) { runLabels(state, ""); }
void BM_FormatLabelNumberWithSuffix(benchmark::State& state) { runLabels(state, " cm"); }

} // namespace

BENCHMARK(BM_WriteColumnCells)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FormatLabelNumber)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FormatLabelNumberWithSuffix)->Unit(benchmark::kMillisecond);

// Defines main, so a program can link only one file that has this line.
BENCHMARK_MAIN();
