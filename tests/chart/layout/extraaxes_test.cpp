// Extra axes and shared ranges: a chain splitting one range by its members'
// lengths and gaps, the extra axes of a main axis's kind taking its range,
// what rescale 0 and ownLimits keep, marked axes on the far side, cyclic
// links from files, and extra axes drawn while X and Y are exchanged.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "chart/layout/extraaxes.h"
#include "chart/layout/layoutwork.h"
#include "chart/layout/valuelist.h"
#include "chart/model/chart.h"
#include "outputfixture.h"
#include "textfixture.h"

namespace {

struct TitleCall {
    std::string name;
    const ChartAxis* axis;
};
std::vector<TitleCall> titles;
void recordTitle(Chart*, const char* name, ChartAxis* axis) { titles.push_back({name ? name : "", axis}); }

class ExtraAxesTest : public ChartTextTest {
protected:
    ChartPtr chart = makeOutputChart();
    void SetUp() override {
        ChartTextTest::SetUp();
        titles.clear();
        for (ChartAxis& a : chart->axes) a.chainPrevious = a.chainNext = -1;
    }
    void TearDown() override {
        for (ChartAxis& a : chart->axes)
            for (AxisTickSet& set : a.tickSets) clearValueList(&set.values);
        ChartTextTest::TearDown();
    }
    ChartAxis& axis(int16_t n) { return chart->axes[n - 1]; }
    ChartAxis& use(int16_t n, int16_t kind, double length, double low, double high) {
        ChartAxis& a = axis(n);
        a.placement = kind;
        a.length = length;
        a.minimum = low;
        a.maximum = high;
        return a;
    }
    // previous -> next with the gap (cm) before `next`.
    void link(int16_t previous, int16_t next, double gap) {
        axis(previous).chainNext = next;
        axis(next).chainPrevious = previous;
        axis(next).chainGap = gap;
    }
};

// The end member (4, 6 cm) and the member before it (6, 4 cm, 1 cm gap
// between them) share low..high: 11 cm for the whole range.
TEST_F(ExtraAxesTest, AChainSplitsOneRangeByLengthAndGap) {
    struct Case {
        int16_t transform;
        double low, high;
        double endMax, otherMax;
    };
    const Case cases[] = {
        {0, 0, 110, 60, 110},
        {0, 110, 0, 50, 0},      // reversed
        {3, 1, 1e11, 1e6, 1e11}, // log10: decades by length
    };
    for (const Case& c : cases) {
        use(6, 4, 4, -5, -5);
        ChartAxis& end = use(4, 4, 6, 0, 1);
        link(6, 4, 1);
        end.scaleTransform = c.transform;
        axis(6).marks[0].kind = 0; // off: follows the new minimum
        axis(6).marks[1].kind = 1;
        axis(6).marks[1].position = 42;
        spreadRangeOverChain(chart.get(), &end, 1, 1, -3, 7, c.low, c.high);
        EXPECT_DOUBLE_EQ(end.minimum, c.low);
        EXPECT_NEAR(end.maximum, c.endMax, 1e-9 * std::fabs(c.endMax) + 1e-9);
        EXPECT_NEAR(axis(6).minimum, c.endMax, 1e-9 * std::fabs(c.endMax) + 1e-9);
        EXPECT_NEAR(axis(6).maximum, c.otherMax, 1e-9 * std::fabs(c.otherMax) + 1e-9);
        EXPECT_EQ(axis(6).marks[0].position, axis(6).minimum);
        EXPECT_EQ(axis(6).marks[1].position, 42) << "a marker in use stays";
        for (int16_t n : {4, 6}) {
            EXPECT_EQ(axis(n).values[0], -3);
            EXPECT_EQ(axis(n).values[1], 7);
            EXPECT_NE(axis(n).flags2 & extraaxis::rangeShared, 0u);
            axis(n).flags2 = 0;
        }
    }
}

// rescale 0 moves only the data ranges; an end that keeps its own limits
// (marked, ownLimits) takes the data range too; an unlinked axis and a
// chain with a cycle stay as they are.
TEST_F(ExtraAxesTest, WhatKeepsItsLimits) {
    struct Case {
        int16_t rescale;
        uint32_t endFlags2;
        bool spread;
    };
    const Case cases[] = {
        {0, 0, false}, {1, extraaxis::marked | extraaxis::ownLimits, false}, {1, extraaxis::ownLimits, true}};
    for (const Case& c : cases) {
        use(6, 4, 4, 100, 200);
        ChartAxis& end = use(4, 4, 6, 300, 400);
        link(6, 4, 1);
        end.flags2 = c.endFlags2;
        spreadRangeOverChain(chart.get(), &end, c.rescale, 0, 1, 2, 0, 110);
        EXPECT_EQ(end.minimum, c.spread ? 0 : 300);
        EXPECT_EQ(axis(6).maximum, c.spread ? 110 : 200);
        EXPECT_EQ(axis(6).values[1], 2) << "the data range always moves";
        EXPECT_EQ(axis(6).flags2 & extraaxis::rangeShared, 0u) << "markShared 0";
    }
    ChartAxis& alone = use(5, 5, 6, 300, 400);
    spreadRangeOverChain(chart.get(), &alone, 1, 1, 1, 2, 0, 110);
    EXPECT_EQ(alone.minimum, 300);
    EXPECT_EQ(alone.values[1], 0);

    // 4 -> 6 -> 7 -> 4: the walks end and nothing is spread.
    use(7, 4, 2, 7, 8);
    link(6, 4, 1);
    link(4, 7, 1);
    link(7, 6, 1);
    spreadRangeOverChain(chart.get(), &axis(4), 1, 1, 1, 2, 0, 110);
    EXPECT_EQ(axis(7).minimum, 7);
    EXPECT_EQ(shareAxisRange(chart.get(), &axis(4), "name", 1, recordTitle), 1);
    EXPECT_EQ(lengthAfterInChain(chart->axes, &axis(6)), 0);
}

// The unlinked extra axes of the main axis's kind take its minimum, the
// chain's highest value and its data range, a reversed one with its limits
// exchanged, with titles from the column; the linked extra axes spread the
// range the main axis had on entry over their own chains; the rangeShared
// marks are gone afterwards.
TEST_F(ExtraAxesTest, ExtraAxesOfTheKindTakeTheRange) {
    ChartAxis& main = use(4, 4, 6, 0, 110);
    main.values[0] = -1;
    main.values[1] = 99;
    use(8, 4, 5, 0, 1); // chained before 4
    link(8, 4, 1);
    use(9, 4, 3, 50, 60);               // unlinked, same kind
    use(10, 4, 3, 50, 60).flags = 0x40; // reversed
    use(11, 4, 3, 50, 60).flags2 = extraaxis::ownLimits;
    use(12, 1, 3, 50, 60); // another kind
    use(13, 4, 2, 0, 1);   // linked extra chain 14 -> 13
    use(14, 4, 2, 0, 1);
    link(14, 13, 0);
    chart->stateFlags = 0;
    EXPECT_EQ(shareAxisRange(chart.get(), &main, "Volts", 1, recordTitle), 1);

    // 4 (end, 6 cm) gets 0..60, 8 (5 cm + 1 cm gap) 60..120: U = 12 cm / 110.
    EXPECT_NEAR(main.maximum, 110.0 * 6 / 12, 1e-9);
    EXPECT_NEAR(axis(8).maximum, 110.0 * 12 / 12 + 0, 1e-9);
    EXPECT_EQ(axis(9).minimum, 0);
    EXPECT_NEAR(axis(9).maximum, axis(8).maximum, 1e-9) << "the highest value of the chain";
    EXPECT_NEAR(axis(10).minimum, axis(8).maximum, 1e-9) << "reversed: exchanged";
    EXPECT_EQ(axis(10).maximum, 0);
    EXPECT_EQ(axis(11).minimum, 50) << "ownLimits";
    EXPECT_EQ(axis(11).values[1], 99);
    EXPECT_EQ(axis(12).minimum, 50) << "another kind";
    EXPECT_EQ(axis(12).values[1], 0);
    // The linked pair 14 -> 13 (2 cm each, no gap) shares 0..110 as on entry.
    EXPECT_NEAR(axis(13).maximum, 55, 1e-9);
    EXPECT_NEAR(axis(14).minimum, 55, 1e-9);
    EXPECT_NEAR(axis(14).maximum, 110, 1e-9);
    for (int16_t n = 6; n <= 19; ++n) EXPECT_EQ(axis(n).flags2 & extraaxis::rangeShared, 0u) << n;
    std::vector<const ChartAxis*> titled;
    for (const TitleCall& t : titles) {
        EXPECT_EQ(t.name, "Volts");
        titled.push_back(t.axis);
    }
    EXPECT_EQ(titled, (std::vector<const ChartAxis*>{&axis(9), &axis(10), &axis(11), &axis(13)}));

    // Without rescale only data ranges move, and no title is renewed.
    titles.clear();
    main.values[1] = 500;
    axis(9).minimum = 77;
    shareAxisRange(chart.get(), &main, "Amps", 0, recordTitle);
    EXPECT_EQ(axis(9).minimum, 77);
    EXPECT_EQ(axis(9).values[1], 500);
    EXPECT_TRUE(titles.empty());
    // The chart's title bits renew titles without rescaling.
    chart->stateFlags = 0x200;
    shareAxisRange(chart.get(), &main, "Amps", 0, recordTitle);
    EXPECT_EQ(axis(9).minimum, 77);
    EXPECT_EQ(titles.size(), 1u) << "the linked chain's title";
}

TEST_F(ExtraAxesTest, MarkedAxesMoveToTheFarSide) {
    use(6, 4, 5, 0, 1).flags = extraaxis::farSide;
    axis(6).flags2 = extraaxis::marked;
    use(7, 1, 5, 0, 1).flags = extraaxis::farSide | extraaxis::alongX;
    axis(7).flags2 = extraaxis::marked;
    use(8, 4, 5, 0, 1).flags2 = extraaxis::marked; // near side
    axis(6).originX = axis(7).originY = axis(8).originX = -1;
    placeMarkedAxesAtFarSide(chart.get(), 9, 0);
    EXPECT_EQ(axis(6).originX, 9);
    EXPECT_EQ(axis(7).originY, -1);
    EXPECT_EQ(axis(8).originX, -1);
    placeMarkedAxesAtFarSide(chart.get(), 4, 1);
    EXPECT_EQ(axis(7).originY, 4);
    EXPECT_EQ(axis(6).originX, 9);
}

// Drawn while X and Y are exchanged, an extra axis is laid out in the other
// direction and then gets back its own kind, origin, far corner and limits.
TEST_F(ExtraAxesTest, AnExtraAxisDrawnExchangedIsGivenBack) {
    chart->stateFlags = 0x48000000 | 0x20000000 | chartstate::turned;
    for (int16_t n : {1, 4}) {
        ChartAxis& a = use(n, n, 10, 0, 10);
        a.originX = 2;
        a.originY = 3;
    }
    for (int16_t n : {6, 7}) {
        ChartAxis& a = use(n, n == 6 ? 4 : 1, 8, 0, 10);
        a.flags = n == 7 ? extraaxis::alongX : 0u;
        a.originX = 1.5;
        a.originY = 2.5;
        a.majorStep = 2;
        a.valueMode = 1;
        a.labels = labelFormat(0);
        a.labels.style = textStyle(0, 10000);
        a.labels.style.flags = 0x02;
        a.axisLine = a.tickLine = kTestLine;
        a.tickLength = 1000;
        double* corner = getLayoutWork(chart.get())->farCorner[n - 1];
        corner[0] = 11;
        corner[1] = 12;
    }
    EXPECT_EQ(drawExtraYAxes(chart.get(), 4), 1);
    EXPECT_EQ(drawExtraXAxes(chart.get(), 1), 1);
    // Axis 6 (upright at x 1.5 cm) was laid out along x from 2.5 cm over
    // its 8 cm.
    int32_t right = INT32_MIN;
    for (int32_t i = 1; i <= countPrimitives(chart.get()); ++i) {
        const ChartPrimitive* p = getPrimitive(chart.get(), i);
        if (primitiveKind(p) == primkind::line)
            for (const ChartPoint& q : pointsOf(p)) right = std::max(right, q.x);
    }
    EXPECT_EQ(right, 105000);
    for (int16_t n : {6, 7}) {
        EXPECT_EQ(axis(n).placement, n == 6 ? 4 : 1);
        EXPECT_EQ(axis(n).originX, 1.5);
        EXPECT_EQ(axis(n).originY, 2.5);
        EXPECT_EQ(axis(n).minimum, 0);
        EXPECT_EQ(axis(n).maximum, 10);
        EXPECT_EQ(getLayoutWork(chart.get())->farCorner[n - 1][0], 11);
        EXPECT_EQ(getLayoutWork(chart.get())->farCorner[n - 1][1], 12);
        EXPECT_EQ(axis(n).flags2 & extraaxis::rangeShared, 0u);
    }
    // With row categories an extra X axis is laid out as a category axis.
    chart->stateFlags = 0x48000000 | 0x20000000;
    chart->layoutFlags = 0x200000;
    axis(7).flags = extraaxis::alongX;
    EXPECT_EQ(drawExtraXAxes(chart.get(), 1), 1);
    EXPECT_NE(axis(7).flags & 0x01, 0u) << "laid out as a category axis";
    chart->layoutFlags = 0;
    // Without the chart's chain state nothing is drawn.
    chart->stateFlags = chartstate::turned;
    EXPECT_EQ(drawExtraYAxes(chart.get(), 4), 0);
    EXPECT_EQ(drawExtraYAxis(chart.get(), &axis(6), -1, &axis(4)), 0);
}

} // namespace
