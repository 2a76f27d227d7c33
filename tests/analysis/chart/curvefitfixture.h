// A chart of one curve for the fitted-curve tests: X in column 1, Y in
// column 2, further columns as given, named "x", "y", ...; axes 1 and 4 as
// the render fixture sets them; a result table and a range dialog that
// answers with a set range when asked.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "chart/model/chart.h"
#include "tests/chart/render/renderfixture.h"

struct TableDocument;

namespace fitfixture {

// What the range dialog answers: fixed steps, or (mode 1) the rows.
struct RangeAnswer {
    int16_t mode = 0;
    double from = 0;
    double to = 0;
    double step = 1;
    int16_t confirm = 1;
    int calls = 0;
    int16_t offered = -1; // the mode it was asked with
};

struct FitChart {
    RenderChartPtr chart;
    TableDocument* table = nullptr;
    // columns[0] is X; types are the ColumnType codes (default 2, then 1).
    explicit FitChart(const std::vector<std::vector<double>>& columns, std::vector<int> types = {},
                      std::vector<std::string> names = {});
    ~FitChart();
    FitChart(const FitChart&) = delete;
    FitChart& operator=(const FitChart&) = delete;

    ChartCurve& curve() { return chart->slots[1]; }
    ChartAxis* xAxis() { return &chart->axes[0]; }
    ChartAxis* yAxis() { return &chart->axes[3]; }
    // Opens the result table with the curve copying into it from column 1.
    void withTable();
    std::string cell(int32_t line, int32_t column) const;
    double number(int32_t line, int32_t column) const;
    // The chart's result text.
    std::string text() const;
};

// Installs the range dialog answering with *answer (null removes it).
void answerRangeWith(RangeAnswer* answer);

// 1-based arrays with the count in element 0.
std::vector<double> oneBased(const std::vector<double>& values);

// Reads a whole file; compares a text with a golden file, rewriting the
// golden instead when QAVO_UPDATE_GOLDEN is set.
std::string readFile(const std::string& path);
void expectGolden(const std::string& text, const std::string& goldenName);

} // namespace fitfixture
