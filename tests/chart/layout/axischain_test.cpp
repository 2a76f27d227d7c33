// Axis lookup and linked axis chains, with links that come from damaged files.
#include <gtest/gtest.h>

#include <cstring>

#include "chart/layout/axischain.h"
#include "chart/model/chart.h"
#include "chart/model/chartcopy.h"
#include "chart/model/chartdefaults.h"
#include "layoutfixture.h"

namespace {

// A chart whose 21 axes have their defaults, not in use; their texts are
// released with it.
struct AxisPartsDeleter {
    // The axes live inside the chart, so their parts have to be freed while it still exists; once
    // ChartDeleter has run, the loop would read released memory.
    void operator()(Chart* chart) const {
        for (ChartAxis& axis : chart->axes) freeAxisParts(&axis, 0);
        ChartDeleter()(chart);
    }
};
using ChainChartPtr = std::unique_ptr<Chart, AxisPartsDeleter>;

// Ownership moves from the pointer makeChart returns to one with AxisPartsDeleter, hence the
// release(). initAxis takes the zero-based index, while the links and most lookups below use axis
// numbers that start at 1.
ChainChartPtr chainChart() {
    ChainChartPtr chart(makeChart(3, 2).release());
    for (int i = 0; i < kChartAxisCount; ++i) initAxis(&chart->axes[i], i);
    return chart;
}

// Links a (previous) to b (next) with the gap of b.
void link(Chart* c, int a, int b, double gap) {
    // Links hold axis numbers, so axis n sits at index n - 1. Both directions are written because
    // the chain is walked forwards and backwards; a link set on one side only would give different
    // answers depending on the start.
    c->axes[a - 1].chainNext = static_cast<int16_t>(b);
    c->axes[b - 1].chainPrevious = static_cast<int16_t>(a);
    c->axes[b - 1].chainGap = gap;
}

// A placement other than 0 marks an axis as in use; here it is simply the axis's own number.
void use(Chart* c, int n, double length) {
    c->axes[n - 1].placement = static_cast<int16_t>(n);
    c->axes[n - 1].length = length;
}

TEST(AxisChain, AnUnlinkedAxisStandsAlone) {
    ChainChartPtr chart = chainChart();
    use(chart.get(), 4, 8.0);
    ChartAxis* axes = chart->axes;
    // The pointer and the number name the same axis: &axes[3] is axis 4. Without links it counts
    // as a chain of one, whose offset is just its own length.
    EXPECT_EQ(countAxisChainMembers(axes, &axes[3]), 1);
    EXPECT_DOUBLE_EQ(getAxisChainOffset(axes, &axes[3]), 8.0);
    // findAxisChainEnd answers -1 when there is no next axis, whereas followToChainEnd hands back
    // the number it was given.
    EXPECT_EQ(findAxisChainEnd(axes, &axes[3]), -1);
    EXPECT_EQ(followToChainEnd(chart.get(), 4), 4);
    EXPECT_EQ(findAxisChainStart(axes, &axes[3]), &axes[3]);
    EXPECT_EQ(getPreviousAxis(axes, &axes[3]), nullptr);
    EXPECT_EQ(countChainSteps(axes, -1), 0);
}

TEST(AxisChain, ChainSevenSixFour) {
    ChainChartPtr chart = chainChart();
    Chart* c = chart.get();
    use(c, 7, 3.0);
    use(c, 6, 2.0);
    use(c, 4, 5.0);
    link(c, 7, 6, 0.5);
    link(c, 6, 4, 0.25);
    ChartAxis* axes = c->axes;
    ChartCurve curve{};
    curve.yAxis = 7;
    curve.xAxis = 1;
    // Starts at a value no lookup is expected to give, so the check proves that type was written.
    int16_t type = -1;
    EXPECT_EQ(getCurveYAxis(c, &curve, &type), &axes[6]);
    EXPECT_EQ(type, 1);
    // The count is the same from the first, middle and last member, so it has to cover links in
    // both directions.
    for (int n : {7, 6, 4}) EXPECT_EQ(countAxisChainMembers(axes, &axes[n - 1]), 3) << n;
    // Lengths of 4, 6 and 7 and the gaps of 4 and 6.
    EXPECT_DOUBLE_EQ(getChainEndOffset(axes, 7), 5.0 + 2.0 + 3.0 + 0.25 + 0.5);
    // Unlike the offset above, this sum leaves out the gaps: 5 + 2 + 3 = 10.
    EXPECT_DOUBLE_EQ(sumChainLengths(axes, 4), 10.0);
    EXPECT_EQ(findAxisChainEnd(axes, &axes[6]), 4);
    EXPECT_EQ(findAxisChainStart(axes, &axes[3]), &axes[6]);
    // Two steps lead back from axis 4: to 6, then to 7.
    EXPECT_EQ(countChainSteps(axes, 4), 2);
    // The answer 2 stands for axes 6 and 7, the members before the end, and both receive the
    // origin 1.5.
    EXPECT_EQ(setChainOrigins(c, &axes[3], 1.5, 1, 0), 2);
    EXPECT_DOUBLE_EQ(axes[5].originY, 1.5);
    EXPECT_DOUBLE_EQ(axes[6].originY, 1.5);
    // On the right axis the type is 8; a profile chart always reports 1.
    c->axes[3].chainNext = -1;
    // Axis 6 now leads to 5 instead of 4, so the curve still names axis 7 but its chain ends at
    // another base axis, and that end decides the type.
    c->axes[5].chainNext = 5;
    c->axes[4].chainPrevious = 6;
    EXPECT_EQ(getCurveYAxis(c, &curve, &type), &axes[6]);
    EXPECT_EQ(type, 8);
    c->kindFlags |= 0x0400;
    getCurveYAxis(c, &curve, &type);
    EXPECT_EQ(type, 1);
}

TEST(AxisChain, CurveAxesOutsideTheirNumbers) {
    ChainChartPtr chart = chainChart();
    ChartCurve curve{};
    int16_t type = -1;
    // Axis 3 exists but is refused as a y axis, while 30 lies beyond the 21 axes. A refused y axis
    // also sets type to 0.
    curve.yAxis = 3;
    curve.xAxis = 30;
    EXPECT_EQ(getCurveYAxis(chart.get(), &curve, &type), nullptr);
    EXPECT_EQ(type, 0);
    EXPECT_EQ(getCurveXAxis(chart.get(), &curve, &type), nullptr);
    curve.xAxis = 2;
    EXPECT_EQ(getCurveXAxis(chart.get(), &curve, &type), &chart->axes[1]);
    EXPECT_EQ(type, 9);
    // Number 21 is the last axis, at index 20, so this checks the upper bound.
    curve.zAxis = 21;
    EXPECT_EQ(getCurveZAxis(chart.get(), &curve, &type), &chart->axes[20]);
    EXPECT_EQ(type, 10);
}

TEST(AxisChain, LinksFromAFileThatLoopOrPointOutside) {
    struct Case {
        const char* name;
        int16_t previous, next; // links of axis 6
    };
    // Used unchecked, 40 would index past the 21 axes, and 0 or a negative number would index
    // before the array. A self link would keep a walk going forever.
    const Case cases[] = {{"itself", 6, 6}, {"next itself", -1, 6}, {"outside", 40, 0}, {"negative", -7, -9}};
    for (const Case& k : cases) {
        ChainChartPtr chart = chainChart();
        Chart* c = chart.get();
        use(c, 6, 2.0);
        c->axes[5].chainPrevious = k.previous;
        c->axes[5].chainNext = k.next;
        ChartAxis* axes = c->axes;
        EXPECT_EQ(followToChainEnd(c, 6), 6) << k.name;
        // Either 0 or 1 is accepted here; what matters is that a bad link adds no member.
        EXPECT_LE(countAxisChainMembers(axes, &axes[5]), 1) << k.name;
        EXPECT_DOUBLE_EQ(getAxisChainOffset(axes, &axes[5]), 2.0) << k.name;
        EXPECT_EQ(countChainSteps(axes, 6), 0) << k.name;
        EXPECT_EQ(findAxisChainStart(axes, &axes[5]), &axes[5]) << k.name;
        EXPECT_EQ(setChainOrigins(c, &axes[5], 1.0, 1, 1), 0) << k.name;
        // Dissolving must clear the broken links too, leaving -1, the value for no link, on both
        // sides.
        dissolveAxisChain(axes, 6, 1);
        EXPECT_EQ(axes[5].chainPrevious, -1) << k.name;
        EXPECT_EQ(axes[5].chainNext, -1) << k.name;
    }
    // A longer cycle: 6 -> 7 -> 8 -> 6.
    ChainChartPtr chart = chainChart();
    Chart* c = chart.get();
    link(c, 6, 7, 0);
    link(c, 7, 8, 0);
    link(c, 8, 6, 0);
    // No member of a ring is an end, so the walk gives up and returns its starting axis. The count
    // falls back to 1 and removal is refused with 0.
    EXPECT_EQ(followToChainEnd(c, 7), 7);
    EXPECT_EQ(countAxisChainMembers(c->axes, &c->axes[6]), 1);
    EXPECT_EQ(removeAxisFromChain(c->axes, 7, 1), 0);
}

TEST(AxisChain, ExtraAxes) {
    ChainChartPtr chart = chainChart();
    ChartAxis* axes = chart->axes;
    int16_t numbers[kExtraAxisCount];
    // The extra axes are numbers 6 to 19, which makes 14.
    EXPECT_EQ(listExtraAxisNumbers(numbers), 14);
    EXPECT_EQ(numbers[0], 6);
    EXPECT_EQ(numbers[13], 19);
    EXPECT_EQ(findFreeExtraAxis(axes), 6);
    // This bit alone makes axis 6 taken, although its placement is still 0, so the search moves on
    // to 7.
    axes[5].flags2 |= 0x01;
    EXPECT_EQ(findFreeExtraAxis(axes), 7);
    for (int n = 6; n <= 19; ++n) axes[n - 1].placement = static_cast<int16_t>(n);
    EXPECT_EQ(findFreeExtraAxis(axes), -1);
    EXPECT_EQ(countFreeExtraAxes(axes), 0);
    // Placement does not count as a mark: all 14 are placed by now, but only axis 6 carries the
    // bit.
    EXPECT_EQ(countMarkedExtraAxes(axes), 1);
}

TEST(AxisChain, TakingChainsApart) {
    ChainChartPtr chart = chainChart();
    Chart* c = chart.get();
    use(c, 7, 3.0);
    use(c, 6, 2.0);
    use(c, 4, 5.0);
    link(c, 7, 6, 0.5);
    link(c, 6, 4, 0.25);
    ChartAxis* axes = c->axes;
    // The end of a chain is not taken out: nothing changes, answer 0.
    EXPECT_EQ(removeAxisFromChain(axes, 4, 1), 0);
    EXPECT_EQ(axes[3].chainPrevious, 6);
    EXPECT_EQ(axes[5].chainNext, 4);
    EXPECT_DOUBLE_EQ(axes[3].length, 5.0);
    EXPECT_EQ(removeAxisFromChain(axes, -1, 1), 0);
    // The middle member: its neighbours are joined and it is reset.
    EXPECT_EQ(removeAxisFromChain(axes, 6, 1), 1);
    // With 6 gone, 7 and 4 point at each other, so the chain is 7 -> 4.
    EXPECT_EQ(axes[6].chainNext, 4);
    EXPECT_EQ(axes[3].chainPrevious, 7);
    EXPECT_EQ(axes[5].placement, 0);
    // Dissolving with all = 0 keeps the base axis's settings, clears links.
    EXPECT_EQ(dissolveAxisChain(axes, 4, 0), 2);
    EXPECT_EQ(axes[3].chainPrevious, -1);
    EXPECT_DOUBLE_EQ(axes[3].length, 5.0);
    // Axis 7 is not the base, so it is reset even with all = 0, while axis 4 keeps its length of
    // 5.
    EXPECT_EQ(axes[6].placement, 0);
    EXPECT_EQ(resetLinkedAxis(axes, 4, 1), 0);
}

TEST(AxisChain, SidesAndOrientation) {
    ChainChartPtr chart = chainChart();
    ChartAxis* axes = chart->axes;
    use(chart.get(), 4, 1);
    use(chart.get(), 5, 1);
    axes[4].flags |= 0x02;
    use(chart.get(), 1, 1);
    axes[0].flags |= 0x2000;
    // Three axes are in use, yet each of these calls answers 1, so the arguments must separate
    // them.
    EXPECT_EQ(countAxesOnSide(axes, 1, 0, 1), 1);
    EXPECT_EQ(countAxesOnSide(axes, 0, 0, 1), 1);
    EXPECT_EQ(countAxesOnSide(axes, 0, 0, 0), 1);
    EXPECT_EQ(getAxisOrientation(&axes[0], 1), 1);
    EXPECT_EQ(getAxisOrientation(&axes[3], 4), 4);
    // A link to a previous axis is enough to make the orientation 0, whatever number is passed.
    axes[6].chainPrevious = 4;
    EXPECT_EQ(getAxisOrientation(&axes[6], 21), 0);
    // With this flag set, axis 21 reports 20 instead of its own number.
    axes[20].flags |= 0x8000000;
    EXPECT_EQ(getAxisOrientation(&axes[20], 21), 20);
    EXPECT_EQ(isNearlyEqual(1.0, 1.05, 0.1), 1);
    EXPECT_EQ(isNearlyEqual(1.0, 1.2, 0.1), 0);
}

TEST(AxisChain, SubtractiveRandomStaysInItsRange) {
    // A negative seed starts the sequence, and the call replaces it with 1, so later calls carry
    // on instead of starting again.
    int32_t seed = -5;
    const double first = nextSubtractiveRandom(&seed);
    EXPECT_EQ(seed, 1);
    // The limits start at the wrong ends so that the first value in the range narrows both.
    double low = 1, high = 0;
    for (int i = 0; i < 1000; ++i) {
        const double v = nextSubtractiveRandom(&seed);
        low = std::min(low, v);
        high = std::max(high, v);
    }
    EXPECT_GE(low, 0.0);
    EXPECT_LT(high, 1.0);
    // A spread above 0.9 rules out a generator that stays within the range only because it is
    // stuck.
    EXPECT_GT(high - low, 0.9);
    seed = -5;
    // The same negative seed must repeat the first value exactly, hence no tolerance.
    EXPECT_EQ(nextSubtractiveRandom(&seed), first);
}

} // namespace
