// Charts in graph files through the program's chart operations: chart
// records (chunk 6) and user symbols (chunk 12) written under the file's keys
// and read back, byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "chart/model/graphfilecharts.h"
#include "chartfixture.h"
#include "chartparts_fixture.h"
#include "framework/base/ownedstring.h"
#include "framework/files/streamfile.h"
#include "graph/model/file/graphchartops.h"
#include "graph/model/file/graphclipboard.h"
#include "graph/model/file/graphfile.h"
#include "graph/model/file/usersymbol.h"
#include "graph/model/graphstream.h"
#include "resources/stringids.h"
#include "tests/support/messagebox_double.h"

namespace {

// The offset of the first byte in which the two differ, -1 when equal.
long firstDifference(const std::string& a, const std::string& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return long(i);
    return a.size() == b.size() ? -1 : long(n);
}

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class GraphFileChartsTest : public ChartPartsTest {
protected:
    void SetUp() override {
        ChartPartsTest::SetUp();
        setGraphChartOps(programGraphChartOps());
        keptElements = clipboardElements;
        keptCharts = clipboardCharts;
        clipboardElements = newRecordList();
        initArray(&clipboardCharts, sizeof(Chart*));
    }
    void TearDown() override {
        freeArray(&clipboardCharts);
        freeRecordList(clipboardElements);
        clipboardElements = keptElements;
        clipboardCharts = keptCharts;
        setGraphChartOps(nullptr);
        ChartPartsTest::TearDown();
    }
    std::string path(const char* name) { return ::testing::TempDir() + "/" + name; }

    // A chart with every stored block, as a document holds it: no work
    // parts, its own user symbols and word list.
    Chart* addStoredChart(int seed) {
        Chart* chart = newPopulatedChart(seed);
        releaseSharedParts(chart);
        // As the program stores them: data sets numbered, every name present
        // (a null name reads back as an empty one), a title beyond ASCII.
        ChartDataStore& store = chart->dataStore;
        for (int32_t c = 0; c < store.columns; ++c) store.columnInfo[c].dataSet = 1;
        setString(&store.rowNames[0], "");
        setString(&store.columnNames[0], "names");
        setString(&chart->titles[1].text, "Gr\x94\xE1"
                                          "e");
        initArray(&chart->userSymbols, sizeof(UserSymbol*));
        initArray(&chart->wordList, sizeof(int16_t));
        chart->owner = v;
        appendArrayItem(&d->charts, &chart);
        return chart;
    }
    // A user symbol of one rectangle made in the document's context.
    UserSymbol* makeSymbol() {
        auto* symbol = static_cast<UserSymbol*>(allocMem(sizeof(UserSymbol)));
        symbol->elements = newRecordList();
        RecordList* own = d->elements;
        d->elements = symbol->elements;
        addRect(0, 0, 500, 250, true);
        d->elements = own;
        symbol->count = 1;
        symbol->bounds = {0, 0, 501, 251};
        return symbol;
    }
    // The clipboard's charts written as a graph stream; its bytes.
    std::string writeStream(const DynArray& charts, const char* name) {
        clipboardCharts.count = 0;
        for (int32_t i = 0; i < charts.count; ++i) {
            void* chart = getArrayPtr(&charts, i);
            appendArrayItem(&clipboardCharts, &chart);
        }
        StreamFile f{};
        EXPECT_EQ(createStream(&f, path(name).c_str()), 1);
        EXPECT_EQ(writeGraphStream(&f, path(name).c_str()), 1);
        closeStream(&f);
        return readAll(path(name));
    }

    RecordList* keptElements = nullptr;
    DynArray keptCharts{};
};

TEST_F(GraphFileChartsTest, TwoChartsAndAUserSymbolWriteReadAndWriteTheSameBytes) {
    addStoredChart(1);
    Chart* second = addStoredChart(2);
    ASSERT_EQ(addUserSymbol(second, makeSymbol()), 1);
    const std::string first = writeStream(d->charts, "FIRST.QGF");
    ASSERT_FALSE(first.empty());

    QplWindow* other = openNew();
    ASSERT_NE(other, nullptr);
    GraphDocument* read = doc(other);
    StreamFile f{};
    ASSERT_EQ(openStream(&f, path("FIRST.QGF").c_str(), 'r'), 1);
    EXPECT_EQ(readGraphFile(read, &f, path("FIRST.QGF").c_str(), graphread::withCharts), 1);
    closeStream(&f);
    EXPECT_TRUE(shownMessages().empty());

    // Both charts arrive in chunk order, waiting under their file keys 2 and
    // 4 made -(key >> 1); the symbol belongs to the second.
    ASSERT_EQ(read->charts.count, 2);
    auto* one = static_cast<Chart*>(getArrayPtr(&read->charts, 0));
    auto* two = static_cast<Chart*>(getArrayPtr(&read->charts, 1));
    EXPECT_EQ(one->headerValue, -1);
    EXPECT_EQ(two->headerValue, -2);
    EXPECT_EQ(one->owner, view(other));
    EXPECT_EQ(countUserSymbols(one), 0);
    ASSERT_EQ(countUserSymbols(two), 1);
    EXPECT_EQ(getUserSymbol(two, 0)->count, 1);
    EXPECT_EQ(one->dataStore.cells[1][1], chartAt(0)->dataStore.cells[1][1]);

    const std::string again = writeStream(read->charts, "AGAIN.QGF");
    EXPECT_EQ(again.size(), first.size());
    EXPECT_EQ(firstDifference(again, first), -1);

    for (int32_t i = 0; i < read->charts.count; ++i)
        freeChartParts(nullptr, static_cast<Chart*>(getArrayPtr(&read->charts, i)), chartparts::unplaced);
    read->charts.count = 0;
    read->modified = 0;
    destroyWindow(other);
}

// A minor tick list travels in its chart's chunk; the chart without one
// behind it, and the chunks after both, read as before.
TEST_F(GraphFileChartsTest, AMinorTickListStaysInsideItsChartsChunk) {
    Chart* first = addStoredChart(1);
    addStoredChart(2);
    ASSERT_TRUE(setString(&first->axes[1].minorTickListText, "0.25;0.75 \xE6m"));
    const std::string written = writeStream(d->charts, "MINOR.QGF");
    ASSERT_FALSE(written.empty());

    QplWindow* other = openNew();
    ASSERT_NE(other, nullptr);
    GraphDocument* read = doc(other);
    StreamFile f{};
    ASSERT_EQ(openStream(&f, path("MINOR.QGF").c_str(), 'r'), 1);
    EXPECT_EQ(readGraphFile(read, &f, path("MINOR.QGF").c_str(), graphread::withCharts), 1);
    closeStream(&f);
    EXPECT_TRUE(shownMessages().empty());
    ASSERT_EQ(read->charts.count, 2);
    auto* one = static_cast<Chart*>(getArrayPtr(&read->charts, 0));
    auto* two = static_cast<Chart*>(getArrayPtr(&read->charts, 1));
    ASSERT_NE(one->axes[1].minorTickListText, nullptr);
    EXPECT_STREQ(one->axes[1].minorTickListText, "0.25;0.75 \xE6m");
    for (const ChartAxis& axis : two->axes) EXPECT_EQ(axis.minorTickListText, nullptr);
    EXPECT_EQ(two->dataStore.cells[2][1], chartAt(1)->dataStore.cells[2][1]);
    const std::string again = writeStream(read->charts, "MINOR2.QGF");
    EXPECT_EQ(firstDifference(again, written), -1);

    for (int32_t i = 0; i < read->charts.count; ++i)
        freeChartParts(nullptr, static_cast<Chart*>(getArrayPtr(&read->charts, i)), chartparts::unplaced);
    read->charts.count = 0;
    read->modified = 0;
    destroyWindow(other);
}

// A graph file whose chart record is damaged, or that is cut inside it, gets
// one message naming the file (the chart reader once showed its own as well).
TEST_F(GraphFileChartsTest, ADamagedChartRecordGivesOneMessageWithTheFileName) {
    addStoredChart(1);
    const std::string whole = writeStream(d->charts, "WHOLE.QGF");
    // The chart chunk (tag 6): its header's offset and its payload length.
    size_t at = 4, chart = 0;
    uint32_t length = 0;
    while (at + 6 <= whole.size()) {
        length = 0;
        for (size_t i = 2; i < 6; ++i) length = length << 8 | uint8_t(whole[at + i]);
        if (whole[at] == 0 && whole[at + 1] == 6) {
            chart = at;
            break;
        }
        at += 6 + length;
    }
    ASSERT_GT(chart, 0u);
    ASSERT_GT(length, 40u);
    std::string shortened = whole.substr(0, chart + 6 + 12) + whole.substr(chart + 6 + length);
    for (int i = 2; i < 6; ++i) shortened[chart + size_t(i)] = i == 5 ? char(12) : char(0);
    const struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"cut inside the chart record", whole.substr(0, chart + 6 + length / 2)},
        {"a chart chunk of 12 bytes", shortened},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = path("DAMAGED.QGF");
        std::ofstream(name, std::ios::binary) << c.bytes;
        QplWindow* other = openNew();
        ASSERT_NE(other, nullptr);
        GraphDocument* read = doc(other);
        clearShownMessages();
        StreamFile f{};
        ASSERT_EQ(openStream(&f, name.c_str(), 'r'), 1);
        readGraphFile(read, &f, name.c_str(), graphread::withCharts);
        closeStream(&f);
        ASSERT_EQ(shownMessageIds(), std::vector<StringId>{ids::graph::fileDamaged});
        EXPECT_EQ(shownMessages()[0].args, std::vector<std::string>{name});
        for (int32_t i = 0; i < read->charts.count; ++i)
            freeChartParts(nullptr, static_cast<Chart*>(getArrayPtr(&read->charts, i)), chartparts::unplaced);
        read->charts.count = 0;
        read->modified = 0;
        destroyWindow(other);
    }
}

// A chart that is written keeps its own key; the file holds the file's key.
TEST_F(GraphFileChartsTest, WritingUnderTheFileKeyKeepsTheChartsOwnKey) {
    Chart* chart = addChart();
    const int32_t own = chart->headerValue;
    writeStream(d->charts, "KEY.QGF");
    EXPECT_EQ(chart->headerValue, own);
}

} // namespace
