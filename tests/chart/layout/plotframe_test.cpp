// The plot frame: when it is drawn, the plain rectangle, the slanted bands
// across the gaps of a linked axis chain, shifted axes and broken chains.
#include <gtest/gtest.h>

#include <vector>

#include "chart/layout/elementregistry.h"
#include "chart/layout/plotframe.h"
#include "chart/model/chart.h"
#include "outputfixture.h"

namespace {

constexpr uint32_t kFrame = 0x02;
constexpr uint32_t kChains = 0x20000000;
constexpr uint32_t kSpanned = 0x40000000;

// GoogleTest builds a new fixture for each test, so flags, links and primitives set in one test
// can't reach the next. A test adjusts the axes, calls drawPlotFrame itself, and then reads the
// result through frame().
class PlotFrameTest : public ::testing::Test {
protected:
    ChartPtr chart = makeOutputChart();

    // Axis 4 and axis 1 spanning x 20000..120000 and y 30000..130000.
    void SetUp() override {
        chart->stateFlags = kFrame;
        chart->plotFrame = kTestLine;
        chart->plotFill = kTestFill;
        for (const int16_t n : {1, 4, 6, 7}) {
            // Axes are numbered from 1 but stored from 0, so axis 4 is axes[3]. The chain links
            // hold these numbers too, with -1 for no neighbour.
            ChartAxis& a = chart->axes[n - 1];
            a.placement = n;
            a.length = 10;
            a.chainPrevious = a.chainNext = -1;
            a.halfTickLength = 1000;
            a.chainGap = 0.4;
        }
        ChartAxis& y = chart->axes[3];
        // The first two entries are the x ends and the last two the y ends, the larger y first.
        // 100000 units for a length of 10 give 10000 units per cm, the scale behind the expected
        // points below.
        y.endPoints[0] = 20000;
        y.endPoints[1] = 120000;
        y.endPoints[2] = 130000;
        y.endPoints[3] = 30000;
    }
    // Chains 4 -> 6 -> 7; the break flag on the members given.
    ChartAxis* chain(bool breakAt6, bool breakAt7) {
        ChartAxis* axes = chart->axes;
        axes[3].chainNext = 6;
        axes[5].chainPrevious = 4;
        axes[5].chainNext = 7;
        axes[6].chainPrevious = 6;
        axes[5].flags = breakAt6 ? 0x100 : 0;
        axes[6].flags = breakAt7 ? 0x100 : 0;
        // The tests pass axis 7, the end of the chain, to drawPlotFrame, so it needs end points of
        // its own. They equal those of axis 4, which keeps the expected corners comparable with
        // the plain rectangle.
        axes[6].endPoints[0] = 20000;
        axes[6].endPoints[1] = 120000;
        axes[6].endPoints[2] = 130000;
        axes[6].endPoints[3] = 30000;
        // Or-ing keeps the frame bit from SetUp; a plain assignment would turn the frame off.
        chart->stateFlags |= kChains | kSpanned;
        return &axes[6];
    }
    // The frame's polygon points and its straight sides.
    struct Frame {
        std::vector<ChartPoint> polygon;
        int32_t lines = 0;
    };
    // Call this after drawing. It walks the primitives, which are numbered from 1, and keeps the
    // points of the last polygon while counting the lines.
    Frame frame() {
        Frame f;
        for (int32_t i = 1; i <= countPrimitives(chart.get()); ++i) {
            const ChartPrimitive* p = getPrimitive(chart.get(), i);
            // Integer division drops the last two digits, so 30104 gives 301.
            EXPECT_EQ(p->elementId / 100, 301) << "the group of depth walls";
            if (primitiveKind(p) == primkind::polygon) f.polygon = pointsOf(p);
            if (primitiveKind(p) == primkind::line) ++f.lines;
        }
        return f;
    }
};

TEST_F(PlotFrameTest, OnlyAFlatCartesianChartWithTheFrameBitHasAFrame) {
    const struct {
        const char* what;
        uint32_t state, kind;
        int16_t mode;
    } cases[] = {
        {"no frame bit", 0, 0, 0},
        {"drawn with depth", kFrame, 0x01, 0},
        {"polar", kFrame, 0, 0x02},
    };
    for (const auto& c : cases) {
        // All three fields are assigned anew for each case, so no setting carries over from the
        // one before. The chart itself is shared, which works because each case must leave it
        // empty.
        chart->stateFlags = c.state;
        chart->kindFlags = c.kind;
        chart->layoutMode = c.mode;
        drawPlotFrame(chart.get(), &chart->axes[3], 4);
        EXPECT_EQ(countPrimitives(chart.get()), 0) << c.what;
        EXPECT_EQ(chart->registryCount, 0) << c.what;
    }
}

TEST_F(PlotFrameTest, APlainRectangle) {
    drawPlotFrame(chart.get(), &chart->axes[3], 4);
    const Frame f = frame();
    // The corners run from low x, low y along the y = 30000 side and round; the first point isn't
    // repeated at the end.
    EXPECT_EQ(f.polygon,
              (std::vector<ChartPoint>{
                  {20000, 30000, 0, 0}, {120000, 30000, 0, 0}, {120000, 130000, 0, 0}, {20000, 130000, 0, 0}}));
    EXPECT_EQ(f.lines, 4);
    ASSERT_EQ(chart->registryCount, 1);
    EXPECT_EQ(chart->registry[1].id, 30104);
    EXPECT_EQ(chart->registry[1].flags, 0x1000 | 0x34) << "with the bit of its parent group";
}

TEST_F(PlotFrameTest, BandsAcrossTheGapsOfAChain) {
    ChartAxis* end = chain(true, true);
    drawPlotFrame(chart.get(), end, 7);
    const Frame f = frame();
    EXPECT_EQ(f.lines, 3) << "the left side is drawn by its bands";
    // The whole chain is spanned: 3 x 10 cm plus two gaps of 0.4 cm.
    ASSERT_EQ(f.polygon.size(), 12u);
    // 3 x 10 + 2 x 0.4 = 30.8 cm, or 308000 units, on top of the lower edge at 30000 gives 338000.
    EXPECT_EQ(f.polygon[2], (ChartPoint{120000, 338000, 0, 0}));
    // The left side runs downward: the band of the upper gap first, each
    // slanted by the break width.
    const std::vector<ChartPoint> left(f.polygon.begin() + 4, f.polygon.end());
    // Each band is 4000 high, the 0.4 cm gap at 10000 units per cm. Its two inner points lie 1000
    // to either side of x = 20000 and 1000 inside the gap's ends.
    EXPECT_EQ(left, (std::vector<ChartPoint>{{20000, 238000, 0, 0},
                                             {19000, 237000, 0, 0},
                                             {21000, 235000, 0, 0},
                                             {20000, 234000, 0, 0},
                                             {20000, 134000, 0, 0},
                                             {19000, 133000, 0, 0},
                                             {21000, 131000, 0, 0},
                                             {20000, 130000, 0, 0}}));
}

TEST_F(PlotFrameTest, BandsStandAtTheirOwnGapPastUnflaggedMembers) {
    ChartAxis* end = chain(false, true);
    drawPlotFrame(chart.get(), end, 7);
    const Frame f = frame();
    ASSERT_EQ(f.polygon.size(), 8u);
    // One band, in the gap before axis 7: 2 x 10 cm + 1 gap above the bottom.
    EXPECT_EQ(f.polygon[4], (ChartPoint{20000, 238000, 0, 0}));
    // 30000 + 2 x 100000 + 4000 = 234000. Skipping the unflagged gap in the sum would put the band
    // 4000 too low.
    EXPECT_EQ(f.polygon[7], (ChartPoint{20000, 234000, 0, 0}));
}

TEST_F(PlotFrameTest, AShiftedAxisKeepsItsStraightSide) {
    ChartAxis* end = chain(true, true);
    // Both break flags stay set, so the offset alone has to suppress the bands and bring back the
    // fourth line.
    end->offsetValue = 500;
    drawPlotFrame(chart.get(), end, 7);
    const Frame f = frame();
    EXPECT_EQ(f.polygon.size(), 4u);
    EXPECT_EQ(f.lines, 4);
}

TEST_F(PlotFrameTest, ACyclicChainEnds) {
    ChartAxis* end = chain(true, true);
    // With both ends joined, following the links in either direction never meets -1, so the walk
    // needs another way to stop.
    chart->axes[3].chainPrevious = 7; // 4 -> 6 -> 7 -> 4
    chart->axes[6].chainNext = 4;
    drawPlotFrame(chart.get(), end, 7);
    EXPECT_GE(countPrimitives(chart.get()), 1);
    std::vector<ChartPoint> points;
    addBreakBands(chart.get(), end, 0, 0, 0, true, points);
    // Four points per band allow at most 21 bands, 84 points, however long the loop could be
    // followed.
    EXPECT_LE(points.size(), 4u * 21);
}

} // namespace
