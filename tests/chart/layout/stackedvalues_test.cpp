// Stacked values and merged X columns: what the computation sees and that
// the store comes back bit for bit, on fixed rows, on random stores and
// under failing allocations.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "chart/layout/columncounts.h"
#include "chart/layout/curvecount.h"
#include "chart/layout/stackedvalues.h"
#include "passfixture.h"
#include "resources/stringids.h"
#include "tests/support/allocfail.h"
#include "tests/support/messagebox_double.h"

namespace {

// The tests compare cells with this marker by ==, so they rely on it being a number equal to
// itself. A NaN would fail each such comparison.
constexpr double kEmpty = kMissingValue;

// Holds what one prepare hands out and the matching restore needs. Both pointers start null, and
// the tests expect null again after a restore or a refusal. There is no destructor, so a test
// whose prepare succeeded has to call restore itself.
struct Stacking {
    ColumnTypeCounts counts;
    int16_t* saved = nullptr;
    double* factors = nullptr;
    // The store is counted first because prepareStackedValues reads the counts, takes their yTotal
    // and moves columns between y and y2 in them.
    int16_t prepare(Chart* chart) {
        countStoreColumns(chart, &counts);
        return prepareStackedValues(chart, &counts, counts.yTotal, &saved, &factors);
    }
    // The addresses are passed so that the call can set both pointers back to null. The counts are
    // not passed: after a restore they still describe the unified columns, unlike with
    // restoreTopXColumns, which takes them.
    void restore(Chart* chart) { restoreStackedValues(chart, &saved, &factors); }
};

// Row 0 of the cells holds the column types and the values start at row 1. Columns count from 1
// too.
double cell(const Chart* chart, int32_t r, int32_t c) { return chart->dataStore.cells[r][c]; }

TEST(StackedValues, BothSidesStackOnTheLargerOneForTheComputation) {
    // Three left columns stand against two right ones, so the two right ones are retyped to
    // columnY and the counts go from 3 and 2 to 5 and 0.
    ChartPtr chart = makeColumnChart({{columnY}, {columnYRight}, {columnY}, {columnYRight}, {columnY}}, 2);
    const StoreSnapshot before = snapshotStore(chart.get());
    Stacking s;
    ASSERT_EQ(s.prepare(chart.get()), 1);
    for (int32_t c = 1; c <= 5; ++c) EXPECT_EQ(cell(chart.get(), 0, c), columnY) << c;
    EXPECT_EQ(s.counts.y, 5);
    EXPECT_EQ(s.counts.y2, 0);
    // Row factors belong to the hundred-percent form, which this test does not switch on, so only
    // the saved types are allocated.
    EXPECT_EQ(s.factors, nullptr);
    s.restore(chart.get());
    EXPECT_EQ(snapshotStore(chart.get()), before);
    EXPECT_EQ(s.saved, nullptr);
}

// One row of values and what the computation should find in its place. Both vectors have the same
// length, and kEmpty in drawn means the cell has to stay empty.
struct PercentCase {
    const char* name;
    std::vector<double> row;
    std::vector<double> drawn;
};

// A value is drawn as value * 100 / row sum: 2, 3, 5 add up to 10 and give 20, 30, 50. A sum of 0
// or less has no usable shares, so each of the n values gets 100 / n, such as 50 for 4 and -4.
// Empty cells count neither in the sum nor in n.
TEST(StackedValues, HundredPercentRowsAreDrawnAsSharesAndStoredAsGiven) {
    const PercentCase cases[] = {
        {"2, 3, 5", {2, 3, 5}, {20, 30, 50}},
        {"sum 0", {4, -4}, {50, 50}},
        {"negative sum gives equal shares", {1, -3, 1}, {100.0 / 3, 100.0 / 3, 100.0 / 3}},
        {"an empty cell is left empty", {1, kEmpty, 3}, {25, kEmpty, 75}},
        {"a row without values", {kEmpty, kEmpty}, {kEmpty, kEmpty}},
        {"tenths", {0.1, 0.2, 0.7}, {10, 20, 70}},
    };
    for (const PercentCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ColumnSpec> columns(c.row.size(), ColumnSpec{columnY});
        ChartPtr chart = makeColumnChart(columns, 1);
        for (size_t i = 0; i < c.row.size(); ++i) chart->dataStore.cells[1][i + 1] = c.row[i];
        chart->stateFlags = chartstate::stacksOfHundred;
        chart->layoutFlags = layoutflag::stacked | layoutflag::bars; // bars: empty cells allowed
        const StoreSnapshot before = snapshotStore(chart.get());
        Stacking s;
        ASSERT_EQ(s.prepare(chart.get()), 1);
        for (size_t i = 0; i < c.row.size(); ++i) {
            // The marker is compared exactly, since a scaled marker would be a wrong value and no
            // longer a gap. Real shares get a tolerance because 0.1 + 0.2 + 0.7 need not add up to
            // exactly 1.
            if (c.drawn[i] == kEmpty)
                EXPECT_EQ(cell(chart.get(), 1, i + 1), kEmpty);
            else
                EXPECT_NEAR(cell(chart.get(), 1, i + 1), c.drawn[i], 1e-12) << i;
        }
        s.restore(chart.get());
        // For 4 and -4 the drawn cells are both 50, so the originals cannot be worked out from the
        // drawn values alone. This comparison shows that they come back all the same.
        EXPECT_EQ(snapshotStore(chart.get()), before);
        EXPECT_EQ(s.factors, nullptr);
    }
}

// A gap is refused for stacked lines, and also for bars once stackedBars is set. Stacked with bars
// alone accepts it, as the percent cases above show.
TEST(StackedValues, EmptyCellOfAStackedLineChartLeavesTheStoreUnchanged) {
    for (const uint32_t flags :
         {layoutflag::stacked, layoutflag::stacked | layoutflag::bars | layoutflag::stackedBars}) {
        SCOPED_TRACE(flags);
        // One right column against two left ones means that prepare would retype column 1. The
        // unchanged store below therefore also covers the type row, not just the values.
        ChartPtr chart = makeColumnChart({{columnYRight}, {columnY}, {columnY}}, 2);
        setRow(chart.get(), 1, {1, 2, 3});
        setRow(chart.get(), 2, {4, kEmpty, 6});
        chart->layoutFlags = flags;
        chart->stateFlags = chartstate::stacksOfHundred;
        const StoreSnapshot before = snapshotStore(chart.get());
        clearShownMessages();
        Stacking s;
        EXPECT_EQ(s.prepare(chart.get()), 0);
        EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::analysis::emptyChartCell});
        // A gap is a fault in the user's data: it is reported with one message and a result of 0,
        // while the error bit is kept for failures such as lack of memory.
        EXPECT_EQ(chart->stateFlags & chartstate::error, 0u);
        EXPECT_EQ(snapshotStore(chart.get()), before);
        EXPECT_EQ(s.saved, nullptr);
        EXPECT_EQ(s.factors, nullptr);
        // The counts are compared with a new count of the store, which gives 2 left and 1 right. A
        // refusal that left them unified at 3 and 0 would no longer match the columns.
        ColumnTypeCounts fresh;
        countStoreColumns(chart.get(), &fresh);
        EXPECT_EQ(s.counts.y, fresh.y);
        EXPECT_EQ(s.counts.y2, fresh.y2);
    }
}

// Stacks unified onto the right side are tested and scaled like those on
// the left.
TEST(StackedValues, RightSideStacksAreTestedAndScaled) {
    ChartPtr chart = makeColumnChart({{columnYRight}, {columnYRight}, {columnY}, {columnX}}, 2);
    // The X value in column 4 is not part of the stack: 2 + 3 + 5 = 10 gives 20, 30, 50. In row 2
    // the sum is 1 + 1 + 2 = 4, so the 2 becomes 50.
    setRow(chart.get(), 1, {2, 3, 5, 1});
    setRow(chart.get(), 2, {1, 1, 2, 2});
    chart->stateFlags = chartstate::stacksOfHundred;
    chart->layoutFlags = layoutflag::stacked;
    const StoreSnapshot before = snapshotStore(chart.get());
    Stacking s;
    ASSERT_EQ(s.prepare(chart.get()), 1);
    // Two right columns outnumber the single left one, so here column 3 changes sides and y2 rises
    // to 3.
    EXPECT_EQ(cell(chart.get(), 0, 3), columnYRight);
    EXPECT_EQ(s.counts.y2, 3);
    EXPECT_DOUBLE_EQ(cell(chart.get(), 1, 1), 20);
    EXPECT_DOUBLE_EQ(cell(chart.get(), 1, 2), 30);
    EXPECT_DOUBLE_EQ(cell(chart.get(), 1, 3), 50);
    EXPECT_DOUBLE_EQ(cell(chart.get(), 2, 3), 50);
    EXPECT_EQ(cell(chart.get(), 1, 4), 1); // X untouched
    s.restore(chart.get());
    EXPECT_EQ(snapshotStore(chart.get()), before);

    // The gap lies in a column that was on the right from the start, so a check that looked only
    // at left columns would miss it. The chart has no bars flag, hence the refusal.
    chart->dataStore.cells[2][2] = kEmpty;
    clearShownMessages();
    const StoreSnapshot withGap = snapshotStore(chart.get());
    EXPECT_EQ(s.prepare(chart.get()), 0);
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::analysis::emptyChartCell});
    EXPECT_EQ(snapshotStore(chart.get()), withGap);
}

// Unlike stacks, X columns do not go to the larger side: two top columns against one bottom column
// still end up at the bottom.
TEST(StackedValues, TopXColumnsMergeIntoTheBottomAndBack) {
    ChartPtr chart = makeColumnChart({{columnXTop}, {columnX}, {columnXTop}, {columnY}});
    const StoreSnapshot before = snapshotStore(chart.get());
    ColumnTypeCounts counts;
    countStoreColumns(chart.get(), &counts);
    const ColumnTypeCounts original = counts;
    int16_t* saved = nullptr;
    ASSERT_EQ(mergeTopXColumns(chart.get(), &counts, &saved), 1);
    for (int32_t c = 1; c <= 3; ++c) EXPECT_EQ(cell(chart.get(), 0, c), columnX);
    EXPECT_EQ(counts.x, 3);
    EXPECT_EQ(counts.x2, 0);
    EXPECT_EQ(counts.xTotal, 3);
    restoreTopXColumns(chart.get(), &counts, &saved);
    EXPECT_EQ(snapshotStore(chart.get()), before);
    // The whole struct is compared, so a count that merging changed and restoring forgot shows up
    // even if it is not among the three checked above.
    EXPECT_EQ(std::memcmp(&counts, &original, sizeof counts), 0);
    EXPECT_EQ(saved, nullptr);
}

// Random stores: any mix of roles, empty cells, signs and magnitudes,
// with and without the hundred-percent form. Prepare then restore, and
// merge then restore, give back the store bit for bit and the counts.
TEST(StackedValues, PrepareOrMergeThenRestoreLeavesAnyStoreIdentical) {
    // The fixed seed gives the same stores on each run with the same library, so a failing round
    // can be repeated by its number.
    std::mt19937 random(58);
    const int16_t roles[] = {columnY, columnYRight, columnX, columnXTop, columnZ, columnYDev, columnNone};
    for (int round = 0; round < 300; ++round) {
        const int32_t columns = 1 + static_cast<int32_t>(random() % 8);
        // Zero rows are among the cases: such a store has only its type row, and prepare and merge
        // must cope with that.
        const int32_t rows = static_cast<int32_t>(random() % 12);
        std::vector<ColumnSpec> specs;
        for (int32_t c = 0; c < columns; ++c) specs.push_back({roles[random() % std::size(roles)]});
        ChartPtr chart = makeColumnChart(specs, rows);
        std::uniform_real_distribution<double> value(-1e3, 1e3);
        for (int32_t r = 1; r <= rows; ++r) {
            for (int32_t c = 1; c <= columns; ++c) {
                const int pick = static_cast<int>(random() % 10);
                double v = value(random);
                if (pick == 0) v = kEmpty;
                if (pick == 1) v = 0;
                if (pick == 2) v *= 1e-5;
                // 2^600 is about 4e180, so these values reach about 4e183. Even eight of them add
                // up far below the double's limit of 1.8e308, while small values beside them
                // vanish in the sum.
                if (pick == 3) v = std::ldexp(v, 600);
                chart->dataStore.cells[r][c] = v;
            }
        }
        chart->stateFlags = (random() & 1) ? chartstate::stacksOfHundred : 0;
        chart->layoutFlags = layoutflag::stacked | ((random() & 1) ? layoutflag::bars : 0);
        const StoreSnapshot before = snapshotStore(chart.get());
        Stacking s;
        ColumnTypeCounts original;
        countStoreColumns(chart.get(), &original);
        clearShownMessages();
        // Without the bars flag an empty cell can make prepare refuse. Then there is nothing to
        // restore, and the comparison below checks that the refusal itself left the store as it
        // was.
        if (s.prepare(chart.get())) s.restore(chart.get());
        ASSERT_EQ(snapshotStore(chart.get()), before) << "round " << round;
        EXPECT_EQ(s.saved, nullptr);
        EXPECT_EQ(s.factors, nullptr);

        int16_t* saved = nullptr;
        ColumnTypeCounts counts = original;
        // Merging has to succeed for a store without X columns as well, since the random roles
        // often contain none.
        ASSERT_EQ(mergeTopXColumns(chart.get(), &counts, &saved), 1);
        restoreTopXColumns(chart.get(), &counts, &saved);
        ASSERT_EQ(snapshotStore(chart.get()), before) << "round " << round;
        ASSERT_EQ(std::memcmp(&counts, &original, sizeof counts), 0);
    }
}

TEST(StackedValues, LackOfMemorySetsTheErrorBitAndChangesNothing) {
    ChartPtr chart = makeColumnChart({{columnY}, {columnYRight}, {columnY}}, 3);
    setRow(chart.get(), 1, {1, 2, 3});
    setRow(chart.get(), 2, {4, -4, 0});
    chart->layoutFlags = layoutflag::stacked;
    const StoreSnapshot before = snapshotStore(chart.get());
    int failures = 0;
    // Each round lets the n-th allocation fail. The loop ends at the first n that is larger than
    // the number of allocations made, where the call has to succeed as usual.
    for (int n = 1; n < 10; ++n) {
        chart->stateFlags = chartstate::stacksOfHundred;
        Stacking s;
        // Counting comes before the failure is armed, so n refers to allocations of
        // prepareStackedValues alone.
        countStoreColumns(chart.get(), &s.counts);
        const ColumnTypeCounts original = s.counts;
        failAllocation(n);
        const int16_t result = prepareStackedValues(chart.get(), &s.counts, 2, &s.saved, &s.factors);
        const bool failed = allocationFailed();
        failAllocation(0);
        if (!failed) {
            ASSERT_EQ(result, 1);
            s.restore(chart.get());
            EXPECT_EQ(snapshotStore(chart.get()), before);
            break;
        }
        ++failures;
        EXPECT_EQ(result, 0);
        EXPECT_NE(chart->stateFlags & chartstate::error, 0u);
        EXPECT_EQ(snapshotStore(chart.get()), before);
        EXPECT_EQ(std::memcmp(&s.counts, &original, sizeof original), 0);
        EXPECT_EQ(s.saved, nullptr);
        EXPECT_EQ(s.factors, nullptr);
    }
    EXPECT_EQ(failures, 2); // the saved types, then the row factors

    ColumnTypeCounts counts;
    countStoreColumns(chart.get(), &counts);
    int16_t* saved = nullptr;
    // The flags are cleared so that the error bit checked below can only come from this call. The
    // chart has no X columns, yet merging still needs its one buffer and fails without it.
    chart->stateFlags = 0;
    failAllocation(1);
    EXPECT_EQ(mergeTopXColumns(chart.get(), &counts, &saved), 0);
    failAllocation(0);
    EXPECT_NE(chart->stateFlags & chartstate::error, 0u);
    EXPECT_EQ(saved, nullptr);
    EXPECT_EQ(snapshotStore(chart.get()), before);
}

} // namespace
