// Line charts drawn by rows: the store the column check and the computation
// see (a curve for each row across the value columns), the check on it, and
// the user's store left as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chart/layout/columncheck.h"
#include "chart/layout/rowcurves.h"
#include "chart/model/chartcopy.h"
#include "chart/model/chartenums.h"
#include "checkfixture.h"
#include "framework/base/missingvalue.h"
#include "resources/stringids.h"
#include "tests/support/allocfail.h"
#include "tests/support/messagebox_double.h"

namespace rowcurves_test {

namespace {

constexpr uint32_t kLineKind = 0x8000;

std::string textOf(const char* text) { return text ? text : "(none)"; }

// A line chart by rows of 4 rows: X, Y, a Y deviation, a right Y and a Z
// column; rows 1 and 3 named ("Kürbis", "Äpfel"), rows 2 and 4 not.
ChartPtr makeRowChart() {
    ChartPtr chart =
        makeCheckChart({{columnX}, {columnY}, {columnYDev}, {columnYRight}, {columnZ}}, kLineKind, 0, 4, {"obst.qtf"});
    chart->kind = chartKindLine;
    chart->subtype = kRowCurvesSubtype;
    for (int32_t r = 1; r <= 4; ++r) setRow(chart.get(), r, {1.5 * r, 10.0 + r, 0.5, 20.0 + r, 7});
    chart->dataStore.cells[4][2] = kMissingValue;
    setColumnNames(chart.get(), {"Obst", "Jahr", "Menge", "Fehler", "Preis", "Tiefe"});
    setRowName(chart.get(), 1, "K\xC3\xBCrbis");
    setRowName(chart.get(), 2, "");
    setRowName(chart.get(), 3, "\xC3\x84pfel");
    setRowName(chart.get(), 4, nullptr);
    return chart;
}

// The turned store: a Y column a row (named by the row, or by its X value
// without a name), a row a value column (named by it, the Y on either axis
// in the store's order), the cells across; X, Z and deviations left out.
TEST(RowCurves, EachRowBecomesACurveAcrossTheValueColumns) {
    ChartPtr chart = makeRowChart();
    ChartDataStore turned;
    ASSERT_EQ(makeRowCurveStore(chart->dataStore, &turned), 1);
    ASSERT_EQ(turned.columns, 4) << "a curve a row";
    ASSERT_EQ(turned.rows, 2) << "a point a value column";
    const std::vector<std::string> curveNames{"K\xC3\xBCrbis", "3", "\xC3\x84pfel", "6"};
    for (int32_t c = 1; c <= 4; ++c) {
        EXPECT_EQ(turned.cells[0][c], columnY) << "curve " << c;
        EXPECT_EQ(textOf(turned.columnNames[c]), curveNames[static_cast<size_t>(c - 1)]);
        EXPECT_EQ(turned.cells[1][c], c == 4 ? kMissingValue : 10.0 + c) << "the left Y column";
        EXPECT_EQ(turned.cells[2][c], 20.0 + c) << "the right Y column";
        EXPECT_EQ(turned.columnInfo[c - 1].dataSet, 0);
    }
    EXPECT_EQ(textOf(turned.rowNames[1]), "Menge");
    EXPECT_EQ(textOf(turned.rowNames[2]), "Preis");
    EXPECT_EQ(textOf(turned.columnNames[0]), "Obst");
    ASSERT_EQ(turned.linkCount, 1);
    EXPECT_EQ(textOf(turned.links[0].fileName), "obst.qtf");
    releaseDataStore(&turned, 0);
}

// The check counts the turned store: a curve a row; the chart's own store,
// and its dump, stay as they were.
TEST_F(ColumnCheckTest, AChartByRowsIsCheckedForItsRowsAndKeepsItsStore) {
    ChartPtr chart = makeRowChart();
    const std::string before = dumpOf(chart.get());
    ColumnTypeCounts counts{};
    ASSERT_EQ(checkChartColumns(chart.get(), &counts, 0), 1);
    EXPECT_TRUE(shownOf().empty());
    EXPECT_EQ(counts.y, 4) << "a Y column a row";
    EXPECT_EQ(counts.x + counts.z + counts.y2 + counts.devTotal, 0);
    EXPECT_EQ(chart->curveCount, 4);
    const std::vector<std::string> changed = changedDumpLines(before, dumpOf(chart.get()));
    for (const std::string& line : changed)
        EXPECT_TRUE(line.starts_with("curveCount =") || line.starts_with("checkValue =")) << line;

    // The same chart as plain lines takes its columns as curves.
    chart->subtype = 1;
    counts = {};
    ASSERT_EQ(checkChartColumns(chart.get(), &counts, 0), 1);
    EXPECT_EQ(counts.y, 1);
}

// More rows than curves a chart has: refused with the number of rows it
// can show; a table without value columns has nothing to draw.
TEST_F(ColumnCheckTest, AChartByRowsOfTooManyRowsOrNoValuesIsRefused) {
    ChartPtr many = makeCheckChart({{columnX}, {columnY}, {columnY}}, kLineKind, 0, kMostRowCurves + 1);
    many->kind = chartKindLine;
    many->subtype = kRowCurvesSubtype;
    ColumnTypeCounts counts{};
    EXPECT_EQ(checkChartColumns(many.get(), &counts, 0), 0);
    EXPECT_EQ(shownOf(), (std::vector<Shown>{{ids::analysis::tooManyRows, {std::to_string(kMostRowCurves)}}}));

    clearShownMessages();
    ChartPtr none = makeCheckChart({{columnX}, {columnZ}}, kLineKind, 0, 3);
    none->kind = chartKindLine;
    none->subtype = kRowCurvesSubtype;
    EXPECT_EQ(checkChartColumns(none.get(), &counts, 0), 0);
    ASSERT_EQ(shownOf().size(), 1u);
    EXPECT_EQ(shownOf()[0].id, ids::analysis::noRoleColumns);
}

// Memory running out at any allocation of the turned store leaves an empty
// store behind, nothing lost and nothing released twice.
TEST(RowCurves, MemoryRunningOutLeavesAnEmptyStore) {
    ChartPtr chart = makeRowChart();
    for (int32_t failAt = 1;; ++failAt) {
        ChartDataStore turned;
        failAllocation(failAt);
        const int16_t made = makeRowCurveStore(chart->dataStore, &turned);
        failAllocation(0);
        if (made) {
            releaseDataStore(&turned, 0);
            EXPECT_GT(failAt, 3);
            break;
        }
        EXPECT_EQ(turned.cells, nullptr);
        EXPECT_EQ(turned.columnNames, nullptr);
        EXPECT_EQ(turned.links, nullptr);
    }
}

} // namespace

} // namespace rowcurves_test
