// Files dropped on a chart become further data sets.
#include "chart/model/chartdatafile.h"

#include <filesystem>

#include "chart/model/chartdatacopy.h"
#include "chart/model/linkset.h"
#include "io/table/tableimport.h"
#include "table/tablewindowops.h"
#include "tests/chart/model/chartdata_fixture.h"

namespace {

// Each test starts from baseChart, sets creationOptions to choose how the new columns get their
// roles, then drops a file with addDataFileToChart. The options have to be set before the drop,
// which reads them.
class DroppedFiles : public ChartDataTest {
protected:
    // A chart from a table whose columns 1 to 3 are Y, none and X.
    Chart* baseChart() {
        // The empty column 2 without a role keeps Y and X apart. Roles taken by column number then
        // land on columns 1 and 3 of a dropped file, roles taken in order on columns 1 and 2.
        QplWindow* window = makeTable({{"", "Y", "leer", "X"}, {"", "1", "", "10"}, {"", "2", "", "20"}});
        setRoles(window, {1, 0, 2});
        selectAll(window);
        Chart* chart = newChart();
        EXPECT_EQ(copyTableSelectionToChart("", window, graph, chart, 1), 1);
        // The chart keeps its own copy of the values, so the table can go before the test begins.
        discardTableWindow(window);
        // Anything the first copy logged is dropped, so the counts in the tests belong to the
        // dropped files alone.
        chartDataLog = ChartDataLog{};
        return chart;
    }
    std::string numbers(const std::string& name, int32_t columns, int32_t lines, const std::vector<int16_t>& roles) {
        std::vector<std::vector<std::string>> cells(static_cast<size_t>(lines) + 1);
        cells[0].push_back("");
        for (int32_t c = 1; c <= columns; ++c) cells[0].push_back("S" + std::to_string(c));
        for (int32_t l = 1; l <= lines; ++l) {
            cells[l].push_back("");
            for (int32_t c = 1; c <= columns; ++c) cells[l].push_back(std::to_string(l * 10 + c));
        }
        return writeTable(name, cells, roles);
    }
    // Reads the roles back from the saved file through a window of its own, to show what was
    // written and not what an open window holds.
    static std::vector<int> tableRoles(const std::string& path) {
        QplWindow* window = openTableWindow(path.c_str(), "", 0, tableopen::hidden);
        std::vector<int> out;
        const TableDocument* table = tableDocumentOf(window);
        // Adds 7 to the role kind when the lowest flag bit is set, which matches the chart's
        // codes: 1 and 8 for the left and right Y, 2 and 9 for the bottom and top X.
        for (int32_t c = 1; c < table->columnCount; ++c)
            out.push_back(table->columnRecords[c].roleKind + ((table->columnRecords[c].roleFlags & 1) ? 7 : 0));
        discardTableWindow(window);
        return out;
    }
};

// A second drop of the same path is not merged with the first. It gets its own link, its own data
// set number and new curve groups.
TEST_F(DroppedFiles, TheSameTableFileTwiceGivesTwoDataSets) {
    Chart* chart = baseChart();
    chart->creationOptions = linkoption::keepRoles;
    const std::string path = numbers("Zwei.QTF", 2, 3, {1, 1});
    // Counted after the file is written and its window closed, so any difference later comes from
    // the drops.
    const int32_t before = tableWindows();
    ASSERT_EQ(addDataFileToChart(graph, chart, path.c_str(), 1), 1);
    ASSERT_EQ(addDataFileToChart(graph, chart, path.c_str(), 1), 1);
    EXPECT_EQ(tableWindows(), before) << "the tables opened for the drops are closed";
    ASSERT_EQ(chart->dataStore.linkCount, 3);
    EXPECT_STREQ(chart->dataStore.links[1].fileName, path.c_str());
    EXPECT_STREQ(chart->dataStore.links[2].fileName, path.c_str());
    EXPECT_EQ(chart->dataStore.links[1].firstLine, 1);
    EXPECT_EQ(chart->dataStore.links[1].lastLine, 3);
    EXPECT_EQ(dataSets(chart), (std::vector<int>{0, 0, 1, 1, 2, 2}));
    // Y and X of the first table share group 1. The dropped file has two Y columns and no X, so
    // each drop opens two more groups: 2 and 3, then 4 and 5.
    EXPECT_EQ(groups(chart), (std::vector<int>{1, 1, 2, 3, 4, 5}));
    EXPECT_EQ(chart->dataStore.rows, 3);
    EXPECT_EQ(column(chart, 4), (std::vector<double>{12, 22, 32}));
    // The store grew from two rows to three for the longer file. The first data set has no third
    // line, so its cell there is filled with the missing value.
    EXPECT_TRUE(isMissingValue(cell(chart, 3, 1)));
    EXPECT_EQ(chartDataLog.begun, 2);
    EXPECT_EQ(chartDataLog.committed, 2);
    // Only the added data sets are checked, each once and in the order of the drops.
    EXPECT_EQ(chartDataLog.checkedDataSets, (std::vector<int16_t>{1, 2}));
    EXPECT_NE(chart->stateFlags & chartstate::rolesFromAddedFile, 0u);
}

TEST_F(DroppedFiles, OneUsedColumnOrLineIsRefusedAndChangesNothing) {
    Chart* chart = baseChart();
    chart->creationOptions = linkoption::keepRoles;
    // The first file has four lines but one used column, the second three columns but one line.
    // Either shortage is enough for the refusal.
    for (const std::string& path : {numbers("Spalte.QTF", 1, 4, {1}), numbers("Zeile.QTF", 3, 1, {1, 1, 1})}) {
        SCOPED_TRACE(path);
        clearShownMessages();
        // The call returns 1 for a refused file as well, so the outcome has to be read from the
        // message and the chart.
        ASSERT_EQ(addDataFileToChart(graph, chart, path.c_str(), 1), 1);
        EXPECT_EQ(messageIds(), (std::vector<StringId>{ids::analysis::tableTooSmallToAdd}));
        EXPECT_EQ(chart->dataStore.linkCount, 1);
        EXPECT_EQ(chart->dataStore.columns, 2);
        // The file is refused before a diagram change is begun, so there is nothing to abandon.
        EXPECT_EQ(chartDataLog.begun, 0);
    }
}

TEST_F(DroppedFiles, AnOpenTableIsUsedWithItsSelectionAndStaysOpen) {
    Chart* chart = baseChart();
    chart->creationOptions = 0;
    const std::string path = numbers("Offen.QTF", 3, 5, {1, 1, 1});
    QplWindow* open = openTableWindow(path.c_str(), "", 0, tableopen::hidden);
    selectCells(open, 2, 2, 3, 3, 0, 0);
    ASSERT_EQ(addDataFileToChart(graph, chart, path.c_str(), 1), 1);
    // The window was open before the drop, so the drop must not close it as it closes those it
    // opens itself.
    EXPECT_EQ(findTableWindowByPath(path.c_str()), open);
    ASSERT_EQ(chart->dataStore.linkCount, 2);
    EXPECT_EQ(dataSets(chart), (std::vector<int>{0, 0, 1, 1}));
    EXPECT_EQ(column(chart, 3), (std::vector<double>{22, 32}));
    EXPECT_EQ(column(chart, 4), (std::vector<double>{23, 33}));
}

TEST_F(DroppedFiles, RolesByColumnNumberFromTheFirstDataSet) {
    Chart* chart = baseChart(); // Y in column 1, X in column 3
    // With byPosition, the roles go to the same column numbers as in data set 0: column 1 becomes
    // Y and column 3 X. Columns 2 and 4 of the wide file get no role and are left out.
    chart->creationOptions = linkoption::rolesByFirst | linkoption::byPosition;
    const std::string wide = numbers("Breit.QTF", 4, 3, {});
    ASSERT_EQ(addDataFileToChart(graph, chart, wide.c_str(), 1), 1);
    EXPECT_TRUE(shownMessages().empty());
    EXPECT_EQ(roles(chart), (std::vector<int>{1, 2, 1, 2}));
    EXPECT_EQ(column(chart, 3), (std::vector<double>{11, 21, 31}));
    EXPECT_EQ(column(chart, 4), (std::vector<double>{13, 23, 33}));

    // A table of two columns cannot take the X of column 3.
    const std::string narrow = numbers("Schmal.QTF", 2, 3, {1, 1});
    clearShownMessages();
    ASSERT_EQ(addDataFileToChart(graph, chart, narrow.c_str(), 1), 1);
    EXPECT_EQ(messageIds(), (std::vector<StringId>{ids::analysis::tooFewNumberColumns}));
    ASSERT_EQ(shownMessages()[0].args.size(), 2u);
    EXPECT_EQ(shownMessages()[0].args[1], "3"); // the column data set 0 has that the table lacks
    // The wide file added before is kept, and the refused one leaves neither a link nor columns.
    EXPECT_EQ(chart->dataStore.linkCount, 2);
    EXPECT_EQ(chart->dataStore.columns, 4);
}

TEST_F(DroppedFiles, RolesInOrderFromTheFirstDataSet) {
    Chart* chart = baseChart();
    // Without byPosition the roles are dealt out in order: the first file column takes the Y, the
    // second the X, and the third is left over. The empty column of the first table is not
    // counted.
    chart->creationOptions = linkoption::rolesByFirst;
    const std::string path = numbers("Folge.QTF", 3, 2, {});
    ASSERT_EQ(addDataFileToChart(graph, chart, path.c_str(), 2), 1);
    // Y goes to the right axis in quadrant 2, X stays at the bottom.
    EXPECT_EQ(roles(chart), (std::vector<int>{1, 2, 8, 2}));
    EXPECT_EQ(column(chart, 3), (std::vector<double>{11, 21}));
    EXPECT_EQ(column(chart, 4), (std::vector<double>{12, 22}));
}

// byPosition only says how roles from the first data set are placed. Without rolesByFirst there
// are none to place, the file's four Y roles are not used either, and the drop ends without a
// change.
TEST_F(DroppedFiles, ByPositionAloneGivesNoRoles) {
    Chart* chart = baseChart();
    chart->creationOptions = linkoption::byPosition;
    const std::string path = numbers("Keine.QTF", 4, 3, {1, 1, 1, 1});
    ASSERT_EQ(addDataFileToChart(graph, chart, path.c_str(), 1), 1);
    EXPECT_EQ(chart->dataStore.linkCount, 1);
    EXPECT_EQ(chart->dataStore.columns, 2);
    EXPECT_EQ(chartDataLog.committed, 0);
}

TEST_F(DroppedFiles, ThePatternXYInQuadrantThreeGivesTopXAndLeftY) {
    Chart* chart = baseChart();
    // After the end of the pattern its last role goes on: "X/Y" over three columns gives X, Y, Y.
    chart->creationOptions = linkoption::rolesByPattern | linkoption::patternRepeat;
    std::snprintf(chart->rolePattern, sizeof chart->rolePattern, "X/Y");
    const std::string path = numbers("Muster.QTF", 3, 2, {});
    ASSERT_EQ(addDataFileToChart(graph, chart, path.c_str(), 3), 1);
    // The store puts the first Y before its X, so the dropped columns read 1, 9, 1. Quadrant 3
    // moved the X from code 2 to 9 and left the Y at 1.
    EXPECT_EQ(roles(chart), (std::vector<int>{1, 2, 1, 9, 1}));
    EXPECT_EQ(column(chart, 4), (std::vector<double>{11, 21}));
    EXPECT_TRUE(shownMessages().empty());

    // Without a top X the X is left out and said so.
    chartDataLog.allowed.topX = 0;
    const std::string second = numbers("Muster2.QTF", 3, 2, {});
    ASSERT_EQ(addDataFileToChart(graph, chart, second.c_str(), 3), 1);
    // The X column is dropped and not moved to the bottom axis. Both Y columns are still added,
    // each with code 1.
    EXPECT_EQ(roles(chart), (std::vector<int>{1, 2, 1, 9, 1, 1, 1}));
    EXPECT_EQ(messageIds(), (std::vector<StringId>{ids::analysis::addedXColumnLeftOut, ids::analysis::noAddedXColumn}));
}

// Quadrants 2 and 4 use the right Y axis, 3 and 4 the top X axis. Where a role has a partner on
// the other axis, the code differs by 7: 1 and 8, 2 and 9, 5 and 12, 7 and 14.
TEST_F(DroppedFiles, QuadrantRolesAndPatternCodes) {
    KindRoleAllowance all{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    KindRoleAllowance leftOnly = all;
    // Without a right Y and a top X, codes 8 and 9 fall back to 1 and 2 even in quadrant 4.
    leftOnly.rightY = leftOnly.topX = 0;
    struct Case {
        int16_t code, quadrant;
        const KindRoleAllowance& allowed;
        int16_t role;
    };
    const Case cases[] = {{1, 1, all, 1},      {1, 2, all, 8},  {8, 4, leftOnly, 1}, {2, 3, all, 9},
                          {9, 4, leftOnly, 2}, {3, 2, all, 3},  {5, 2, all, 12},     {6, 1, all, 6},
                          {14, 1, all, 7},     {7, 4, all, 14}, {0, 1, all, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(roleForQuadrant(c.code, c.quadrant, c.allowed), c.role) << c.code << " q" << c.quadrant;
    KindRoleAllowance none{};
    // When the fallback is not allowed either, the answer is 0, no role.
    EXPECT_EQ(roleForQuadrant(1, 1, none), 0);
    int16_t codes[] = {1, 2, 4, 7, 9, 14};
    // Changes the codes in place. In quadrant 4 the codes 1, 2, 4 and 7 go up by 7, while 9 and 14
    // are there already and stay.
    remapRolesForQuadrant(codes, 6, 4);
    EXPECT_EQ(std::vector<int16_t>(codes, codes + 6), (std::vector<int16_t>{8, 9, 11, 14, 9, 14}));
    // Works on the result of the first call. Going back to quadrant 1 returns 9 to 2 and 14 to 7,
    // but 8 and 11 stay as they are.
    remapRolesForQuadrant(codes, 6, 1);
    EXPECT_EQ(std::vector<int16_t>(codes, codes + 6), (std::vector<int16_t>{8, 2, 11, 7, 2, 7}));
}

// The check comes after the change is begun, so a refusal has to undo the change. The chart must
// be back at its one link and two columns.
TEST_F(DroppedFiles, ADataSetThatDoesNotFitTheKindIsAbandoned) {
    Chart* chart = baseChart();
    chart->creationOptions = linkoption::keepRoles;
    chartDataLog.refuseDataSets = true;
    const std::string path = numbers("Passt.QTF", 2, 3, {1, 1});
    ASSERT_EQ(addDataFileToChart(graph, chart, path.c_str(), 1), 1);
    EXPECT_EQ(chart->dataStore.linkCount, 1);
    EXPECT_EQ(chart->dataStore.columns, 2);
    EXPECT_EQ(chartDataLog.abandoned, 1);
    EXPECT_EQ(chartDataLog.committed, 0);
}

TEST_F(DroppedFiles, ADroppedCsvBecomesATableFileBesideTheGraphWithoutOverwritingOne) {
    // The CSV is read through the table import functions, which this test registers itself because
    // the chart fixture does not.
    setTableWindowOps(tableImportServices());
    Chart* chart = baseChart();
    chart->creationOptions = linkoption::rolesByPattern | linkoption::patternRepeat;
    std::snprintf(chart->rolePattern, sizeof chart->rolePattern, "X/Y");
    // The CSV lies in a subfolder, so a converted table in the main folder shows that the graph's
    // place was used and not the CSV's.
    std::filesystem::create_directories(dir.file("quelle"));
    const std::string csv = dir.write("quelle/Messung.csv", "t,u,v\n1,2,3\n4,5,6\n7,8,9\n");
    // Takes the name the converted table would get first, which forces the numbered name
    // Messung_00.
    const std::string existing = writeTable("Messung.QTF", {{"", "alt"}, {"", "1"}}, {1});
    const auto before = dir.read("Messung.QTF");
    ASSERT_EQ(addDataFileToChart(graph, chart, csv.c_str(), 1), 1);
    EXPECT_EQ(dir.read("Messung.QTF"), before) << "an existing table beside the graph is kept";
    const std::string converted = dir.file("Messung_00.QTF");
    ASSERT_TRUE(std::filesystem::exists(converted));
    // The numbered name is chosen without a message to the user.
    EXPECT_TRUE(shownMessages().empty());
    ASSERT_EQ(chart->dataStore.linkCount, 2);
    EXPECT_STREQ(chart->dataStore.links[1].fileName, converted.c_str());
    EXPECT_EQ(dataSets(chart), (std::vector<int>{0, 0, 1, 1, 1}));
    // The roles from the pattern are written into the converted table too, so opening the file
    // later shows the same X, Y, Y as the chart.
    EXPECT_EQ(tableRoles(converted), (std::vector<int>{2, 1, 1}));
    EXPECT_EQ(findTableWindowByPath(converted.c_str()), nullptr);
    // Dropped again: the next free number.
    ASSERT_EQ(addDataFileToChart(graph, chart, csv.c_str(), 1), 1);
    // Both Messung.QTF and Messung_00.QTF exist by now, so the second drop makes its own table and
    // does not reuse the first one.
    EXPECT_TRUE(std::filesystem::exists(dir.file("Messung_01.QTF")));
    EXPECT_EQ(chart->dataStore.linkCount, 3);
}

} // namespace
