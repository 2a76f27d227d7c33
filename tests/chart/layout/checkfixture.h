// Charts for the column check tests: stores whose columns have the given
// roles and data sets, with the data links that name the data sets; the
// messages shown as identifiers and arguments; and the chart's dump.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "framework/base/stringid.h"
#include "passfixture.h"

// Opens QAVO.LIB (the messages name roles with its texts) and clears the
// recorded messages.
class ColumnCheckTest : public ::testing::Test {
protected:
    void SetUp() override;
};

// A chart of kind flags `kind` and template options `options` whose store
// has `rows` rows of the columns, one data link per file name.
ChartPtr makeCheckChart(const std::vector<ColumnSpec>& columns, uint32_t kind, uint32_t options = 0, int32_t rows = 3,
                        const std::vector<const char*>& files = {"data.qtf"});
// Sets the names of columns 0.. (null entries stay without a name).
void setColumnNames(Chart* chart, const std::vector<const char*>& names);
// Sets the name of row `row`.
void setRowName(Chart* chart, int32_t row, const char* name);

struct Shown {
    StringId id;
    std::vector<std::string> args;
    bool operator==(const Shown&) const = default;
};
void PrintTo(const Shown& shown, std::ostream* out);
// The recorded messages, oldest first.
std::vector<Shown> shownOf();

// The chartdump text of the chart.
std::string dumpOf(const Chart* chart);
// The lines of `after` that differ from the same line of `before` (all of
// them when the line counts differ).
std::vector<std::string> changedDumpLines(const std::string& before, const std::string& after);
