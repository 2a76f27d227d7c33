// The layout of value axes: what drawAxis emits for ticks, grid lines,
// labels, markers, titles and the mirrored copy, its registry entries, the
// axis record given back on every path, and bad input that must neither
// hang nor crash.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "chart/layout/axislayout.h"
#include "chart/layout/chartnames.h"
#include "chart/layout/elementregistry.h"
#include "chart/layout/layoutwork.h"
#include "chart/layout/textextent.h"
#include "chart/layout/valuelist.h"
#include "chart/model/chart.h"
#include "framework/base/memory.h"
#include "framework/base/missingvalue.h"
#include "outputfixture.h"
#include "textfixture.h"

namespace {

// The orientation draw() passes unless a test names another; together with depth pass 0 it gives
// the flat layout.
constexpr int16_t kFlat = -1000;

// Holds one output chart per test and helpers that set up an axis, lay it out and pick the emitted
// records by element id. The chart can be replaced within a test by renew(), which invalidates
// every axis, record and work pointer taken from the old one.
class AxisLayoutTest : public ChartTextTest {
protected:
    ChartPtr chart = makeOutputChart();
    // An array, not a literal, because the label format's suffix is a pointer to non-const char.
    char longSuffix[32] = "abcdefghijklmnopqrstuv";
    // Texts handed to axis records by ownedText. The records only borrow them; TearDown frees
    // them, so they outlive every renew() in a test.
    std::vector<char*> owned;

    void TearDown() override {
        // Comes before the base class's TearDown, while the chart still exists: the lists hang on
        // its axes.
        releaseGridPositions();
        for (char* text : owned) freeMem(text);
        ChartTextTest::TearDown();
    }
    void releaseGridPositions() {
        // drawAxis fills these lists with the grid positions it used, and the tests have to clear
        // them for all axes, since a test may set up any of them.
        for (ChartAxis& a : chart->axes)
            for (AxisTickSet& set : a.tickSets) clearValueList(&set.values);
    }
    // A fresh chart for the next case.
    void renew() {
        // Must come first: after the assignment the old axes, and with them the only pointers to
        // their lists, are gone.
        releaseGridPositions();
        chart = makeOutputChart();
    }
    char* ownedText(const std::string& text) {
        auto* copy = static_cast<char*>(allocMem(static_cast<int32_t>(text.size() + 1)));
        std::copy(text.begin(), text.end() + 1, copy);
        owned.push_back(copy);
        return copy;
    }
    // Numbers 4 to 19 run upward on the page; 1 to 3 run across, and 20 and 21 are the depth axes,
    // which setUpAxis treats like the horizontal ones when it places the far corner.
    static bool vertical(int16_t n) { return n >= 4 && n <= 19; }
    // Axis n from low to high with major step `step` over 10 cm from (2, 3)
    // cm; the plot reaches 10 cm across (the far corner). Major labels on
    // (one decimal), minor labels off, no grid, visible lines.
    ChartAxis* setUpAxis(int16_t n, double low, double high, double step) {
        // Axis numbers count from 1 and the array from 0; the far corners below are indexed the
        // same way.
        ChartAxis* a = &chart->axes[n - 1];
        a->placement = n;
        a->minimum = low;
        a->maximum = high;
        a->majorStep = step;
        a->length = 10;
        a->originX = 2;
        a->originY = 3;
        a->offset = 0;
        // -1 stands for no neighbour; the break mark test sets chainPrevious to get one.
        a->chainNext = a->chainPrevious = -1;
        a->valueMode = 1;
        a->labels = labelFormat(1);
        a->labels.style = textStyle(0, 10000);
        // Bit 0x02 switches a label group on. labels2 is copied after this and then has its flags
        // cleared, so minor labels start switched off.
        a->labels.style.flags = 0x02;
        a->labels2 = a->labels;
        a->labels2.style.flags = 0;
        // Lengths like this one are in drawing units, 10000 to the centimetre, while origin and
        // axis length are in centimetres: 2000 is 0.2 cm.
        a->labelDistance = a->labelDistance2 = 2000;
        a->axisLine = a->tickLine = a->minorTickLine = kTestLine;
        a->tickLength = 2000;
        a->minorTickLength = 1000;
        a->tickSets[0].line = a->tickSets[1].line = kTestLine;
        a->titleStyle = textStyle(0, 12000);
        a->tickSize = 2000;
        // The far corner is where grid lines end and where the mirrored copy stands. It lies 10 cm
        // from the origin across the axis: x 2 + 10 = 12 for a vertical axis, y 3 + 10 = 13 for
        // the others. Which side of the origin it is on also decides to which side marks and
        // labels point.
        double* corner = getLayoutWork(chart.get())->farCorner[n - 1];
        corner[0] = vertical(n) ? 12 : 2;
        corner[1] = vertical(n) ? 3 : 13;
        corner[2] = 0;
        return a;
    }
    int16_t draw(ChartAxis* a, int16_t orientation = kFlat, int16_t depthPass = 0) {
        return drawAxis(orientation, a, a->placement, chart.get(), depthPass);
    }
    // Records in output order; kind 0 takes every kind. The ids are a base plus the axis number n:
    // n itself is the axis line, 10000 + n the major grid, 30500 + n the minor grid, 30600 + n
    // major marks and labels, 30700 + n minor ones, 30000 + n the title, 30100 + n the depth wall
    // and 30200 + n the markers.
    std::vector<const ChartPrimitive*> withId(int32_t id, uint32_t kind = 0) {
        std::vector<const ChartPrimitive*> out;
        for (int32_t i = 1; i <= countPrimitives(chart.get()); ++i) {
            const ChartPrimitive* p = getPrimitive(chart.get(), i);
            if (p->elementId == id && (kind == 0 || primitiveKind(p) == kind)) out.push_back(p);
        }
        return out;
    }
    std::vector<std::string> textsWithId(int32_t id) {
        std::vector<std::string> out;
        for (const ChartPrimitive* p : withId(id, primkind::text)) out.emplace_back(primitiveText(p));
        return out;
    }
    // Registry entries count from 1 up to and including registryCount. The order is kept, because
    // a test compares it.
    std::vector<int32_t> registeredIds() {
        std::vector<int32_t> out;
        for (int16_t i = 1; i <= chart->registryCount; ++i) out.push_back(chart->registry[i].id);
        return out;
    }
    // Returns the flags of the first entry with this id, or -1 when the id is not registered.
    int32_t registryFlags(int32_t id) {
        for (int16_t i = 1; i <= chart->registryCount; ++i)
            if (chart->registry[i].id == id) return chart->registry[i].flags;
        return -1;
    }
};

using Texts = std::vector<std::string>;

TEST_F(AxisLayoutTest, TicksGridAndLabelsOfAVerticalAxis) {
    ChartAxis* a = setUpAxis(axisLeftY, 0, 10, 2);
    a->tickSets[0].flags = 0x01;
    ASSERT_EQ(draw(a), 1);
    // Grid lines from the axis to the far corner at every major tick.
    const auto grid = withId(10004, primkind::line);
    ASSERT_EQ(grid.size(), 6u);
    for (size_t k = 0; k < grid.size(); ++k) {
        // Tick k has the value 2k; 10 units of value cover 10 cm, so it stands 2k cm above the
        // origin at 3 cm. The tick of 4, for k = 2, is at 30000 + 40000 = 70000.
        const int32_t y = 30000 + static_cast<int32_t>(k) * 20000;
        EXPECT_EQ(pointsOf(grid[k]), (std::vector<ChartPoint>{{120000, y, 0, 0}, {20000, y, 0, 0}})) << k;
    }
    // Tick marks point outward (to the left) from the axis line.
    const auto marks = withId(30604, primkind::line);
    ASSERT_EQ(marks.size(), 6u);
    // The second mark belongs to the tick of 2 at y 50000. It starts one tick length left of the
    // axis, at 20000 - 2000, and ends on the axis.
    EXPECT_EQ(pointsOf(marks[1]), (std::vector<ChartPoint>{{18000, 50000, 0, 0}, {20000, 50000, 0, 0}}));
    EXPECT_EQ(textsWithId(30604), (Texts{"0.0", "2.0", "4.0", "6.0", "8.0", "10.0"}));
    // The widest label ends the label distance beyond the tick marks; the
    // labels (alignment 1) start at one x.
    const auto labels = withId(30604, primkind::text);
    EXPECT_EQ(primitivePoints(labels[5])[1].x, 20000 - 2000 - 2000 + 7);
    for (const ChartPrimitive* label : labels)
        EXPECT_EQ(primitivePoints(label)[0].x, primitivePoints(labels[5])[0].x) << primitiveText(label);
    // The grid positions are kept in cm from the origin.
    ASSERT_EQ(a->tickSets[0].values.count, 6);
    EXPECT_DOUBLE_EQ(a->tickSets[0].values.values[5], 10.0);
    // The axis line runs from the far end to the origin.
    const auto line = withId(4, primkind::line);
    ASSERT_EQ(line.size(), 1u);
    EXPECT_EQ(pointsOf(line[0]), (std::vector<ChartPoint>{{20000, 30000, 0, 0}, {20000, 130000, 0, 0}}));
    EXPECT_EQ(chart->lineSegmentValue, 0);
}

TEST_F(AxisLayoutTest, ReversedAndFarSideAxes) {
    // 10 at the origin: the tick of 10 stands at the bottom.
    ChartAxis* a = setUpAxis(axisLeftY, 10, 0, 5);
    ASSERT_EQ(draw(a), 1);
    const auto labels = withId(30604, primkind::text);
    // From 10 down to 0 in steps of 5 there are the ticks 10, 5 and 0, emitted from the origin
    // upward.
    ASSERT_EQ(labels.size(), 3u);
    EXPECT_STREQ(primitiveText(labels[0]), "10.0");
    EXPECT_LT(primitivePoints(labels[0])[0].y, primitivePoints(labels[2])[0].y);

    // An axis right of its far corner lies on the far side: its marks and
    // labels point to the right, and its flags keep only the side.
    renew();
    a = setUpAxis(axisRightY, 0, 10, 5);
    a->originX = 12;
    // With the axis at x 12 and its far corner at x 2, the chart lies to the left, so outward is
    // to the right.
    getLayoutWork(chart.get())->farCorner[axisRightY - 1][0] = 2;
    a->flags = 0;
    ASSERT_EQ(draw(a), 1);
    // The layout works out bit 0x02 itself from the far corner; the flags came in as 0.
    EXPECT_EQ(a->flags, 0x02u);
    const auto marks = withId(30605, primkind::line);
    ASSERT_FALSE(marks.empty());
    // Axis at 120000 plus a tick length of 2000. The labels then begin no nearer than another
    // label distance of 2000 out, hence the 124000 below.
    EXPECT_EQ(pointsOf(marks[0])[0].x, 122000);
    EXPECT_GE(primitivePoints(withId(30605, primkind::text)[0])[0].x, 124000);
}

TEST_F(AxisLayoutTest, CrossingTicksAreCentredInAFlatPass) {
    ChartAxis* a = setUpAxis(axisLeftY, 0, 10, 5);
    // A negative length asks for a mark across the axis. In the flat pass its 2000 units are split
    // around x 20000, giving 21000 to 19000.
    a->tickLength = -2000;
    ASSERT_EQ(draw(a), 1);
    const auto flat = withId(30604, primkind::line);
    ASSERT_FALSE(flat.empty());
    EXPECT_EQ(pointsOf(flat[0]), (std::vector<ChartPoint>{{21000, 30000, 0, 0}, {19000, 30000, 0, 0}}));
    // In a depth pass the negative length draws the mark on the other side.
    renew();
    a = setUpAxis(axisLeftY, 0, 10, 5);
    a->tickLength = -2000;
    ASSERT_EQ(draw(a, 0, 1), 1);
    const auto depth = withId(30604, primkind::line);
    ASSERT_FALSE(depth.empty());
    // The mark keeps its full length of 2000 but runs inward from the axis, where a positive
    // length would go to 18000.
    EXPECT_EQ(pointsOf(depth[0]), (std::vector<ChartPoint>{{22000, 30000, 0, 0}, {20000, 30000, 0, 0}}));
}

TEST_F(AxisLayoutTest, EqualLimitsEmitNothing) {
    // The second case differs by only 1e-301 and must count as equal. The NaN cases matter because
    // every ordered comparison with NaN is false, so a test that only asks whether the difference
    // is small would let them through.
    const struct {
        const char* what;
        double low, high;
    } cases[] = {
        {"equal", 4, 4},
        {"closer than 5e-300", 1e-301, 2e-301},
        {"not a number", std::nan(""), 10},
        {"both not a number", std::nan(""), std::nan("")},
    };
    for (const auto& c : cases) {
        renew();
        ChartAxis* a = setUpAxis(axisBottomX, c.low, c.high, 1);
        // Grid and title are asked for, so an empty output shows that the layout stopped before
        // either of them and before any registry entry.
        a->tickSets[0].flags = 0x01;
        a->titleText = ownedText("Time");
        EXPECT_EQ(draw(a), 0) << c.what;
        EXPECT_EQ(countPrimitives(chart.get()), 0) << c.what;
        EXPECT_EQ(chart->registryCount, 0) << c.what;
    }
}

TEST_F(AxisLayoutTest, OriginAndEndTicksLeftOut) {
    // 0x800: the tick at the origin keeps its grid line, loses its mark and
    // major label; a minor label there would not be excluded.
    ChartAxis* a = setUpAxis(axisBottomX, 0, 10, 2);
    a->tickSets[0].flags = 0x01;
    // A count, not a distance: one minor tick between two major ones. With a major step of 2 the
    // minor ticks fall on 1, 3, 5, 7 and 9.
    a->minorStep = 1;
    a->labels2.style.flags = 0x02;
    a->flags = 0x800;
    ASSERT_EQ(draw(a), 1);
    EXPECT_EQ(withId(10001, primkind::line).size(), 6u);
    // Six ticks from 0 to 10, less the mark at 0; the grid above still has all six lines.
    EXPECT_EQ(withId(30601, primkind::line).size(), 5u);
    EXPECT_EQ(textsWithId(30601), (Texts{"2.0", "4.0", "6.0", "8.0", "10.0"}));
    EXPECT_EQ(textsWithId(30701), (Texts{"1.0", "3.0", "5.0", "7.0", "9.0"}));
    // 0x1000 the same at the far end.
    renew();
    a = setUpAxis(axisBottomX, 0, 10, 2);
    a->flags = 0x1000;
    ASSERT_EQ(draw(a), 1);
    EXPECT_EQ(textsWithId(30601), (Texts{"0.0", "2.0", "4.0", "6.0", "8.0"}));
}

TEST_F(AxisLayoutTest, OverlappingLabelsAreDroppedButCounted) {
    // Labels about 25000 units wide at ticks 10000 apart, every second one
    // asked for: the first stands, the label at 2 overlaps and is dropped,
    // and the counter still counts it, so that 4 (not 3) comes next.
    const auto setUp = [&](uint32_t flags) {
        renew();
        ChartAxis* a = setUpAxis(axisBottomX, 0, 10, 1);
        // Ten times the usual text height, which together with the suffix makes a label wider than
        // the 20000 units between two labels asked for, but narrower than the 40000 to the one
        // after.
        a->labels.style = textStyle(0, 100000);
        a->labels.style.flags = 0x02;
        a->labels.suffix = longSuffix;
        a->labelOption = 1;
        a->flags = flags;
        return a;
    };
    ChartAxis* a = setUp(0);
    ASSERT_EQ(draw(a), 1);
    const std::string s = longSuffix;
    // The option asks for 0, 2, 4, 6, 8 and 10. Each label that stands covers the next one asked
    // for, so 2, 6 and 10 fall out and 0, 4 and 8 remain.
    EXPECT_EQ(textsWithId(30601), (Texts{"0.0" + s, "4.0" + s, "8.0" + s}));
    // A tick list keeps every label asked for.
    a = setUp(0x200);
    a->tickListText = ownedText("0 1 2 3 4 5 6 7 8 9 10");
    ASSERT_EQ(draw(a), 1);
    // Same option and same width as above, but none is dropped for overlap: 0, 2, 4, 6, 8 and 10
    // all appear.
    EXPECT_EQ(textsWithId(30601).size(), 6u);
}

TEST_F(AxisLayoutTest, MarkersWithATextTakeTheLabelsPlace) {
    for (const bool withText : {true, false}) {
        renew();
        ChartAxis* a = setUpAxis(axisLeftY, 0, 10, 2);
        AxisMark& m = a->marks[0];
        m = AxisMark{};
        m.kind = 1;
        // Exactly the value of a major tick, so marker and label compete for one place.
        m.position = 4;
        m.line = kTestLine;
        m.style = textStyle(0, 10000);
        m.text = withText ? ownedText("limit") : nullptr;
        ASSERT_EQ(draw(a), 1);
        const Texts labels = textsWithId(30604);
        // Only a marker that has a text pushes the label out; one without leaves 4.0 standing and
        // emits no text of its own.
        EXPECT_EQ(std::count(labels.begin(), labels.end(), "4.0"), withText ? 0 : 1) << withText;
        EXPECT_EQ(textsWithId(30204), withText ? Texts{"limit"} : Texts{});
        // The text belongs to the fixture, so the pointer is taken out before the chart is
        // replaced.
        m.text = nullptr;
    }
}

TEST_F(AxisLayoutTest, GridAtEveryIntervalPlusOnethTick) {
    const struct {
        int16_t interval;
        std::vector<int32_t> ys;
    } cases[] = {
        {0, {30000, 50000, 70000, 90000, 110000, 130000}},
        {1, {30000, 70000, 110000}},
        {2, {30000, 90000}},
    };
    for (const auto& c : cases) {
        renew();
        ChartAxis* a = setUpAxis(axisLeftY, 0, 10, 2);
        a->tickSets[0].flags = 0x01;
        // An interval of 1 keeps every second line, the ticks 0, 4 and 8 at y 30000, 70000 and
        // 110000; an interval of 2 keeps 0 and 6.
        a->tickSets[0].length = c.interval;
        ASSERT_EQ(draw(a), 1);
        std::vector<int32_t> ys;
        for (const ChartPrimitive* p : withId(10004, primkind::line)) ys.push_back(primitivePoints(p)[0].y);
        EXPECT_EQ(ys, c.ys) << c.interval;
    }
    // The grid record's flags 0x02 and 0x04 leave out the lines at both ends.
    renew();
    ChartAxis* a = setUpAxis(axisLeftY, 0, 10, 2);
    a->tickSets[0].flags = 0x07;
    ASSERT_EQ(draw(a), 1);
    // 0x07 is the grid bit 0x01 plus both end bits: six lines less the ones at 0 and 10.
    EXPECT_EQ(withId(10004, primkind::line).size(), 4u);
}

TEST_F(AxisLayoutTest, PolarRadialAxisDrawsGridCircles) {
    ChartAxis* a = setUpAxis(axisLeftY, 0, 10, 5);
    // Mode 0 turns the grid of this axis into circles; setUpAxis sets 1, which gives straight
    // lines.
    a->valueMode = 0;
    a->tickSets[0].flags = 0x01;
    ASSERT_EQ(draw(a), 1);
    // The tick at the origin gives a circle of radius 0, which is no circle.
    const auto circles = withId(10004, primkind::ellipse);
    // Ticks at 0, 5 and 10 give radii of 0, 5 and 10 cm, and only the last two are drawn.
    ASSERT_EQ(circles.size(), 2u);
    EXPECT_TRUE(withId(10004, primkind::line).empty());
    // Centred at the axis origin, the radius the tick's distance (10 cm).
    const ChartPoint* c = primitivePoints(circles[1]);
    EXPECT_EQ(c[4].x, 20000);
    EXPECT_EQ(c[4].y, 30000);
    // Point 4 is the centre and point 1 lies one radius to its right. The flags of points 0 and 1
    // carry the start and end angle in tenths of a degree.
    EXPECT_EQ(c[1].x - c[4].x, 100000);
    EXPECT_EQ(c[0].flag, 0);
    EXPECT_EQ(c[1].flag, 3600) << "a full circle";
}

TEST_F(AxisLayoutTest, MirroredCopyShowsWhatItsBitsAllow) {
    // Bit 0x04 in the flags asks for the copy; 0x10000 lets it have labels, 0x20000 major marks
    // and 0x40000 minor marks. Ticks at 0, 5 and 10 make three of the first two, and the minor
    // ticks at 2.5 and 7.5 make two.
    const struct {
        uint32_t bits;
        size_t labels, majorMarks, minorMarks;
    } cases[] = {
        {0, 0, 0, 0}, {0x10000, 3, 0, 0}, {0x20000, 0, 3, 0}, {0x40000, 0, 0, 2}, {0x70000, 3, 3, 2},
    };
    for (const auto& c : cases) {
        renew();
        ChartAxis* a = setUpAxis(axisLeftY, 0, 10, 5);
        a->flags = 0x04 | c.bits;
        a->minorStep = 1;
        a->tickSets[0].flags = 0x01;
        a->titleText = ownedText("Volts");
        a->marks[0] = AxisMark{1, 5, kTestLine, 0, textStyle(0, 10000), nullptr, 0, 0};
        ASSERT_EQ(draw(a), 1);
        // The copy stands at the far corner (x = 120000).
        size_t labels = 0, majorMarks = 0, minorMarks = 0, grid = 0, markers = 0, titles = 0;
        for (int32_t i = 1; i <= countPrimitives(chart.get()); ++i) {
            const ChartPrimitive* p = getPrimitive(chart.get(), i);
            const ChartPoint* pt = primitivePoints(p);
            if (p->elementId == 10004) ++grid;
            if (p->elementId == 30204) ++markers;
            if (p->elementId == 30004) ++titles;
            // The axis itself stands at x 20000 and the copy at 120000, so both bounds separate
            // them clearly. Grid lines also begin at 120000, but they have an id of their own and
            // are not taken for marks.
            const bool far = primitiveKind(p) == primkind::text ? pt[0].x > 100000 : pt[0].x > 110000;
            if (!far) continue;
            if (p->elementId == 30604 && primitiveKind(p) == primkind::text) ++labels;
            if (p->elementId == 30604 && primitiveKind(p) == primkind::line) ++majorMarks;
            if (p->elementId == 30704 && primitiveKind(p) == primkind::line) ++minorMarks;
        }
        EXPECT_EQ(labels, c.labels) << c.bits;
        EXPECT_EQ(majorMarks, c.majorMarks) << c.bits;
        EXPECT_EQ(minorMarks, c.minorMarks) << c.bits;
        EXPECT_EQ(grid, 3u) << "only the axis itself has grid lines";
        EXPECT_EQ(markers, 1u) << "only the axis itself has the marker";
        EXPECT_EQ(titles, 1u) << "only the axis itself has the title";
        // Everything switched off for the copy is back.
        EXPECT_EQ(a->flags & ~0x02u, 0x04 | c.bits);
        // To draw the copy without grid, marker and title the layout changes the record itself, so
        // each of these fields has to be put back. Bit 0x02 is masked above because the layout
        // sets the side on its own.
        EXPECT_EQ(a->tickSets[0].flags, 0x01);
        EXPECT_EQ(a->marks[0].kind, 1);
        EXPECT_STREQ(a->titleText, "Volts");
        EXPECT_EQ(a->labels.style.flags, 0x02);
        EXPECT_DOUBLE_EQ(a->originX, 2);
    }
}

TEST_F(AxisLayoutTest, WhichAxesGetATitle) {
    // Refusals come from the axis number (3, 19 and the second depth axis), from the orientation
    // (101 for the left Y axis, while 100 leaves the bottom X axis its title) or from the chart's
    // kindFlags.
    const struct {
        int16_t axis;
        int16_t orientation;
        uint32_t kindFlags;
        bool titled;
    } cases[] = {
        {axisBottomX, kFlat, 0, true},
        {axisTopX, kFlat, 0, true},
        {3, kFlat, 0, false},
        {axisLeftY, kFlat, 0, true},
        {18, kFlat, 0, true},
        {19, kFlat, 0, false},
        {axisZ, kFlat, 0, true},
        {axisZ2, kFlat, 0, false},
        {axisLeftY, 101, 0, false},
        {axisBottomX, 100, 0, true},
        {axisLeftY, kFlat, 0x80, false},
        {axisLeftY, kFlat, 0x0800, false},
    };
    for (const auto& c : cases) {
        renew();
        chart->kindFlags = c.kindFlags;
        ChartAxis* a = setUpAxis(c.axis, 0, 10, 5);
        a->titleText = ownedText("Title");
        ASSERT_EQ(draw(a, c.orientation), 1) << c.axis;
        EXPECT_EQ(textsWithId(30000 + c.axis).size(), c.titled ? 1u : 0u) << c.axis << " " << c.orientation;
        const auto ids = registeredIds();
        // A title that is not drawn must not be registered either, or the registry would name an
        // element without primitives.
        EXPECT_EQ(std::count(ids.begin(), ids.end(), 30000 + c.axis), c.titled ? 1 : 0) << c.axis;
    }
}

// The title's measuring context goes away while the labels keep theirs.
Vgc* gLabelContext = nullptr;
// Told apart by the element being emitted: ids 30000 to 30099 are titles. The context comes
// through a global because the operations table takes a plain function pointer, which cannot carry
// the fixture.
Vgc* contextButForTitles(const Chart* chart) {
    return chart->currentElementId >= 30000 && chart->currentElementId < 30100 ? nullptr : gLabelContext;
}
constexpr ChartTextOps kNoTitleContext = {.getMeasureContext = contextButForTitles};

TEST_F(AxisLayoutTest, ATitleThatCannotBeMeasuredLeavesNoPrimitive) {
    ChartAxis* a = setUpAxis(axisLeftY, 0, 10, 5);
    a->titleText = ownedText("Volts");
    withoutContext();
    // Has to be set before the layout runs, as the function above hands out whatever stands here,
    // and null would take the labels away too.
    gLabelContext = &vgc;
    setChartTextOps(&kNoTitleContext);
    // A title that fails does not abandon the axis: the layout still returns 1 and keeps its
    // labels, and only the chart's error bit tells of it. A label that cannot be measured makes
    // drawAxis return 0 instead.
    EXPECT_EQ(draw(a), 1);
    EXPECT_TRUE(textsWithId(30004).empty());
    EXPECT_FALSE(textsWithId(30604).empty());
    EXPECT_TRUE(chart->stateFlags & chartstate::error);
}

TEST_F(AxisLayoutTest, RegistryEntriesPerGroup) {
    ChartAxis* a = setUpAxis(axisLeftY, 0, 10, 5);
    a->tickSets[0].flags = a->tickSets[1].flags = 0x01;
    a->minorStep = 1;
    a->labels2.style.flags = 0x02;
    a->titleText = ownedText("Volts");
    a->flags2 = 0x01;
    ASSERT_EQ(draw(a), 1);
    // Grid groups come first, then marks and labels, the title last; within each pair the major
    // group precedes the minor one. Marks and labels of one group share a single entry.
    EXPECT_EQ(registeredIds(), (std::vector<int32_t>{10004, 30504, 30604, 30704, 30004}));
    // Each entry also carries the bit of its parent group (0x1000).
    EXPECT_EQ(registryFlags(10004), 0x10001204);
    EXPECT_EQ(registryFlags(30504), 0x10001204);
    EXPECT_EQ(registryFlags(30604), 0x10001205);
    EXPECT_EQ(registryFlags(30704), 0x10001205);
    EXPECT_EQ(registryFlags(30004), 0x10001201);
    // Grid styles without width, no marks and no labels: no entries but the
    // depth wall of a chart with depth.
    renew();
    chart->kindFlags = 0x01;
    a = setUpAxis(axisLeftY, 0, 10, 5);
    a->tickSets[0].flags = 0x01;
    a->tickSets[0].line = kNoLine;
    // 0x10 asks for the depth wall, which also needs the chart's depth bit 0x01. 0x01000000 takes
    // the tick marks away; the labels are switched off separately below, since either one alone
    // would still register 30604.
    a->flags = 0x01000000 | 0x10;
    a->labels.style.flags = 0;
    ASSERT_EQ(draw(a), 1);
    EXPECT_EQ(registeredIds(), (std::vector<int32_t>{30104}));
    EXPECT_EQ(registryFlags(30104), 0x1214);
}

TEST_F(AxisLayoutTest, AnAbandonedLayoutGivesTheAxisRecordBack) {
    // A depth axis on the far side whose first label cannot be measured: the
    // layout stops, and the origin, the far corner and the side bits are
    // back as they came.
    ChartAxis* a = setUpAxis(axisZ, 0, 10, 5);
    a->originX = 4;
    a->originY = 5;
    a->offset = 1;
    // Origin, offset and far corner get values that differ from one another along each direction,
    // so a swap that is not undone shows. The corner's y of 1 is below the origin's 5, which puts
    // the axis on the far side.
    double* corner = getLayoutWork(chart.get())->farCorner[axisZ - 1];
    corner[0] = 4;
    corner[1] = 1;
    corner[2] = 9;
    a->flags = 0x80 | 0x01;
    withoutContext();
    // Even a layout that gives up must run through the same restoring as one that finishes, as the
    // values checked below were changed before the first label was measured.
    EXPECT_EQ(draw(a), 0);
    EXPECT_EQ(a->flags, 0x80u | 0x02u) << "0x80 back, 0x01 cleared, the side kept";
    EXPECT_DOUBLE_EQ(a->originX, 4);
    EXPECT_DOUBLE_EQ(a->originY, 5);
    EXPECT_DOUBLE_EQ(a->offset, 1);
    EXPECT_DOUBLE_EQ(corner[0], 4);
    EXPECT_DOUBLE_EQ(corner[1], 1);
    EXPECT_DOUBLE_EQ(corner[2], 9);
    EXPECT_EQ(chart->lineSegmentValue, 0);
}

TEST_F(AxisLayoutTest, ADepthAxisIsTurnedIntoTheDepth) {
    ChartAxis* a = setUpAxis(axisZ, 0, 10, 5);
    a->originX = 4;
    a->originY = 5;
    double* corner = getLayoutWork(chart.get())->farCorner[axisZ - 1];
    // Ten centimetres above the origin at y 5, as setUpAxis placed the corner for an origin at y
    // 3.
    corner[1] = 15;
    ASSERT_EQ(draw(a), 1);
    const auto line = withId(axisZ, primkind::line);
    ASSERT_FALSE(line.empty());
    const auto pts = pointsOf(line[0]);
    // The axis runs along z from the origin, at the origin's x and y.
    EXPECT_EQ(pts[0].x, pts[1].x);
    EXPECT_EQ(pts[0].y, pts[1].y);
    // The length of 10 cm appears as 100000 units of z. The absolute value leaves open in which
    // direction the line was stored.
    EXPECT_EQ(std::abs(pts[0].z - pts[1].z), 100000);
    EXPECT_DOUBLE_EQ(a->originX, 4);
    EXPECT_DOUBLE_EQ(corner[1], 15);
}

TEST_F(AxisLayoutTest, BadInputEnds) {
    std::string many;
    for (int k = 0; k < 10000; ++k) many += std::to_string(k) + " ";
    const std::string longText(5000, 'x');
    const struct {
        const char* what;
        double low, high, step;
        const char* tickList;
        bool longLabels;
    } cases[] = {
        {"step 0", 0, 10, 0, nullptr, false},
        {"negative step", 0, 10, -1, nullptr, false},
        {"1e-12 over 0..1e6", 0, 1e6, 1e-12, nullptr, false},
        {"infinite limit", 0, std::numeric_limits<double>::infinity(), 1, nullptr, false},
        {"tick list of 10000 entries", 0, 10000, 1, many.c_str(), false},
        {"labels of 5000 characters", 0, 10, 1, nullptr, true},
    };
    // The step of 1e-12 over 0 to 1e6 would mean 1e18 ticks, and a step of 0 never advances, so
    // the layout has to limit its ticks by itself.
    for (const auto& c : cases) {
        renew();
        ChartAxis* a = setUpAxis(axisBottomX, c.low, c.high, c.step);
        a->tickSets[0].flags = a->tickSets[1].flags = 0x01;
        // Four minor ticks between two major ones, with both grids on, to make the output as large
        // as these cases can.
        a->minorStep = 4;
        if (c.tickList) {
            a->flags |= 0x200;
            a->tickListText = ownedText(c.tickList);
        }
        if (c.longLabels) a->labels.suffix = ownedText(longText);
        const auto start = std::chrono::steady_clock::now();
        // The result is not checked: laying out the axis and refusing it are both fine here, as
        // long as the call comes back and the output stays bounded.
        draw(a);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_LT(seconds, 60.0) << c.what;
        // Comes to 130023 records at most, a ceiling far above a sensible chart but far below what
        // the unbounded steps would emit.
        EXPECT_LE(countPrimitives(chart.get()), 3 * 10001 + 10 * 10001 + 10) << c.what;
        if (c.longLabels) {
            const Texts labels = textsWithId(30601);
            ASSERT_FALSE(labels.empty());
            EXPECT_EQ(labels[0], "0.0" + longText) << "the whole text, no 1024-byte cut";
        }
        // The long suffix is fixture memory, so the record lets go of it before renew() replaces
        // the chart.
        a->labels.suffix = nullptr;
    }
}

TEST_F(AxisLayoutTest, DepthWallOwnsTheLinesOfItsAxis) {
    // The two values lie on either side of the 300 units at which a wall begins to own lines;
    // tickSize is the thickness of the wall.
    for (const int32_t thickness : {2000, 200}) {
        renew();
        chart->kindFlags = 0x01;
        chart->plotFrame = kTestLine;
        chart->plotFill = kTestFill;
        ChartAxis* a = setUpAxis(axisLeftY, 0, 10, 5);
        // Gives the wall 5 cm of depth; setUpAxis leaves the corner's z at 0.
        getLayoutWork(chart.get())->farCorner[axisLeftY - 1][2] = 5;
        a->flags = 0x10;
        a->tickSize = thickness;
        ASSERT_EQ(draw(a, 0, 1), 1);
        const auto faces = withId(30104, primkind::quad);
        EXPECT_EQ(faces.size(), 6u) << "a box of six faces";
        const auto marks = withId(30604, primkind::line);
        ASSERT_FALSE(marks.empty());
        // A wall thinner than 300 units owns no lines.
        if (thickness >= 300)
            EXPECT_GT(marks[0]->ownerIndex, 0);
        else
            EXPECT_EQ(marks[0]->ownerIndex, 0);
        // The chart keeps the owner for new lines in this field, so a value left behind would hand
        // later lines to this wall.
        EXPECT_EQ(chart->lineSegmentValue, 0) << "the owner index is 0 afterwards";
    }
}

TEST_F(AxisLayoutTest, TickPositionsAndGridArcs) {
    ChartAxis* a = setUpAxis(axisLeftY, 1, 1000, 1);
    a->scaleTransform = 3; // log10
    double p = -1;
    EXPECT_EQ(mapTickPosition(a, 2.0, 100, 3, &p), 1);
    // The position is the origin plus the scale times the distance in decades: 3 + 2 * (log10 100
    // - log10 1) = 7. The scale is the one passed in, not one worked out from the axis length.
    EXPECT_DOUBLE_EQ(p, 7.0);
    // A value the logarithm cannot take and the missing value map nowhere.
    for (const double bad : {0.0, -5.0, kMissingValue}) {
        p = -1;
        EXPECT_EQ(mapTickPosition(a, 2.0, bad, 3, &p), 0) << bad;
        // The bounds are wide enough for any position, so only the failed mapping can make the
        // tick invisible.
        EXPECT_EQ(isTickVisible(a, 2.0, 3, bad, -1e9, 1e9), 0) << bad;
    }
    // The value 100 stands at 7 as above, right on one of the bounds, and 7.5 in the next line
    // just leaves it out.
    EXPECT_EQ(isTickVisible(a, 2.0, 3, 100, 9, 7), 1) << "bounds in either order, included";
    EXPECT_EQ(isTickVisible(a, 2.0, 3, 100, 7.5, 9), 0);
    int16_t start = -1, end = -1;
    // The first argument chooses between an arc and a full circle. With 0 the two directions are
    // ignored: (1, 1) and (-1, 0) give 0 to 3600 here but 450 to 1800 in the last call.
    gridArcAngles(0, 1, 1, -1, 0, &start, &end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 3600);
    // Angles are tenths of a degree, counted from the x direction up to 3600. (0, 5) points to 90
    // degrees and (0, -5) to 270, not to -90.
    gridArcAngles(1, 0, 5, 0, -5, &start, &end);
    EXPECT_EQ(start, 900);
    EXPECT_EQ(end, 2700);
    gridArcAngles(1, 1, 1, -1, 0, &start, &end);
    EXPECT_EQ(start, 450);
    EXPECT_EQ(end, 1800);
}

TEST_F(AxisLayoutTest, LabelStartAlongAHorizontalAxis) {
    NumberLabelFormat f{};
    const struct {
        int16_t flags, angle;
        int32_t x, start;
    } cases[] = {
        {0, 0, 800, 400},   {0x08, 0, 1000, 600},  {0x10, 0, 600, 200},
        {0, 450, 800, 900}, {0x08, 450, 850, 900}, {0x10, 450, 750, 900},
    };
    for (const auto& c : cases) {
        f.style.flags = c.flags;
        f.style.angle = c.angle;
        int32_t start = 0;
        // Unturned, the label begins at 1000 less half of 400, or with 0x08 at 1000 and with 0x10
        // at 1000 - 400; start is another 400 below that, as in 800 and 400. Turned by 45 degrees,
        // the flags shift x by only half of 100, to 850 or 750, and start is 1000 - 100 in each
        // case.
        EXPECT_EQ(labelStartAlongAxis(f, &start, 1000, 400, 100), c.x) << c.flags << " " << c.angle;
        EXPECT_EQ(start, c.start) << c.flags << " " << c.angle;
    }
}

TEST_F(AxisLayoutTest, BreakMarkStaysWithinTheTickLength) {
    // Two flags ask for a break mark, and the limits below hold for either shape.
    for (const uint32_t kind : {0x100u, 0x20000000u}) {
        renew();
        chart->stateFlags = 0x40000000;
        ChartAxis* a = setUpAxis(axisLeftY, 0, 10, 5);
        a->chainPrevious = 6;
        a->flags = kind;
        drawAxisBreak(chart.get(), a, 1);
        ASSERT_GE(countPrimitives(chart.get()), 1) << kind;
        for (int32_t i = 1; i <= countPrimitives(chart.get()); ++i)
            for (const ChartPoint& p : pointsOf(getPrimitive(chart.get(), i))) {
                // Half the tick length of 2000 to each side of the axis line at x 20000.
                EXPECT_LE(std::abs(p.x - 20000), 1000) << kind;
                EXPECT_LE(std::abs(p.y - (30000 + 100000)), 1000) << kind << ": at the end, where the chain goes on";
            }
    }
    // Without the chain, the flag or a visible axis line: no mark.
    renew();
    chart->stateFlags = 0x40000000;
    ChartAxis* a = setUpAxis(axisLeftY, 0, 10, 5);
    a->flags = 0x100;
    // The flag is set but chainPrevious is still -1. The second call has the chain and lacks the
    // line; both must leave the same empty output.
    drawAxisBreak(chart.get(), a, 1);
    a->chainPrevious = 6;
    a->axisLine = kNoLine;
    drawAxisBreak(chart.get(), a, 1);
    EXPECT_EQ(countPrimitives(chart.get()), 0);
}

} // namespace

namespace {

// Everything a primitive shows: kind, identifier, points and text.
std::string describePrimitive(const ChartPrimitive* p) {
    // Built as a string so that a failed comparison prints both primitives in full, for example a
    // kind, an id and then each point as x,y,z.
    std::string s = std::to_string(primitiveKind(p)) + " " + std::to_string(p->elementId) + ":";
    for (const ChartPoint& q : pointsOf(p))
        s += " " + std::to_string(q.x) + "," + std::to_string(q.y) + "," + std::to_string(q.z);
    if (primitiveKind(p) == primkind::text) s += " '" + std::string(primitiveText(p)) + "'";
    return s;
}

} // namespace

TEST_F(AxisLayoutTest, LayingOutTheSameAxisTwiceGivesTheSameOutput) {
    // The record and the chart are left as the layout found them, so a
    // second layout of the axis repeats the first one primitive for
    // primitive, labels included.
    const struct {
        const char* what;
        int16_t n;
        uint32_t flags;
        bool farSide;
        int16_t orientation;
        int16_t depthPass;
    } cases[] = {
        {"bottom X", axisBottomX, 0, false, kFlat, 0},
        {"bottom X, labels turned", axisBottomX, 0, false, kFlat, 0},
        {"left Y", axisLeftY, 0, false, kFlat, 0},
        {"X on the far side", axisBottomX, 0, true, kFlat, 0},
        {"Y on the far side", axisLeftY, 0, true, kFlat, 0},
        {"mirrored Y", axisLeftY, 0x04 | 0x10000 | 0x20000, false, kFlat, 0},
        {"Y of a depth chart, far side", axisLeftY, 0x02, false, 0, 1},
        {"depth axis", axisZ, 0, false, 0, 1},
    };
    for (const auto& c : cases) {
        renew();
        ChartAxis* a = setUpAxis(c.n, 0, 10, 2);
        a->flags = c.flags;
        a->tickSets[0].flags = 0x01;
        // The case is recognised by its name, so changing that text would also change what is
        // tested.
        if (std::string(c.what).find("turned") != std::string::npos) a->labels.style.angle = 450;
        if (c.depthPass) chart->kindFlags |= 0x01;
        if (c.farSide) {
            // An origin at 2 or 3 cm and a corner at -8 put the chart on the other side of the
            // axis.
            double* corner = getLayoutWork(chart.get())->farCorner[c.n - 1];
            (vertical(c.n) ? corner[0] : corner[1]) = -8;
        }
        const uint32_t flagsBefore = a->flags;
        ASSERT_EQ(draw(a, c.orientation, c.depthPass), 1) << c.what;
        // May differ from the flags that came in, because the first layout sets or clears the side
        // bit. The second must find the same side and change nothing more.
        const uint32_t flagsAfter = a->flags;
        const int32_t count = countPrimitives(chart.get());
        ASSERT_GT(count, 0) << c.what;
        ASSERT_EQ(draw(a, c.orientation, c.depthPass), 1) << c.what;
        EXPECT_EQ(a->flags, flagsAfter) << c.what << " (came in as " << flagsBefore << ")";
        // The chart is not renewed between the two layouts, so the second appends to the same
        // output and its record count + i is the twin of record i. An origin or far corner left
        // moved by the first layout would show up as shifted points.
        ASSERT_EQ(countPrimitives(chart.get()), 2 * count) << c.what;
        for (int32_t i = 1; i <= count; ++i)
            EXPECT_EQ(describePrimitive(getPrimitive(chart.get(), count + i)),
                      describePrimitive(getPrimitive(chart.get(), i)))
                << c.what << ", primitive " << i;
    }
}
