// The writer of a curve's result text (a regression, a nonlinear fit): the
// lines of its text block, its cells in the chart's result table, and
// numbers in the chart's result format. Every failure throws
// ResultTextFailure; the text's maker turns it into the chart's
// result-write-failed bit.
#pragma once
#include <cstdint>
#include <string>

#include "chart/layout/numbertext.h"

struct Chart;
struct ChartAxis;
struct ChartCurve;
struct TableDocument;

namespace analysis {

struct ResultTextFailure {};

struct ResultTextWriter {
    ShortNumberFormat format;
    TableDocument* table; // null: no table output
    int32_t column;       // the first result column of the curve
    char* block = nullptr;

    ~ResultTextWriter();
    // Appends a line to the block.
    void line(const std::string& text);
    // Writes a cell of the curve's result columns (no table: nothing).
    void cell(int32_t row, int32_t offset, const std::string& text);
    // A number in the result format, as markup.
    std::string resultNumber(double value) const;
    // A number with the decimals given and the format's decimal character.
    std::string plainNumber(double value, int16_t decimals) const;
    // An end of a range: a number in the result format, 0 as "0".
    std::string rangeNumber(double value) const;
    // The curve's fit range, "from <= x <= to", in dates on a date axis.
    std::string fitRangeLine(const ChartCurve& curve, const ChartAxis* xAxis) const;
};

// The name of a data column of the chart; empty when it has none.
std::string resultColumnName(const Chart* chart, int32_t column);
// The markup that starts a result text in the legend's character style.
std::string styledResultPrefix(const Chart* chart);

} // namespace analysis
