/*
 * Builds a one-curve chart whose data, result table and range dialog are under a test's control,
 * and reads back what an analysis wrote. The constructor fills the chart's data store, withTable()
 * adds a table for results, and cell(), number() and text() fetch them afterwards. The dialog
 * answer sits in one global pointer, so a single answer is active at a time, and destroying a
 * FitChart clears it.
 */
#include "tests/analysis/chart/curvefitfixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "chart/layout/chartnames.h"
#include "chart/model/chartdialogops.h"
#include "framework/base/matrix.h"
#include "framework/base/memory.h"
#include "framework/base/ownedstring.h"
#include "framework/resources/reslib.h"
#include "table/tablecells.h"
#include "table/tabledocument.h"
#include "tests/support/messagebox_double.h"

namespace fitfixture {

namespace {

// Global: the answer of the test's range dialog.
RangeAnswer* gAnswer = nullptr;

int16_t answerRange(Chart*, int32_t, const ChartAxis*, const char*, int16_t* mode, double* from, double* to,
                    double* step) {
    ++gAnswer->calls;
    // *mode is both input and output, so the offered value must be saved before the answer
    // overwrites it.
    gAnswer->offered = *mode;
    if (!gAnswer->confirm) return 0;
    *mode = gAnswer->mode;
    *from = gAnswer->from;
    *to = gAnswer->to;
    *step = gAnswer->step;
    return 1;
}

constexpr ChartDialogOps kAnsweringDialogs{.askCurveRange = answerRange};

} // namespace

// Keeps the pointer without copying, so the answer must live for as long as the dialog can be
// called.
void answerRangeWith(RangeAnswer* answer) {
    gAnswer = answer;
    setChartDialogOps(answer ? &kAnsweringDialogs : nullptr);
}

FitChart::FitChart(const std::vector<std::vector<double>>& columns, std::vector<int> types,
                   std::vector<std::string> names)
    : chart(makeRenderChart()) {
    static const int16_t libraryOpen = openResLib(QAVO_BINARY_DIR "/shell/QAVO.LIB");
    EXPECT_EQ(libraryOpen, 1);
    ChartDataStore& s = chart->dataStore;
    s.columns = static_cast<int32_t>(columns.size());
    // The first column sets the row count; the others must be at least as long, since they are
    // read without a check.
    s.rows = static_cast<int32_t>(columns[0].size());
    // Cells are 1-based, hence the extra row and column; row 0 holds the column types.
    s.cells = static_cast<double**>(allocMatrix(s.rows + 1, s.columns + 1, sizeof(double)));
    s.columnNames = static_cast<char**>(allocMem(static_cast<int32_t>(sizeof(char*)) * (s.columns + 1)));
    s.columnNames[0] = nullptr;
    for (int32_t c = 1; c <= s.columns; ++c) {
        const auto k = static_cast<size_t>(c - 1);
        s.cells[0][c] = k < types.size() ? types[k] : (c == 1 ? 2 : 1);
        s.columnNames[c] = nullptr;
        // Default names carry the column number: "x1", "y2", "y3".
        const std::string name = k < names.size() ? names[k] : std::string(c == 1 ? "x" : "y") + std::to_string(c);
        setString(&s.columnNames[c], name.c_str());
        for (int32_t r = 1; r <= s.rows; ++r) s.cells[r][c] = columns[k][static_cast<size_t>(r - 1)];
    }
    curve().xColumn = 1;
    curve().yColumn = 2;
    installMessageRecorder();
    clearShownMessages();
}

FitChart::~FitChart() {
    // The chart outlives this destructor body, so it must let go of the table before the table is
    // deleted.
    chart->resultTable = nullptr;
    if (table) deleteTableDocument(table);
    answerRangeWith(nullptr);
}

void FitChart::withTable() {
    table = newTableDocument();
    chart->resultTable = table;
    chart->stateFlags |= chartstate::writeResultTable;
    curve().options5 |= 0x1000000; // copyToResultTable
    chart->resultColumn = 1;
}

std::string FitChart::cell(int32_t line, int32_t column) const {
    const char* text = table ? getCellText(table, line, column) : nullptr;
    return text ? text : "";
}

double FitChart::number(int32_t line, int32_t column) const {
    const std::string text = cell(line, column);
    // An empty cell gives NaN, which fails every EXPECT_NEAR, where 0 could pass as a result.
    return text.empty() ? std::nan("") : std::strtod(text.c_str(), nullptr);
}

std::string FitChart::text() const { return chart->statisticsText ? chart->statisticsText : ""; }

std::vector<double> oneBased(const std::vector<double>& values) {
    // The braces make one element holding the count: {3, 5} becomes {2, 3, 5}.
    std::vector<double> out{static_cast<double>(values.size())};
    out.insert(out.end(), values.begin(), values.end());
    return out;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void expectGolden(const std::string& text, const std::string& goldenName) {
    const std::string path = std::string(QAVO_TESTDATA) + "/analysis/" + goldenName;
    // Only presence counts, so even an empty value rewrites the golden file and skips the
    // comparison.
    if (std::getenv("QAVO_UPDATE_GOLDEN")) {
        std::ofstream(path, std::ios::binary) << text;
        return;
    }
    EXPECT_EQ(text, readFile(path)) << goldenName;
}

} // namespace fitfixture
