// What the chart layout tests share: a result table without a window
// system, a chart with a small numeric data store, number formats and the
// reading back of number texts.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "chart/layout/numbertext.h"
#include "chart/model/chart.h"
#include "table/tabledocument.h"

// Opens QAVO.LIB once and makes a fresh table document without window.
class ResultTableTest : public ::testing::Test {
protected:
    TableDocument* doc = nullptr;

    void SetUp() override;
    void TearDown() override;
    std::string cell(int32_t line, int32_t column) const;
};

// A zero-filled chart whose data store has `rows` rows of `columns` columns
// (row names "r1", "r2", ...; column types 1 in row 0; cells 0). Released by
// the deleter with its store.
struct ChartDeleter {
    void operator()(Chart* chart) const;
};
using ChartPtr = std::unique_ptr<Chart, ChartDeleter>;
ChartPtr makeChart(int32_t rows, int32_t columns);

// A short format: decimals, exponent limit, group character ('\0' none).
ShortNumberFormat shortFormat(int16_t decimals, int16_t exponentLimit = 4, char groupChar = ',');
// A label format (no prefix, suffix or style): decimals, exponent limit,
// thousands separator.
NumberLabelFormat labelFormat(int16_t decimals, int16_t digits = 6, char groupChar = ',');

// The number of a styled text: group characters dropped (a '/' group is
// "//"), the decimal character read as '.', the 0xF1 sign dropped, the
// markup exponent "·10/su<n>/sn" read as "E<n>". Sets *exponent to the
// power of ten written (0 without one).
double readNumberBack(const std::string& text, char decimalChar, char groupChar, int* exponent);
