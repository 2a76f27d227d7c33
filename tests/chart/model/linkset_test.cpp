// Charts refreshed from their linked tables, data sets removed and re-read.
#include "chart/model/linkset.h"

#include <sys/stat.h>

#include <array>
#include <filesystem>

#include "chart/model/chartdatacopy.h"
#include "chart/model/linkedtables.h"
#include "chart/model/linkstore.h"
#include "framework/base/memory.h"
#include "framework/base/ownedstring.h"
#include "framework/windows/crossthread.h"
#include "framework/resources/reslib.h"
#include "table/window/tablecommandops.h"
#include "tests/chart/model/chartdata_fixture.h"

namespace {

// A typical test here writes a table file, makes a chart from it, writes other values under the
// same file name and refreshes. Whether a column then shows the old or the new numbers tells if
// the refresh read the file.
class ChartLinks : public ChartDataTest {
protected:
    // A chart made from all of the table file, the table closed again.
    Chart* chartFromFile(const std::string& path) {
        QplWindow* window = openTableWindow(path.c_str(), "", 0, tableopen::hidden);
        EXPECT_NE(window, nullptr);
        selectAll(window);
        Chart* chart = newChart();
        EXPECT_EQ(copyTableSelectionToChart("", window, graph, chart, 1), 1);
        // The window is closed before the chart is handed back, since a refresh uses a table that
        // is still open as it stands. With it closed, the values have to come from the file.
        discardTableWindow(window);
        return chart;
    }
    static std::vector<std::vector<std::string>> values(const std::vector<std::string>& a,
                                                        const std::vector<std::string>& b = {}) {
        // Row 0 holds the headings and column 0 stays empty, so values start at row 1, column 1.
        // The shorter list is filled up with empty cells: values({"1", "2"}) gives the headings,
        // then {"", "1", ""} and {"", "2", ""}.
        std::vector<std::vector<std::string>> cells{{"", "A", "B"}};
        for (size_t i = 0; i < std::max(a.size(), b.size()); ++i)
            cells.push_back({"", i < a.size() ? a[i] : "", i < b.size() ? b[i] : ""});
        return cells;
    }
};

TEST_F(ChartLinks, AChartFromAFileShowsTheNewValuesWithItsFormulaColumnsRecalculated) {
    // Column 2 computes twice column 1; the file holds stale results.
    auto write = [&](const std::vector<std::string>& numbers) {
        // Column 2 is saved as zeros, so the 8, 10, 12 expected after the refresh can only come
        // from running the formula on 4, 5, 6.
        QplWindow* window = makeTable(values(numbers, std::vector<std::string>(numbers.size(), "0")));
        TableDocument* table = tableDocumentOf(window);
        table->columnRecords[2].formula = "C1*2";
        table->columnRecords[2].formulaFirstLine = 1;
        table->columnRecords[2].formulaLastLine = static_cast<int32_t>(numbers.size());
        setRoles(window, {1, 1});
        const std::string path = save(window, dir.file("Daten.QTF"));
        discardTableWindow(window);
        return path;
    };
    const std::string path = write({"1", "2", "3"});
    Chart* chart = chartFromFile(path);
    EXPECT_EQ(column(chart, 1), (std::vector<double>{1, 2, 3}));
    // Same file name as before, so the chart's link now leads to the new numbers.
    write({"4", "5", "6"});
    const int32_t before = tableWindows();
    ASSERT_EQ(refreshChartForRecalc(graph, chart), 1);
    EXPECT_EQ(column(chart, 1), (std::vector<double>{4, 5, 6}));
    EXPECT_EQ(column(chart, 2), (std::vector<double>{8, 10, 12}));
    EXPECT_EQ(tableWindows(), before) << "the table opened for the refresh is closed";
}

TEST_F(ChartLinks, ATableOpenAlreadyIsUsedAsItStandsAndStaysOpen) {
    const std::string path = writeTable("Offen.QTF", values({"1", "2"}), {1});
    Chart* chart = chartFromFile(path);
    QplWindow* open = openTableWindow(path.c_str(), "", 0, tableopen::hidden);
    ASSERT_NE(open, nullptr);
    // The cell changes only in the window while the file still holds 2. Finding 42 in the chart
    // therefore proves that the open window was read and not the file.
    setCellText(tableDocumentOf(open), 2, 1, "42", 0); // not saved
    const int32_t before = tableWindows();
    ASSERT_EQ(refreshChartFromLinks(graph, chart, 0), 1);
    EXPECT_EQ(column(chart, 1), (std::vector<double>{1, 42}));
    EXPECT_EQ(tableWindows(), before);
    // An equal window count alone would also fit a table closed and opened again, so the window
    // found under the path must be the same one.
    EXPECT_EQ(findTableWindowByPath(path.c_str()), open);
}

TEST_F(ChartLinks, TablesOfDifferentLengthsGiveTheLongestRowCount) {
    // Only column 1 has a role. The column of zeros does not reach the chart, which is why the two
    // files give one chart column each, with data sets 0 and 1.
    const std::string shortPath = writeTable("Kurz.QTF", values({"1", "2"}, {"0", "0"}), {1});
    const std::string longPath = writeTable("Lang.QTF", values({"5", "6", "7", "8"}, {"0", "0", "0", "0"}), {1});
    Chart* chart = chartFromFile(shortPath);
    chart->creationOptions = linkoption::keepRoles;
    ASSERT_EQ(addDataFileToChart(graph, chart, longPath.c_str(), 1), 1);
    ASSERT_EQ(chart->dataStore.linkCount, 2);
    // Both files change length on disk.
    writeTable("Kurz.QTF", values({"9"}, {"0"}), {1});
    // The first file shrinks from two lines to one and the second grows from four to five, so the
    // old row counts fit neither.
    writeTable("Lang.QTF", values({"1", "2", "3", "4", "5"}, {"0", "0", "0", "0", "0"}), {1});
    chart->creationOptions |= linkoption::allLines;
    ASSERT_EQ(refreshChartFromLinks(graph, chart, 0), 1);
    // The longer table sets the row count, max(1, 5) = 5. The first column has a value for row 1
    // only, and its rows 2 to 5 must be marked as missing.
    ASSERT_EQ(chart->dataStore.rows, 5);
    const std::vector<double> first = column(chart, 1);
    EXPECT_EQ(first[0], 9);
    for (int r = 1; r < 5; ++r) EXPECT_TRUE(isMissingValue(first[r])) << r;
    EXPECT_EQ(column(chart, 2), (std::vector<double>{1, 2, 3, 4, 5}));
    EXPECT_EQ(dataSets(chart), (std::vector<int>{0, 1}));
}

TEST_F(ChartLinks, LinksWithTheNotLinkedNamesKeepTheirData) {
    const std::string path = writeTable("Los.QTF", values({"1", "2"}), {1});
    Chart* chart = chartFromFile(path);
    // Only the link's name changes. The file is still there with new values, so keeping 1 and 2
    // shows that this name alone holds the refresh back. It still returns 1 and shows no message.
    setString(&chart->dataStore.links[0].fileName, getResString(ids::graph::placeholderNameB));
    writeTable("Los.QTF", values({"7", "8"}), {1});
    ASSERT_EQ(refreshChartFromLinks(graph, chart, 0), 1);
    EXPECT_EQ(column(chart, 1), (std::vector<double>{1, 2}));
    EXPECT_TRUE(shownMessages().empty());
}

TEST_F(ChartLinks, AChartWithoutDataTableNameIsNotRefreshed) {
    const std::string path = writeTable("Ohne.QTF", values({"1", "2"}), {1});
    Chart* chart = chartFromFile(path);
    freeMem(chart->tableName);
    // The link still names an existing file, so the missing table name alone makes the refresh
    // leave the data as it is. The pointer is cleared because its memory has just been freed.
    chart->tableName = nullptr;
    writeTable("Ohne.QTF", values({"3", "4"}), {1});
    ASSERT_EQ(refreshChartFromLinks(graph, chart, 0), 1);
    EXPECT_EQ(column(chart, 1), (std::vector<double>{1, 2}));
}

TEST_F(ChartLinks, ALinkWhoseFileIsGoneGetsTheDefaultNameAndKeepsItsData) {
    const std::string path = writeTable("Weg.QTF", values({"1", "2"}), {1});
    Chart* chart = chartFromFile(path);
    std::filesystem::remove(path);
    queuedAnswers[ids::table::linkedTableNotFound] = {1}; // not looked for
    // A missing file does not make the refresh fail: it returns 1, shows one message, and the link
    // gives up its old name while the chart keeps its values.
    ASSERT_EQ(refreshChartFromLinks(graph, chart, 0), 1);
    EXPECT_STREQ(chart->dataStore.links[0].fileName, defaultTableName());
    EXPECT_EQ(column(chart, 1), (std::vector<double>{1, 2}));
    EXPECT_EQ(messageIds(), (std::vector<StringId>{ids::table::linkedTableNotFound}));
}

TEST_F(ChartLinks, OwnedWindowsNeverAskAndTakeTheCandidatesBesideTheGraphAndInTheDefaultFolder) {
    // With this tag the window counts as owned, so the search has to settle each case without a
    // question. The empty message list at the end checks that.
    graph->ownerTag = -1;
    std::filesystem::create_directories(dir.file("vorgabe"));
    // The folder the links name exists but stays empty, so a table can only be found by its file
    // name in another folder.
    std::filesystem::create_directories(dir.file("alt"));
    const std::string inDefault = writeTable("vorgabe/Vorgabe.QTF", values({"3", "4"}), {1});
    const std::string besideGraph = writeTable("Neben.QTF", values({"5", "6"}), {1});
    std::snprintf(chartPreferences.defaultTableFolder, sizeof chartPreferences.defaultTableFolder, "%s",
                  dir.file("vorgabe").c_str());
    struct Case {
        const char* link;
        std::string found; // empty: not found
    };
    const Case cases[] = {
        {"alt/Vorgabe.QTF", inDefault},
        {"alt/Neben.QTF", besideGraph},
        {"alt/Fehlt.QTF", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        // A successful search writes the found path into the link, so each case starts with a
        // chart of its own.
        Chart* chart = newChart();
        ASSERT_EQ(setSingleDataLink(&chart->dataStore, 1, 2, dir.file(c.link).c_str()), 1);
        graphDoc->modified = 0;
        // Preset to the opposite of the expected 0, so the check shows that the call sets it even
        // when it finds no table.
        int16_t wasOpen = 1;
        QplWindow* window = openLinkedTable(graph, chart, 0, 1, &wasOpen);
        EXPECT_EQ(wasOpen, 0);
        if (c.found.empty()) {
            EXPECT_EQ(window, nullptr);
            // A failed search must leave the link's name as it was, so the original path is not
            // lost.
            EXPECT_STREQ(chart->dataStore.links[0].fileName, dir.file(c.link).c_str());
        } else {
            ASSERT_NE(window, nullptr);
            EXPECT_EQ(std::string(tableDocumentOf(window)->path), c.found);
            EXPECT_EQ(std::string(chart->dataStore.links[0].fileName), c.found);
            // Taking a candidate changes the link stored in the chart, so the document must count
            // as modified. The flag was reset just before the call.
            EXPECT_EQ(graphDoc->modified, 1);
            discardTableWindow(window);
        }
    }
    EXPECT_TRUE(shownMessages().empty());
}

TEST_F(ChartLinks, AWindowWithoutOwnerAsksBeforeTakingACandidate) {
    const std::string besideGraph = writeTable("Frage.QTF", values({"5", "6"}), {1});
    Chart* chart = newChart();
    ASSERT_EQ(setSingleDataLink(&chart->dataStore, 1, 2, dir.file("alt/Frage.QTF").c_str()), 1);
    // Refusing the candidate leads on to the question for a missing table, so both answers must be
    // queued. The messages must appear in that order.
    queuedAnswers[ids::table::linkedTableCandidate] = {1}; // refused
    queuedAnswers[ids::table::linkedTableNotFound] = {1};  // not looked for
    int16_t wasOpen = 0;
    EXPECT_EQ(openLinkedTable(graph, chart, 0, 1, &wasOpen), nullptr);
    EXPECT_EQ(messageIds(), (std::vector<StringId>{ids::table::linkedTableCandidate, ids::table::linkedTableNotFound}));
    clearShownMessages();
    // Answer 0 accepts. The same chart is used again, which works only because the refusal left a
    // name in the link that still leads to the candidate.
    queuedAnswers[ids::table::linkedTableCandidate] = {0};
    QplWindow* window = openLinkedTable(graph, chart, 0, 1, &wasOpen);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(std::string(chart->dataStore.links[0].fileName), besideGraph);
    discardTableWindow(window);
}

TEST_F(ChartLinks, LinkNamesOpenOnlyRegularFiles) {
    graph->ownerTag = -1;
    std::filesystem::create_directories(dir.file("Ordner.QTF"));
    // Opening a pipe for reading normally waits for a writer, and reading /dev/zero never reaches
    // an end, so a plain open and read could hang here. The folder and the pipe end in .QTF to
    // show that the ending does not decide.
    const std::string fifo = dir.file("Rohr.QTF");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& name : {dir.file("Ordner.QTF"), fifo, std::string("/dev/zero")}) {
        SCOPED_TRACE(name);
        Chart* chart = newChart();
        ASSERT_EQ(setSingleDataLink(&chart->dataStore, 1, 2, name.c_str()), 1);
        int16_t wasOpen = 0;
        EXPECT_EQ(openLinkedTable(graph, chart, 0, 1, &wasOpen), nullptr);
    }
}

TEST_F(ChartLinks, Version53HasItsGroupsRenumberedAnd54KeepsThem) {
    const std::string path =
        writeTable("Gruppen.QTF", {{"", "Y1", "X1", "Y2"}, {"", "1", "2", "3"}, {"", "4", "5", "6"}}, {1, 2, 1});
    for (int16_t version : {int16_t{53}, int16_t{54}}) {
        SCOPED_TRACE(version);
        Chart* chart = chartFromFile(path);
        ASSERT_EQ(groups(chart), (std::vector<int>{1, 1, 2}));
        // Sets the groups to 2, 2, 3, each one higher than the 1, 1, 2 just checked. Version 53
        // must bring them back to 1, 1, 2, while version 54 must leave the gap at the start.
        for (int32_t c = 0; c < 3; ++c)
            chart->dataStore.columnInfo[c].curveGroup = static_cast<int16_t>(c == 0 ? 2 : (c == 1 ? 2 : 3));
        chart->version = version;
        ASSERT_EQ(refreshChartFromLinks(graph, chart, 0), 1);
        if (version == 53)
            EXPECT_EQ(groups(chart), (std::vector<int>{1, 1, 2}));
        else
            EXPECT_EQ(groups(chart), (std::vector<int>{2, 2, 3}));
    }
}

TEST_F(ChartLinks, TheTableRecalculateCommandRefreshesTheChartsOfThatTable) {
    const std::string path = writeTable("Befehl.QTF", values({"1", "2"}), {1});
    Chart* chart = chartFromFile(path);
    Chart* other = chartFromFile(writeTable("Andere.QTF", values({"3", "4"}), {1}));
    // Static, so the pointer handed over stays valid even if an ASSERT ends the test before the
    // reset below.
    static constexpr TableCommandOps kRefreshing{.refreshChartsOfTable = refreshChartsOfTable};
    setTableCommandOps(&kRefreshing);
    QplWindow* window = openTableWindow(path.c_str(), "", 0, 0);
    ASSERT_NE(window, nullptr);
    // The 10 is never saved, so finding it in the chart shows that the command works from the open
    // window.
    setCellText(tableDocumentOf(window), 1, 1, "10", 0);
    // The other table changes on disk as well. Were its chart refreshed by mistake, it would show
    // 30 and 40 instead of 3 and 4.
    writeTable("Andere.QTF", values({"30", "40"}), {1});
    sendWindowMessage(window, qplmsg::command, 81, 0);
    setTableCommandOps(nullptr);
    EXPECT_EQ(column(chart, 1), (std::vector<double>{10, 2}));
    EXPECT_EQ(column(other, 1), (std::vector<double>{3, 4})) << "a chart of another table is left alone";
    // Two charts exist, but only one change may be begun and committed, for the chart linked to
    // this table.
    EXPECT_EQ(chartDataLog.begun, 1);
    EXPECT_EQ(chartDataLog.committed, 1);
}

// A store built by hand: per column {role, group, data set}, rows of values.
void fillStore(Chart* chart, const std::vector<std::array<int, 3>>& columns, int32_t rows,
               const std::vector<std::string>& links) {
    ChartDataStore& store = chart->dataStore;
    ASSERT_EQ(allocChartDataStore(&store, rows, static_cast<int32_t>(columns.size()), false), 1);
    for (size_t c = 0; c < columns.size(); ++c) {
        // columnInfo counts columns from 0 while cells counts them from 1, so entry c describes
        // cells[r][c + 1].
        store.columnInfo[c].curveGroup = static_cast<int16_t>(columns[c][1]);
        store.columnInfo[c].dataSet = static_cast<int16_t>(columns[c][2]);
        store.columnInfo[c].sourceColumn = static_cast<int32_t>(c) + 1;
        store.cells[0][c + 1] = columns[c][0];
        // Each value tells its origin: column 4, row 2 holds 402. After columns are removed, the
        // numbers still show which one moved where.
        for (int32_t r = 1; r <= rows; ++r) store.cells[r][c + 1] = 100.0 * (c + 1) + r;
    }
    store.links = static_cast<DataLink*>(allocMem(static_cast<int32_t>(links.size() * sizeof(DataLink))));
    for (size_t k = 0; k < links.size(); ++k) {
        store.links[k] = {nullptr, 1, rows};
        setString(&store.links[k].fileName, links[k].c_str());
    }
    store.linkCount = static_cast<int16_t>(links.size());
}

TEST_F(ChartLinks, RemovingTheOnlyDataSetWithXColumnsClosesUpTheLaterGroups) {
    Chart* chart = newChart();
    fillStore(chart, {{1, 1, 0}, {2, 2, 1}, {1, 2, 1}, {1, 3, 2}, {4, 3, 2}}, 3, {"a.QTF", "b.QTF", "c.QTF"});
    // Data set 1 owns columns 2 and 3, the whole of group 2. Columns 1, 4 and 5 remain, group 3
    // becomes 2 and data set 2 becomes 1, so no number is skipped.
    ASSERT_EQ(removeDataLink(chart, 1), 1);
    EXPECT_EQ(roles(chart), (std::vector<int>{1, 1, 4}));
    EXPECT_EQ(groups(chart), (std::vector<int>{1, 2, 2}));
    EXPECT_EQ(dataSets(chart), (std::vector<int>{0, 1, 1}));
    ASSERT_EQ(chart->dataStore.linkCount, 2);
    EXPECT_STREQ(chart->dataStore.links[1].fileName, "c.QTF");
    // Column 2 is now the former column 4, so values have moved along with roles, groups and data
    // sets.
    EXPECT_EQ(column(chart, 2), (std::vector<double>{401, 402, 403}));
    // Two links are left, so number 5 does not exist and the call returns 0.
    EXPECT_EQ(removeDataLink(chart, 5), 0);
}

TEST_F(ChartLinks, RelinkingReReadsOneDataSetFromTheNewFile) {
    const std::string first = writeTable("Eins.QTF", values({"1", "2"}), {1});
    const std::string second = writeTable("Zwei.QTF", values({"3", "4"}, {"0", "0"}), {1});
    const std::string third = writeTable("Drei.QTF", values({"7", "8", "9"}, {"0", "0", "0"}), {1});
    Chart* chart = chartFromFile(first);
    chart->creationOptions = linkoption::keepRoles;
    ASSERT_EQ(addDataFileToChart(graph, chart, second.c_str(), 1), 1);
    ASSERT_EQ(column(chart, 2), (std::vector<double>{3, 4}));
    const int32_t before = tableWindows();
    LinkSet set;
    ASSERT_EQ(collectChartLinks(graph, chart, &set), 1);
    int32_t merged = -1;
    // The merged entry is looked up by its data set, so the test does not depend on the order in
    // which the entries were collected.
    for (size_t i = 0; i < set.merged.size(); ++i)
        if (set.merged[i].dataSet == 1) merged = static_cast<int32_t>(i);
    ASSERT_GE(merged, 0);
    setString(&chart->dataStore.links[1].fileName, third.c_str());
    // The second file had two lines and the third has three, so the range must grow before the
    // data set is read again, or the 9 would fall outside it.
    set.sources[1].toLine = 3;
    ASSERT_EQ(relinkDataSet(graph, chart, &set, merged), 1);
    ASSERT_EQ(applyLinkSet(chart, &set), 1);
    freeLinkSet(&set);
    EXPECT_EQ(tableWindows(), before);
    ASSERT_EQ(chart->dataStore.rows, 3);
    EXPECT_EQ(column(chart, 2), (std::vector<double>{7, 8, 9}));
    // The first data set is not read again and has only two lines, so its values are compared for
    // rows 1 and 2 although the chart now has three rows.
    const std::vector<double> kept = column(chart, 1);
    EXPECT_EQ(kept[0], 1);
    EXPECT_EQ(kept[1], 2);
    EXPECT_EQ(groups(chart), (std::vector<int>{1, 2}));
}

} // namespace
