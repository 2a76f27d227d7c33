// Whole copies of charts for duplicates, pastes and the internal clipboard:
// nothing shared with the source, the key a copy waits under, and the
// release of charts that left their document.
#include <gtest/gtest.h>

#include "chart/model/chartclones.h"
#include "chartparts_fixture.h"
#include "graph/model/file/usersymbol.h"

namespace {

class ChartClonesTest : public ChartPartsTest {
protected:
    // A chart with a user symbol of one rectangle and a word list.
    Chart* addChartWithSymbol() {
        Chart* chart = addChart();
        auto* symbol = static_cast<UserSymbol*>(allocMem(sizeof(UserSymbol)));
        symbol->elements = newRecordList();
        RecordList* page = d->elements;
        d->elements = symbol->elements;
        addRect(0, 0, 300, 200, true);
        d->elements = page;
        symbol->count = 1;
        EXPECT_EQ(addUserSymbol(chart, symbol), 1);
        const int16_t word = 7;
        appendArrayItem(&chart->wordList, &word);
        return chart;
    }
};

TEST_F(ChartClonesTest, CopiesWaitUnderTheNegatedKeyAndShareNothing) {
    Chart* source = addChartWithSymbol();
    DynArray charts{}, copies{};
    initArray(&charts, sizeof(Chart*));
    initArray(&copies, sizeof(Chart*));
    appendArrayItem(&charts, &source);
    ASSERT_EQ(cloneChartsInto(d, &charts, &copies), 1);
    ASSERT_EQ(copies.count, 1);
    ASSERT_EQ(d->charts.count, 2);
    auto* copy = static_cast<Chart*>(getArrayPtr(&copies, 0));
    EXPECT_EQ(chartAt(1), copy);
    EXPECT_EQ(copy->headerValue, -source->headerValue);
    EXPECT_EQ(copy->owner, v);
    ASSERT_EQ(countUserSymbols(copy), 1);
    EXPECT_NE(getUserSymbol(copy, 0), getUserSymbol(source, 0));
    EXPECT_NE(getUserSymbol(copy, 0)->elements, getUserSymbol(source, 0)->elements);
    EXPECT_EQ(countRecords(getUserSymbol(copy, 0)->elements, 1), 1);
    EXPECT_NE(copy->wordList.data, source->wordList.data);
    EXPECT_EQ(copy->wordList.count, 1);
    EXPECT_EQ(copy->primitives, nullptr);

    // The source goes; the copy keeps all it holds (the sanitizer reads it).
    releaseDocumentCharts(d, &charts);
    ASSERT_EQ(d->charts.count, 1);
    EXPECT_EQ(chartAt(0), copy);
    EXPECT_EQ(getUserSymbol(copy, 0)->count, 1);
    EXPECT_EQ(*static_cast<int16_t*>(getArrayItem(&copy->wordList, 0)), 7);
    freeArray(&charts);
    freeArray(&copies);
}

TEST_F(ChartClonesTest, AChartListedTwiceIsReleasedOnce) {
    Chart* a = addChart();
    Chart* b = addChart();
    DynArray charts{};
    initArray(&charts, sizeof(Chart*));
    for (Chart* chart : {a, a}) appendArrayItem(&charts, &chart);
    releaseDocumentCharts(d, &charts);
    ASSERT_EQ(d->charts.count, 1);
    EXPECT_EQ(chartAt(0), b);
    freeArray(&charts);
}

TEST_F(ChartClonesTest, AsideCopyKeepsTheSourcesKeyAndBelongsToNoWindow) {
    Chart* source = addChartWithSymbol();
    source->owner = v;
    Chart* aside = copyChartAside(source);
    ASSERT_NE(aside, nullptr);
    EXPECT_EQ(aside->headerValue, source->headerValue);
    EXPECT_EQ(aside->owner, nullptr);
    EXPECT_EQ(countUserSymbols(aside), 1);
    freeChartParts(nullptr, aside, chartparts::unplaced);
}

} // namespace
