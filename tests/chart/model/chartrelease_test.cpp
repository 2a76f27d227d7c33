// The release of a chart in parts chosen by a mask.
#include <gtest/gtest.h>

#include "chart/model/chart.h"
#include "chart/model/chartcopy.h"
#include "chart/model/chartrecalc.h"
#include "tests/chart/model/chartfixture.h"
#include "tests/chart/model/recalc_world.h"

namespace {

// Builds populated charts, releases them through freeChartParts with different masks and checks
// which pointers are gone and which remain. The two tests that give up a whole chart call
// releaseWorkParts first and must not touch the chart afterwards. The table of partial masks keeps
// the chart record alive, so its fields can be read before destroyChart ends it.
TEST(FreeChartParts, WholeChartGoesWithEveryBlock) {
    // The sanitizer's leak check holds every block of the populated chart.
    Chart* chart = newPopulatedChart(3);
    releaseWorkParts(chart);
    freeChartParts(nullptr, chart, chartparts::unplaced);
    // The pointer dangles by now, so it is only queried where the build can answer without reading
    // the freed record.
    if (canTellReleased()) {
        EXPECT_TRUE(isReleased(chart));
    }
    freeChartParts(nullptr, nullptr, chartparts::unplaced); // a null chart is ignored
}

TEST(FreeChartParts, FromDocumentLeavesTheChartListFirst) {
    RecalcWorld world;
    Chart* other = newPopulatedChart(1);
    Chart* chart = newPopulatedChart(2);
    appendArrayItem(&world.document()->charts, &other);
    appendArrayItem(&world.document()->charts, &chart);
    releaseWorkParts(chart);
    freeChartParts(world.window(), chart, chartparts::unplaced | chartparts::fromDocument);
    // The released chart was the second entry, so one entry remains and index 0 must still hold
    // the first chart.
    ASSERT_EQ(world.document()->charts.count, 1);
    EXPECT_EQ(getArrayPtr(&world.document()->charts, 0), other);
    destroyChart(other);
}

TEST(FreeChartParts, PartialMasksReleaseOnlyTheirParts) {
    struct Case {
        const char* name;
        int32_t mask;
        bool store, titles, ticks, matrixTitles, texts;
    };
    // Each flag: whether that part is released.
    const Case cases[] = {
        {"data store", 0x0F, true, false, false, false, false},
        {"titles", 0x10, false, true, false, false, false},
        {"tick values", 0x20, false, false, true, false, false},
        {"owned texts", 0x80, false, false, false, true, true},
        {"template road", 0x8F | 0x10 | 0x20, true, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Chart* chart = newPopulatedChart(5);
        // A non-zero mark tells a reset work word (0) from an untouched one (9).
        chart->slots[4].fit->workWord = 9;
        freeChartParts(nullptr, chart, c.mask);
        // Comparing with the flag checks both directions: a selected part must be null, and an
        // unselected one must still be there.
        EXPECT_EQ(chart->dataStore.cells == nullptr, c.store);
        EXPECT_EQ(chart->dataStore.rowNames == nullptr, c.store);
        EXPECT_EQ(chart->dataStore.links == nullptr, c.store);
        EXPECT_EQ(chart->titles[1].text == nullptr, c.titles);
        EXPECT_EQ(chart->axes[3].tickSets[0].values.values == nullptr, c.ticks);
        EXPECT_EQ(chart->valueMatrix.xTitle == nullptr, c.matrixTitles);
        EXPECT_EQ(chart->tableName == nullptr, c.texts);
        EXPECT_EQ(chart->slots[4].legendText == nullptr, c.texts);
        EXPECT_EQ(chart->valueMatrix.cells == nullptr, c.texts);
        EXPECT_EQ(chart->slots[4].fit->workWord, c.texts ? 0 : 9);
        if (c.texts) {
            EXPECT_EQ(chart->valueMatrix.rows, 0);
        }
        // The record and what the mask leaves stay usable.
        EXPECT_NE(chart->chartName, nullptr);
        // Releasing the store's blocks leaves its row count standing, unlike the value matrix,
        // whose count drops to 0.
        EXPECT_EQ(chart->dataStore.rows == 0, false);
        destroyChart(chart);
    }
}

} // namespace
