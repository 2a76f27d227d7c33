// Chart data copied from the selection of a table window.
#include "chart/model/chartdatacopy.h"

#include "chart/model/charttitles.h"
#include "chart/model/linkedtables.h"
#include "chart/model/stylesets.h"
#include "framework/resources/dateformat.h"
#include "tests/chart/model/chartdata_fixture.h"

namespace {

using ChartDataCopy = ChartDataTest;

// Labels in column 0, headers in line 0.
std::vector<std::vector<std::string>> threeColumns() {
    // Each column has its own magnitude, so a value tells which column and line it came from. All
    // three columns rise, which matters to ensureColumnRoles when no roles are set.
    return {{"Corner", "Ä-Höhe", "Zeit", "Rechts"},
            {"a", "1", "10", "100"},
            {"b", "2", "20", "200"},
            {"c", "3", "30", "300"}};
}

// ensureColumnRoles does two things here before the copy: it widens a selection of one cell to the
// whole table, and it hands out roles because no column has one.
TEST_F(ChartDataCopy, ColumnsWithoutRolesBecomeYColumnsAndASingleCellStandsForTheWholeTable) {
    // A first column that does not rise.
    std::vector<std::vector<std::string>> cells = threeColumns();
    // Column 1 now reads 2, 1, 3. If it rose, it would become the X column and not the first Y.
    cells[1][1] = "2", cells[2][1] = "1";
    QplWindow* window = makeTable(cells);
    selectCells(window, 2, 2, 2, 2, 0, 0);
    ensureColumnRoles(window, 0);
    const TableDocument* table = tableDocumentOf(window);
    for (int32_t c = 1; c <= 3; ++c) {
        EXPECT_EQ(table->columnRecords[c].roleKind, 1) << c;
        // The ordinals run 1, 2, 3, so every Y column starts a curve group of its own, which the
        // chart's groups show below.
        EXPECT_EQ(table->columnRecords[c].roleOrdinal, c);
    }
    // The two ends of a selection may be stored in either order, hence min and max.
    EXPECT_EQ(std::min(table->selLine1, table->selLine2), 0);
    EXPECT_EQ(std::max(table->selLine1, table->selLine2), 3);
    EXPECT_EQ(std::max(table->selColumn1, table->selColumn2), 3);

    Chart* chart = newChart();
    ASSERT_EQ(copyTableSelectionToChart("", window, graph, chart, 1), 1);
    EXPECT_EQ(chart->dataStore.rows, 3);
    EXPECT_EQ(roles(chart), (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(groups(chart), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(column(chart, 3), (std::vector<double>{100, 200, 300}));
    EXPECT_NE(std::string(chart->dataStore.columnNames[1]).find("Ä-Höhe"), std::string::npos);
    // columnNames counts like the columns of cells, so entry 0 belongs to the label column and
    // holds the corner header.
    EXPECT_NE(std::string(chart->dataStore.columnNames[0]).find("Corner"), std::string::npos);
    ASSERT_EQ(chart->dataStore.linkCount, 1);
    EXPECT_EQ(chart->dataStore.links[0].firstLine, 1);
    EXPECT_EQ(chart->dataStore.links[0].lastLine, 3);
}

// Without roles, a first column whose numbers rise is the X of the others.
TEST_F(ChartDataCopy, ARisingFirstColumnWithoutARoleBecomesX) {
    QplWindow* window = makeTable(threeColumns());
    selectAll(window);
    ensureColumnRoles(window, 0);
    const TableDocument* table = tableDocumentOf(window);
    EXPECT_EQ(table->columnRecords[1].roleKind, ColumnRole::x);
    EXPECT_EQ(table->columnRecords[2].roleKind, ColumnRole::y);
    EXPECT_EQ(table->columnRecords[3].roleKind, ColumnRole::y);
}

// One role within the selection is enough for ensureColumnRoles to leave all roles alone. Column 1
// rises and would otherwise have become X.
TEST_F(ChartDataCopy, ASelectedColumnWithARoleKeepsTheOthersWithoutOne) {
    QplWindow* window = makeTable(threeColumns());
    setRoles(window, {0, 2, 0});
    selectAll(window);
    ensureColumnRoles(window, 0);
    const TableDocument* table = tableDocumentOf(window);
    EXPECT_EQ(table->columnRecords[1].roleKind, 0);
    EXPECT_EQ(table->columnRecords[2].roleKind, 2);
    EXPECT_EQ(table->columnRecords[3].roleKind, 0);
}

// Checks the order of the columns in the store, which follows the curve groups and not the table.
// Within a group the Y column comes before its X, and sourceColumn keeps the way back to the
// table.
TEST_F(ChartDataCopy, RolesGiveTheStoreOrderCodesAndGroups) {
    struct Case {
        const char* name;
        std::vector<int16_t> tableRoles; // role indexes of columns 1 to 3
        int32_t firstColumn;             // selected columns
        std::vector<int> codes;
        std::vector<int> groups;
        std::vector<int> sources;
    };
    // In the second case the table has X1, Y1, Y2. The store takes Y1 from column 2, its X from
    // column 1, then Y2 from column 3, so the sources are 2, 1, 3. In the third case Y3 is
    // selected alone and becomes group 1. In the last case Y1 is not selected: X1 forms group 1 by
    // itself and Y2 stays in group 2, so X comes first.
    const Case cases[] = {
        {"Y1 X1 and Y2 on the right axis", {1, 2, 8}, 1, {1, 2, 8}, {1, 1, 2}, {1, 2, 3}},
        {"X before Y in the table", {2, 1, 1}, 1, {1, 2, 1}, {1, 1, 2}, {2, 1, 3}},
        {"ordinals from 3", {1, 1, 1}, 3, {1}, {1}, {3}},
        {"X of ordinal 1 with the second Y", {1, 1, 2}, 2, {2, 1}, {1, 2}, {3, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QplWindow* window = makeTable(threeColumns());
        setRoles(window, c.tableRoles);
        selectCells(window, 1, c.firstColumn, 3, 3, 0, 0);
        Chart* chart = newChart();
        ASSERT_EQ(copyTableSelectionToChart("", window, graph, chart, 1), 1);
        EXPECT_EQ(roles(chart), c.codes);
        EXPECT_EQ(groups(chart), c.groups);
        std::vector<int> sources;
        for (int32_t k = 0; k < chart->dataStore.columns; ++k)
            sources.push_back(chart->dataStore.columnInfo[k].sourceColumn);
        EXPECT_EQ(sources, c.sources);
    }
}

// A new chart's curves have markers that show, from their entries of the
// style sets; a marker the chart already has is kept.
TEST_F(ChartDataCopy, ANewChartsCurvesTakeTheMarkersOfTheStyleSets) {
    // The style sets are global, so they are saved here and put back after the copy.
    const CurveStyleSets saved = curveStyleSets;
    // Entry 2 serves slot 3, since slots count from 1 here. The values differ from those expected
    // in the other slots, so a shifted index would show.
    curveStyleSets.curveMarkerSet[2] = {3500, 9};
    QplWindow* window = makeTable(threeColumns());
    setRoles(window, {2, 1, 1});
    selectAll(window);
    Chart* chart = newChart();
    // A marker size other than zero makes slot 2 a curve that already has its marker. The copy
    // then leaves its size, symbol and line as they are.
    chart->slots[2].styleValue = 700; // given before the copy
    chart->slots[2].styleWord = 3;
    ASSERT_EQ(copyTableSelectionToChart("", window, graph, chart, 1), 1);
    curveStyleSets = saved;
    struct Case {
        int slot;
        int32_t size;
        int16_t symbol;
        bool takesOutline; // a curve that had a marker keeps its line too
    };
    // The roles give two curve groups, yet slots 3 and 32 get markers as well: the style sets are
    // applied to slots without data too.
    for (const Case& c :
         {Case{1, 2000, 6, true}, Case{2, 700, 3, false}, Case{3, 3500, 9, true}, Case{32, 2000, 5, true}}) {
        const ChartCurve& curve = chart->slots[c.slot];
        EXPECT_EQ(curve.styleValue, c.size) << c.slot;
        EXPECT_EQ(curve.styleWord, c.symbol) << c.slot;
        EXPECT_EQ(linebits::lineMode(curve.line1.packed) != 0, c.takesOutline) << c.slot << ": the outline is drawn";
    }
    // The template curve gets the default size along with the slots.
    EXPECT_EQ(chart->templateCurve.styleValue, 2000);
}

TEST_F(ChartDataCopy, AnUnchosenLineIsLeftOutOfValuesAndRowNamesAlike) {
    QplWindow* window = makeTable(threeColumns());
    setRoles(window, {1, 0, 0});
    setLineChosen(tableDocumentOf(window), 2, 0);
    selectAll(window);
    Chart* chart = newChart();
    ASSERT_EQ(copyTableSelectionToChart("", window, graph, chart, 1), 1);
    ASSERT_EQ(chart->dataStore.rows, 2);
    EXPECT_EQ(column(chart, 1), (std::vector<double>{1, 3}));
    EXPECT_NE(std::string(chart->dataStore.rowNames[1]).find('a'), std::string::npos);
    EXPECT_NE(std::string(chart->dataStore.rowNames[2]).find('c'), std::string::npos);
    // Row names start at entry 1 like the rows of cells, and entry 0 stays null.
    EXPECT_EQ(chart->dataStore.rowNames[0], nullptr);
}

// Two kinds of bad cell are told apart: a word becomes a missing value and the copy goes on, while
// a number that is too large ends the copy with a message.
TEST_F(ChartDataCopy, ANumberBeyondTheLimitStopsTheCopyAndAWordIsMissing) {
    QplWindow* window = makeTable({{"", "Y"}, {"", "1"}, {"", "Wort"}, {"", "1e100"}});
    setRoles(window, {1});
    selectAll(window);
    Chart* chart = newChart();
    EXPECT_EQ(copyTableSelectionToChart("", window, graph, chart, 1), 0);
    EXPECT_EQ(messageIds(), (std::vector<StringId>{ids::table::chartNumberTooLarge}));
    ASSERT_EQ(shownMessages()[0].args.size(), 2u);
    EXPECT_EQ(shownMessages()[0].args[0], "3"); // the line
    // A copy that fails leaves no half-filled store behind, so the same chart can be filled again
    // further down.
    EXPECT_EQ(chart->dataStore.cells, nullptr);
    EXPECT_EQ(chart->dataStore.links, nullptr);

    clearShownMessages();
    // The size limit is tried from the other side: 1e100 was refused, -1e99 has to pass, and
    // unchanged at that.
    setCellText(tableDocumentOf(window), 3, 1, "-1e99", 0);
    ASSERT_EQ(copyTableSelectionToChart("", window, graph, chart, 1), 1);
    EXPECT_TRUE(shownMessages().empty());
    EXPECT_EQ(cell(chart, 1, 1), 1);
    EXPECT_TRUE(isMissingValue(cell(chart, 2, 1)));
    EXPECT_EQ(cell(chart, 3, 1), -1e99);
}

// The table's own marker for missing values is compared with the cell's text, or with its number
// when missingNumeric is set.
TEST_F(ChartDataCopy, TheMissingValueMarkerComparesAsTextOrAsNumber) {
    struct Case {
        const char* marker;
        int16_t numeric;
        std::vector<bool> missing; // cells "-", "0.0", "0", "5"
    };
    // With marker "0", the cell "0.0" tells the two ways apart: as a number it equals 0 and is
    // missing, as text it differs from "0" and stays the number 0. The cell "-" is missing in all
    // three cases, by the marker in the first and as a word in the others.
    const Case cases[] = {
        {"-", 0, {true, false, false, false}},
        {"0", 1, {true, true, true, false}}, // "-" is no number: missing as before
        {"0", 0, {true, false, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.marker) + (c.numeric ? " numeric" : " text"));
        QplWindow* window = makeTable({{"", "Y"}, {"", "-"}, {"", "0.0"}, {"", "0"}, {"", "5"}});
        TableDocument* table = tableDocumentOf(window);
        table->missingEnabled = 1;
        table->missingNumeric = c.numeric;
        std::snprintf(table->missingMarker, sizeof table->missingMarker, "%s", c.marker);
        setRoles(window, {1});
        selectAll(window);
        Chart* chart = newChart();
        ASSERT_EQ(copyTableSelectionToChart("", window, graph, chart, 1), 1);
        for (int32_t r = 1; r <= 4; ++r) EXPECT_EQ(isMissingValue(cell(chart, r, 1)), c.missing[r - 1]) << r;
        // A cell that does not match the marker has to keep its value, so a copy that made
        // everything missing would fail here.
        EXPECT_EQ(cell(chart, 4, 1), 5);
    }
}

// With an hour and minute format, 26:00 is a duration of 26 hours. It is neither refused nor
// wrapped round to 2 hours.
TEST_F(ChartDataCopy, AColumnFormattedWithHoursAndMinutesReadsDurations) {
    QplWindow* window = makeTable({{"", "Dauer"}, {"", "01:30"}, {"", "26:00"}});
    TableDocument* table = tableDocumentOf(window);
    table->columnRecords[1].hasFormat = 1;
    std::snprintf(table->columnRecords[1].displayFormat, sizeof table->columnRecords[1].displayFormat, "hh:mm");
    setRoles(window, {1});
    selectAll(window);
    Chart* chart = newChart();
    ASSERT_EQ(copyTableSelectionToChart("", window, graph, chart, 1), 1);
    DateToken tokens[8] = {};
    parseDateFormat(tokens, "hh:mm");
    DateValue ninety = 0, day = 0;
    // The expected values come from the same date functions, so the test does not depend on the
    // unit in which durations are stored.
    ASSERT_EQ(parseDateText(tokens, "01:30", ninety, 1), 1);
    ASSERT_EQ(parseDateText(tokens, "26:00", day, 1), 1);
    EXPECT_EQ(cell(chart, 1, 1), ninety);
    EXPECT_EQ(cell(chart, 2, 1), day);
    // The ratio checks the meaning apart from the parser's unit: 26 hours over 1.5 hours is about
    // 17.33. Had 26:00 wrapped to 2 hours, it would be 1.33.
    EXPECT_NEAR(cell(chart, 2, 1) / cell(chart, 1, 1), 26.0 / 1.5, 1e-9);
    EXPECT_EQ(chart->dataStore.columnInfo[0].columnKind, 1);
    // The store keeps the format beside the number, so the column can still be shown as hours and
    // minutes.
    EXPECT_STREQ(chart->dataStore.columnInfo[0].displayFormat, "hh:mm");
}

TEST_F(ChartDataCopy, ADateThatDoesNotFitTheFormatStopsTheCopy) {
    QplWindow* window = makeTable({{"", "Tag"}, {"", "24.12.2026"}, {"", "morgen"}});
    TableDocument* table = tableDocumentOf(window);
    table->columnRecords[1].hasFormat = 1;
    std::snprintf(table->columnRecords[1].displayFormat, sizeof table->columnRecords[1].displayFormat, "DD.MM.YYYY");
    setRoles(window, {1});
    selectAll(window);
    Chart* chart = newChart();
    EXPECT_EQ(copyTableSelectionToChart("", window, graph, chart, 1), 0);
    EXPECT_EQ(messageIds(), (std::vector<StringId>{ids::table::chartDateMismatch}));
    EXPECT_EQ(chart->dataStore.cells, nullptr);
}

TEST_F(ChartDataCopy, ATextChartOfMoreThan32000LinesIsRefusedAndANumericOneCopied) {
    std::vector<std::vector<std::string>> cells{{"", "Y"}};
    // 32001 is one line above the limit. Each cell holds its own line number, so the last value
    // shows that the numeric copy reached the end.
    for (int i = 1; i <= 32001; ++i) cells.push_back({"", std::to_string(i)});
    QplWindow* window = makeTable(cells);
    setRoles(window, {1});
    selectAll(window);
    // Kind 5 is the text chart. Both charts are filled from the same selection, so the kind alone
    // decides whether the copy is refused.
    Chart* text = newChart(5);
    EXPECT_EQ(copyTableSelectionToChart("", window, graph, text, 1), 0);
    EXPECT_EQ(messageIds(), (std::vector<StringId>{ids::analysis::tableChartTooLarge}));
    EXPECT_EQ(text->dataStore.textCells, nullptr);

    clearShownMessages();
    Chart* numbers = newChart();
    ASSERT_EQ(copyTableSelectionToChart("", window, graph, numbers, 1), 1);
    EXPECT_EQ(numbers->dataStore.rows, 32001);
    EXPECT_EQ(cell(numbers, 32001, 1), 32001);
    EXPECT_TRUE(shownMessages().empty());
}

// A text chart fills textCells and leaves the number cells null. Its X column goes first, unlike
// in a numeric chart, where Y comes before its X.
TEST_F(ChartDataCopy, ATextChartKeepsTheCellsAsMarkupWithXBeforeY) {
    QplWindow* window = makeTable({{"", "Name", "Wert"}, {"", "Größe", "12"}, {"", "Weite", "7"}});
    setRoles(window, {1, 2});
    selectAll(window);
    Chart* chart = newChart(5);
    ASSERT_EQ(copyTableSelectionToChart("", window, graph, chart, 1), 1);
    EXPECT_EQ(chart->dataStore.cells, nullptr);
    ASSERT_NE(chart->dataStore.textCells, nullptr);
    EXPECT_EQ(chart->dataStore.columnInfo[0].sourceColumn, 2); // the X column first
    // "Größe" stands in table column 1, the Y column, and so lands in store column 2 behind the X
    // column. The first index is the row.
    EXPECT_NE(std::string(chart->dataStore.textCells[1][2]).find("Größe"), std::string::npos);
    EXPECT_NE(chart->tableLayout.flags & 0x10000, 0);
}

// A slash from a table title is doubled on its way into the chart: "/" becomes "//" and "m/s"
// becomes "m//s".
TEST_F(ChartDataCopy, TableTitlesAreTakenWithEverySlashDoubled) {
    QplWindow* window = makeTable(threeColumns());
    TableDocument* table = tableDocumentOf(window);
    std::snprintf(table->titles[0], sizeof table->titles[0], "/");
    std::snprintf(table->titles[1], sizeof table->titles[1], "m/s über Zeit");
    // The table has no third title, so the text from the preferences fills that place.
    chartPreferences.titleTexts[2] = "Vorgabe";
    setRoles(window, {1, 0, 0});
    selectAll(window);
    Chart* chart = newChart();
    // The flag is set for this chart and cleared for the next, so neither half depends on what a
    // new chart starts with.
    chart->stateFlags |= chartstate::takeTableTitles;
    ASSERT_EQ(copyTableSelectionToChart("", window, graph, chart, 1), 1);
    EXPECT_STREQ(chart->titles[0].text, "//");
    EXPECT_STREQ(chart->titles[1].text, "m//s über Zeit");
    EXPECT_STREQ(chart->titles[2].text, "Vorgabe");

    Chart* keeps = newChart();
    keeps->stateFlags &= ~chartstate::takeTableTitles;
    // The title text may be null, so null and empty are treated alike. The copy in a string stays
    // valid even if the chart replaces its text.
    const std::string before = keeps->titles[0].text ? keeps->titles[0].text : "";
    ASSERT_EQ(copyTableSelectionToChart("", window, graph, keeps, 1), 1);
    EXPECT_EQ(keeps->titles[0].text ? keeps->titles[0].text : "", before);
}

// The last argument of the copy decides the name in the link: 1 takes the path of the table
// window, 0 the default table name.
TEST_F(ChartDataCopy, WithoutNameCopyTheLinkGetsTheDefaultTableName) {
    QplWindow* window = makeTable(threeColumns());
    save(window, dir.file("Messung.QTF"));
    setRoles(window, {1, 0, 0});
    selectAll(window);
    Chart* named = newChart();
    ASSERT_EQ(copyTableSelectionToChart("", window, graph, named, 1), 1);
    EXPECT_STREQ(named->tableName, dir.file("Messung.QTF").c_str());
    EXPECT_STREQ(named->dataStore.links[0].fileName, dir.file("Messung.QTF").c_str());
    Chart* unnamed = newChart();
    ASSERT_EQ(copyTableSelectionToChart("", window, graph, unnamed, 0), 1);
    EXPECT_STREQ(unnamed->dataStore.links[0].fileName, defaultTableName());
}

// The copy gives out no roles itself. Without a call of ensureColumnRoles first, a table with no
// roles has nothing to copy, even when all of it is selected.
TEST_F(ChartDataCopy, NothingUsableSelectedIsReportedAndNothingAllocated) {
    QplWindow* window = makeTable(threeColumns());
    selectAll(window); // no column has a role
    Chart* chart = newChart();
    EXPECT_EQ(copyTableSelectionToChart("", window, graph, chart, 1), 0);
    EXPECT_EQ(messageIds(), (std::vector<StringId>{ids::analysis::noChartData}));
    EXPECT_EQ(chart->dataStore.columnInfo, nullptr);
    // Without a table window nothing is copied and the scale requests go.
    chart->stateFlags |= chartstate::rescaleX | chartstate::rescaleY;
    // A null table window counts as success, unlike the empty selection above, which returns 0.
    EXPECT_EQ(copyTableSelectionToChart("", nullptr, graph, chart, 1), 1);
    EXPECT_EQ(chart->stateFlags & (chartstate::rescaleX | chartstate::rescaleY), 0u);
}

} // namespace
