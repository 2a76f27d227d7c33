// Scratch charts as the statistics of a table selection get them (row 0 the
// column types, missing values where a column is shorter), the table
// windows their results go to, and the reference values of R and of the
// python transcription of the quantile rule.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "chart/model/chart.h"
#include "chart/model/chartcopy.h"
#include "framework/base/matrix.h"
#include "framework/base/memory.h"
#include "framework/base/missingvalue.h"
#include "framework/base/numbers.h"
#include "table/tablecells.h"
#include "table/window/tableopen.h"
#include "table/window/tableview.h"
#include "table/window/tablewindowframe.h"
#include "tests/support/allocfail.h"
#include "tests/table/window/tablewindow_fixture.h"

namespace selectionfixture {

// One column of a scratch chart.
struct Column {
    std::string name;
    int16_t type = 1; // ColumnType: 1 values, 2 X values
    std::vector<double> values;
};

inline char* ownedCopy(const std::string& text) {
    auto* copy = static_cast<char*>(allocMem(static_cast<int32_t>(text.size()) + 1));
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

// A zero-filled chart whose data store holds the columns; released with
// freeChart.
inline Chart* makeScratchChart(const std::vector<Column>& columns) {
    auto* chart = static_cast<Chart*>(allocMem(sizeof(Chart)));
    ChartDataStore& s = chart->dataStore;
    s.columns = static_cast<int32_t>(columns.size());
    for (const Column& c : columns) s.rows = std::max<int32_t>(s.rows, static_cast<int32_t>(c.values.size()));
    s.cells = static_cast<double**>(allocMatrix(s.rows + 1, s.columns + 1, sizeof(double)));
    s.columnNames = static_cast<char**>(allocMem((s.columns + 1) * static_cast<int32_t>(sizeof(char*))));
    for (int32_t k = 1; k <= s.columns; ++k) {
        const Column& c = columns[k - 1];
        s.cells[0][k] = c.type;
        s.columnNames[k] = ownedCopy(c.name);
        for (int32_t r = 1; r <= s.rows; ++r)
            s.cells[r][k] = r <= static_cast<int32_t>(c.values.size()) ? c.values[r - 1] : kMissingValue;
    }
    return chart;
}

// The numbers of a fixture file's lines, column by column ('#' lines are
// comments).
inline std::vector<std::vector<double>> readColumns(const std::string& name) {
    std::ifstream in(std::string(QAVO_TESTDATA) + "/analysis/" + name);
    EXPECT_TRUE(in) << name;
    std::vector<std::vector<double>> columns;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        size_t k = 0;
        for (double v; words >> v; ++k) {
            if (columns.size() <= k) columns.emplace_back();
            columns[k].push_back(v);
        }
    }
    return columns;
}

// "name value" lines of a reference file.
inline std::map<std::string, double> readReferences(const std::string& name) {
    std::ifstream in(std::string(QAVO_TESTDATA) + "/analysis/" + name);
    EXPECT_TRUE(in) << name;
    std::map<std::string, double> values;
    std::string key;
    for (double v; in >> key >> v;) values[key] = v;
    EXPECT_FALSE(values.empty()) << name;
    return values;
}

// What a cell shows for a value: the text formatNumberAuto gives it.
inline std::string shown(double v) {
    char text[kNumberTextSize];
    formatNumberAuto(text, v, 0, 0);
    return text;
}

inline std::string cellOf(QplWindow* window, int32_t line, int32_t column) {
    return getCellText(tableDocumentOf(window), line, column);
}

// The number in a cell; NaN when it holds none.
inline double numberOf(QplWindow* window, int32_t line, int32_t column) {
    const std::string text = cellOf(window, line, column);
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    return end != text.c_str() ? v : std::nan("");
}

// Runs `run` on a chart from `make` with the n-th allocation of the run
// failing, for n = 1, 1 + step, ... below `limit`; each failed run must have
// shown at most one message, the lack of memory of the table or of the
// window library. The number of failed runs.
inline int failuresWithOneMessage(int limit, int step, const std::function<Chart*()>& make,
                                  const std::function<int16_t(Chart*)>& run) {
    int failures = 0;
    for (int after = 1; after < limit; after += step) {
        Chart* chart = make();
        clearShownMessages();
        failAllocation(after);
        const int16_t done = run(chart);
        failAllocation(0);
        if (done) continue;
        ++failures;
        const auto shownIds = shownMessageIds();
        EXPECT_LE(shownIds.size(), 1u) << after;
        for (StringId id : shownIds)
            EXPECT_TRUE(id == ids::graph::outOfMemory || id == ids::framework::outOfMemory) << after << " " << id;
    }
    return failures;
}

} // namespace selectionfixture

// Table windows with the program's resource library; the scratch charts of
// a test are released after it.
class SelectionTest : public TableWindowTest {
protected:
    Chart* chart(const std::vector<selectionfixture::Column>& columns) {
        Chart* c = selectionfixture::makeScratchChart(columns);
        charts.push_back(c);
        return c;
    }
    void TearDown() override {
        for (Chart* c : charts) freeChart(c, 1);
        TableWindowTest::TearDown();
    }
    std::vector<Chart*> charts;
};
