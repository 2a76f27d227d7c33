// Lack of memory at every allocation of a copy: no half-owned blocks, no
// leak, and the source or destination unchanged.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "resources/stringids.h"
#include "tests/support/allocfail.h"
#include "chart/model/chartcopy.h"
#include "chart/model/chartdefaults.h"
#include "chartfixture.h"
#include "framework/base/memory.h"
#include "framework/base/ownedstring.h"
#include "tests/support/messagebox_double.h"

namespace {

// Makes chosen allocations fail inside the chart copy functions and checks what is left
// afterwards. failEachAllocation moves the failure one allocation further on each round, until an
// attempt gets through. The tests take a byte image of a structure before a call and compare it
// after a failure; the image holds the pointers and not the blocks behind them, so equal images
// mean that the same blocks are still owned. The charts are destroyed at the end, where a wrongly
// released block would show.
std::vector<unsigned char> bytesOf(const void* record, size_t size) {
    const auto* p = static_cast<const unsigned char*>(record);
    return std::vector<unsigned char>(p, p + size);
}

// Runs `attempt` with the n-th allocation failing, for n = 1, 2, ... until an
// attempt runs through without reaching the failure; returns that n.
template <typename Attempt>
int failEachAllocation(Attempt attempt) {
    // The bound keeps an attempt that fails on every round from looping for ever.
    for (int n = 1; n < 100000; ++n) {
        failAllocation(n);
        attempt(n);
        const bool failed = allocationFailed();
        failAllocation(0);
        // A code path with three allocations fails for n = 1, 2 and 3 and gets through at n = 4,
        // so the result is one more than the number of allocations.
        if (!failed) return n;
    }
    ADD_FAILURE() << "never succeeded";
    return 0;
}

TEST(CopyFailure, CloneChartLeavesNothingBehind) {
    Chart* chart = newPopulatedChart(1);
    const std::vector<unsigned char> before = bytesOf(chart, sizeof(Chart));
    const int attempts = failEachAllocation([&](int) {
        int32_t counter = 0;
        Chart* copy = cloneChart(chart, &counter);
        if (allocationFailed()) {
            // The caller gets no partial chart to clean up, so cloneChart itself has to release
            // whatever it had copied before the failure.
            EXPECT_EQ(copy, nullptr);
        } else {
            ASSERT_NE(copy, nullptr);
            freeChart(copy, 1);
        }
    });
    EXPECT_GT(attempts, 500); // every owned block of the populated chart was tried
    EXPECT_TRUE(before == bytesOf(chart, sizeof(Chart)));
    destroyChart(chart); // a block released twice or left over shows here
}

TEST(CopyFailure, AssignsLeaveTheDestinationUnchanged) {
    Chart* chart = newPopulatedChart(2);
    Chart* other = newPopulatedChart(3);
    failEachAllocation([&](int) {
        // The image is taken anew on each round. On the last round the assignment succeeds and
        // changes the destination, so the comparison is made just for a failed call.
        const auto curve = bytesOf(&chart->slots[4], sizeof(ChartCurve));
        if (!assignCurve(&chart->slots[4], &other->slots[7])) {
            EXPECT_TRUE(curve == bytesOf(&chart->slots[4], sizeof(ChartCurve)));
        }
    });
    // The loop ends with a successful assignment, so the destination must now hold the text of the
    // source. Slots 4 and 7 of differently seeded charts are used so that old and new content can
    // be told apart.
    EXPECT_STREQ(chart->slots[4].legendText, other->slots[7].legendText);
    failEachAllocation([&](int) {
        const auto axis = bytesOf(&chart->axes[2], sizeof(ChartAxis));
        if (!assignAxis(&chart->axes[2], &other->axes[9])) {
            EXPECT_TRUE(axis == bytesOf(&chart->axes[2], sizeof(ChartAxis)));
        }
    });
    EXPECT_STREQ(chart->axes[2].titleText, other->axes[9].titleText);
    failEachAllocation([&](int) {
        const auto store = bytesOf(&chart->dataStore, sizeof(ChartDataStore));
        if (!assignDataStore(&chart->dataStore, &other->dataStore)) {
            EXPECT_TRUE(store == bytesOf(&chart->dataStore, sizeof(ChartDataStore)));
        }
    });
    EXPECT_EQ(chart->dataStore.cells[1][1], other->dataStore.cells[1][1]);
    failEachAllocation([&](int) {
        const auto matrix = bytesOf(&chart->valueMatrix, sizeof(ValueMatrix));
        if (!assignValueMatrix(&chart->valueMatrix, &other->valueMatrix)) {
            EXPECT_TRUE(matrix == bytesOf(&chart->valueMatrix, sizeof(ValueMatrix)));
        }
    });
    destroyChart(chart);
    destroyChart(other);
}

TEST(CopyFailure, SnapshotsAndResizedStores) {
    Chart* chart = newPopulatedChart(4);
    chart->curveCount = 7;
    failEachAllocation([&](int) {
        // A failed copy may return null, and a set that is returned must be complete enough for
        // freeCurveSet to release it.
        CurveSet* set = copyCurveSet(nullptr, chart, nullptr, 1);
        if (set) freeCurveSet(set, 1);
    });
    failEachAllocation([&](int) {
        AxisSet* set = copyAxisSet(nullptr, chart->axes, nullptr, 1);
        if (set) freeAxisSet(set, 1);
    });
    failEachAllocation([&](int) {
        const auto store = bytesOf(&chart->dataStore, sizeof(ChartDataStore));
        // The store is source and destination at once, so it is resized in place. The old blocks
        // must stay until all new ones exist, or a failure could not leave the image unchanged.
        // The last round succeeds and gives the 3 rows checked below.
        ChartDataStore* result = copyDataStoreResized(&chart->dataStore, 3, 2, &chart->dataStore, nullptr, 0, 0);
        if (!result) {
            EXPECT_TRUE(store == bytesOf(&chart->dataStore, sizeof(ChartDataStore)));
        }
    });
    EXPECT_EQ(chart->dataStore.rows, 3);
    destroyChart(chart);
}

TEST(CopyFailure, SwapChartsWithoutMemoryChangesNothing) {
    Chart* a = newPopulatedChart(5);
    Chart* b = newDefaultChart();
    const auto imageA = bytesOf(a, sizeof(Chart));
    const auto imageB = bytesOf(b, sizeof(Chart));
    // Failing the first allocation is enough here: the swap must return 0 before it has moved
    // anything in either chart.
    failAllocation(1);
    EXPECT_EQ(swapCharts(a, b), 0);
    failAllocation(0);
    EXPECT_TRUE(imageA == bytesOf(a, sizeof(Chart)));
    EXPECT_TRUE(imageB == bytesOf(b, sizeof(Chart)));
    destroyChart(a);
    destroyChart(b);
}

TEST(CopyFailure, InitChartReportsEachMissingTextOnce) {
    // The chart is allocated raw, because newDefaultChart would hand over a finished one and
    // initChart has to run while the failure is set.
    Chart* chart = static_cast<Chart*>(allocMem(sizeof(Chart)));
    ASSERT_NE(chart, nullptr);
    clearShownMessages();
    failAllocation(1); // the first empty text: the template curve's value-label prefix
    initChart(chart);
    failAllocation(0);
    ASSERT_EQ(shownMessages().size(), 1u);
    EXPECT_EQ(shownMessages()[0].id, ids::graph::outOfMemory);
    EXPECT_EQ(chart->templateCurve.valueLabels.prefix, nullptr);
    // The suffix and the state flags show that initChart carries on after the missing text, so the
    // chart is complete apart from one null pointer, which destroyChart must accept.
    EXPECT_NE(chart->templateCurve.valueLabels.suffix, nullptr);
    EXPECT_EQ(chart->stateFlags, 0x2180183u);
    destroyChart(chart);
}

} // namespace
