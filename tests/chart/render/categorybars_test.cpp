// Bars over row categories: where each kind puts its bars, gaps, the order
// of the rows, stacked pyramids, series lines, labels and bad input.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "chart/layout/barshapes.h"
#include "chart/layout/legendentry.h"
#include "chart/layout/valuelabel.h"
#include "chart/layout/valuemapping.h"
#include "chart/layout/viewprojection.h"
#include "chart/model/chart.h"
#include "chart/render/barsolid.h"
#include "chart/render/categorybars.h"
#include "framework/base/matrix.h"
#include "framework/base/memory.h"
#include "framework/base/missingvalue.h"
#include "framework/base/ownedstring.h"
#include "framework/resources/reslib.h"
#include "renderfixture.h"
#include "table/tablecells.h"
#include "table/tabledocument.h"
#include "table/tableprefs.h"
#include "tests/support/allocfail.h"

namespace categorybars_test {

namespace {

// Builds small charts in memory, runs the bar drawing over them and checks the recorded primitives
// by coordinates. makeBarChart fixes a scale of 10000 units per category and per value, so
// expected edges can be worked out by hand, and each test then changes the few fields it is about.
// Drawing goes either through drawBarPasses, which finds the kinds of the curves itself, or
// through runPass and runPassAt, which build the value arrays for one mode and draw one kind.
// barsOf and rowOrder then reduce the output to extents or row numbers in drawing order. The tests
// of failing allocations arm a counter outside the chart and must put it back to 0 before they go
// on.
constexpr double M = kMissingValue;

// Axis 1 from 0 to 10 over 10 cm: one category is 10000 units wide and row
// r stands at x = r * 10000; axis 4 from 0 to 10: one value is 10000 units.
// Curve k reads column k (range curves read columns 2k - 1 and 2k).
RenderChartPtr makeBarChart(const std::vector<std::vector<double>>& columns, uint32_t options, int32_t curves,
                            bool range = false) {
    RenderChartPtr chart = makeRenderChart();
    // The row count comes from the first column alone, so the inner vectors must be equally long;
    // a shorter one would be read past its end. No columns at all gives a store of 0 rows and 0
    // columns.
    const int32_t rows = columns.empty() ? 0 : static_cast<int32_t>(columns[0].size());
    const int32_t count = static_cast<int32_t>(columns.size());
    ChartDataStore& s = chart->dataStore;
    s.rows = rows;
    s.columns = count;
    // One row and one column more than the data, because values start at index 1. Row 0 is no data
    // row: nameStore puts a number for each column there.
    s.cells = static_cast<double**>(allocMatrix(rows + 1, count + 1, sizeof(double)));
    for (int32_t c = 0; c < count; ++c)
        for (int32_t r = 0; r < rows; ++r) s.cells[r + 1][c + 1] = columns[c][r];
    // Makes X the row number. Tests with numeric X clear this bit again and set xColumn; both
    // steps are needed, since xColumn is 0 here.
    chart->layoutFlags |= baroption::rowCategories;
    chart->curveCount = curves;
    // The legend is switched off here: the entries are measured texts, seen
    // in chartdump's dumps of the passes.
    chart->valueBoxes[0].value1 |= static_cast<int32_t>(legendflag::off);
    chart->version = kChartRecordVersion;
    for (int32_t k = 1; k <= curves; ++k) {
        ChartCurve& cv = chart->slots[k];
        cv.options = baroption::barCurve | options;
        cv.xAxis = 1;
        cv.yAxis = 4;
        cv.xColumn = 0;
        // A range curve names its end column, and its start lies one column before: curve 2 gets
        // yColumn 4 and starts from column 3. A range chart therefore needs twice as many columns
        // as curves.
        cv.yColumn = range ? 2 * k : k;
        // 80 % of a category of 10000 is 8000 units: the full width of a stacked bar, or the share
        // that side-by-side curves divide among themselves.
        cv.shapeValues[barfield::barWidthPercent] = 80;
        cv.shapeValues[barfield::barDepthPercent] = 80;
        cv.shapeValues[barfield::referenceValue] = 0;
        cv.sectionShape = 0;
        cv.cornerCount = 4;
        cv.line2.width = 1;
        // Without break marks a bar cut at an axis end stays a plain shape, so its extent is
        // exact. Tests about cuts set the bit again and allow for the zigzag.
        cv.options5 &= ~barshape::barBreakMarks;
    }
    return chart;
}

struct Bar {
    int32_t left, right, bottom, top;
    int16_t elementId;
    // Number of outline points. A zigzag adds points, which is how tests tell a marked cut from a
    // plain edge; the table of expected bars leaves it at 0 because it is not compared there.
    size_t points;
};

// Curve k draws its bars with element id 21 + k, so curve 1 has 22. Series lines carry 2000 more
// (2022 for curve 1) and are kept out both by their kind and by the upper limit.
bool isBarPrimitive(const EmittedPrimitive& p) {
    return (p.kind == primkind::quad || p.kind == primkind::polygon || p.kind == primkind::polyline) &&
           p.elementId >= 22 && p.elementId < 2000;
}

// Keeps the order of drawing, which several tests check by index; tests that care only about
// position sort the result themselves. A solid yields one entry per face, not one per bar.
std::vector<Bar> barsOf(const Chart* chart) {
    std::vector<Bar> out;
    for (const EmittedPrimitive& p : drawnPrimitives(chart)) {
        if (!isBarPrimitive(p) || p.points.empty()) continue;
        // The extent starts from the first point rather than from 0, otherwise a bar away from the
        // origin would be stretched to it. This is why primitives without points are skipped
        // first.
        Bar b{p.points[0].x, p.points[0].x, p.points[0].y, p.points[0].y, p.elementId, p.points.size()};
        for (const ChartPoint& q : p.points) {
            b.left = std::min(b.left, q.x);
            b.right = std::max(b.right, q.x);
            b.bottom = std::min(b.bottom, q.y);
            b.top = std::max(b.top, q.y);
        }
        out.push_back(b);
    }
    return out;
}

// Draws one kind along axis 1. The depth cursor is both input and output: the pass starts at
// *depth and may leave it advanced. Arrays that cannot be built give 0, the same result as a
// failed drawing, so callers need not tell the two apart.
int16_t runPassAt(Chart* chart, int16_t kind, int16_t mode, int32_t* depth) {
    BarArrays arrays;
    if (!buildBarArrays(chart, mode, &arrays)) return 0;
    return drawCategoryBars(chart, &chart->axes[0], arrays, depth, kind);
}

// For tests that do not look at the depth cursor, which starts at 0 and is dropped. The stacked
// curves are drawn with kind 1 and mode 1 throughout these tests.
int16_t runPass(Chart* chart, int16_t kind, int16_t mode) {
    int32_t depth = 0;
    return runPassAt(chart, kind, mode, &depth);
}

TEST(CategoryBars, SideBySideBarsShareTheCategory) {
    // Two curves share 8000 units, 4000 each, centred on the row: row 1 at x 10000 gives 6000 to
    // 10000 and 10000 to 14000. Six cells less one missing value leave five bars, drawn row by row
    // and by curve within a row.
    RenderChartPtr chart = makeBarChart({{2, M, 4}, {3, 5, 1}}, baroption::sideBySideBars, 2);
    int32_t depth = 0;
    ASSERT_EQ(drawBarPasses(chart.get(), &depth), 1);
    const std::vector<Bar> bars = barsOf(chart.get());
    ASSERT_EQ(bars.size(), 5u);
    // Each bar 40 % of the category, the pair centred on it and touching.
    const Bar expect[] = {{6000, 10000, 0, 20000, 22, 0},
                          {10000, 14000, 0, 30000, 23, 0},
                          {20000, 24000, 0, 50000, 23, 0}, // the gap of curve 1 keeps curve 2 in place
                          {26000, 30000, 0, 40000, 22, 0},
                          {30000, 34000, 0, 10000, 23, 0}};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(bars[i].left, expect[i].left) << i;
        EXPECT_EQ(bars[i].right, expect[i].right) << i;
        EXPECT_EQ(bars[i].bottom, expect[i].bottom) << i;
        EXPECT_EQ(bars[i].top, expect[i].top) << i;
        EXPECT_EQ(bars[i].elementId, expect[i].elementId) << i;
    }
    // The pass also writes back into the curve: a mark that it was drawn, and the bits of its
    // legend symbol. Leaving these out would not show in the primitives.
    EXPECT_TRUE(chart->slots[1].options5 & baroption::curveDrawn);
    EXPECT_TRUE(chart->slots[1].legendSymbolWord & 0x10);
    EXPECT_TRUE(chart->slots[1].legendSymbolWord & 0x1000000);
}

TEST(CategoryBars, AHiddenCurveKeepsItsColumnButTakesNoShare) {
    RenderChartPtr chart = makeBarChart({{2}, {3}, {4}}, baroption::sideBySideBars, 3);
    chart->slots[2].options |= baroption::curveHidden;
    int32_t depth = 0;
    ASSERT_EQ(drawBarPasses(chart.get(), &depth), 1);
    const std::vector<Bar> bars = barsOf(chart.get());
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_EQ(bars[0].top, 20000);
    EXPECT_EQ(bars[1].top, 40000); // curve 3 still reads column 3
    EXPECT_EQ(bars[0].right, bars[1].left);
    // The two visible curves share the whole 8000 units. If the hidden curve still took a share,
    // each bar would have about 2666 units and a hole would stay between them.
    EXPECT_EQ(bars[1].right - bars[0].left, 8000);
}

TEST(CategoryBars, AReversedCategoryAxisVisitsTheRowsLastToFirst) {
    RenderChartPtr chart = makeBarChart({{1, 2, 3}}, baroption::stackedBars, 1);
    // Only the limits are swapped and the scale factor stays, so the checks below rest on the
    // order and on equal spacing, not on fixed x positions.
    chart->axes[0].minimum = 10;
    chart->axes[0].maximum = 0;
    ASSERT_EQ(runPass(chart.get(), 1, 1), 1);
    const std::vector<Bar> bars = barsOf(chart.get());
    ASSERT_EQ(bars.size(), 3u);
    // Row 3 (value 3) comes first; each row keeps its value.
    const int32_t tops[] = {30000, 20000, 10000};
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(bars[i].top, tops[i]) << i;
    EXPECT_EQ(bars[0].left - bars[1].left, bars[1].left - bars[2].left);
    EXPECT_NE(bars[0].left, bars[1].left);
}

TEST(CategoryBars, StackedSegmentsSitOnEachOther) {
    struct Case {
        const char* name;
        double yMinimum;
        std::vector<double> values; // one row, one value per curve
        std::vector<std::pair<int32_t, int32_t>> segments;
    };
    // The segment after the zero value starts at 20000, not at 20002: the strip that makes the
    // zero visible does not push up the stack. With the axis from 1 to 11, the value 0 lies below
    // the range and 2 is cut to the part from 1 to 2, which is 0 to 10000 in units.
    const Case cases[] = {
        {"plain stack", 0, {1, 2, 3}, {{0, 10000}, {10000, 30000}, {30000, 60000}}},
        {"a zero segment inside the range is 2 units high", 0, {2, 0, 1}, {{0, 20000}, {20000, 20002}, {20000, 30000}}},
        {"a zero segment outside the range is not drawn", 1, {0, 2}, {{0, 10000}}},
        {"a missing value adds nothing", 0, {1, M, 2}, {{0, 10000}, {10000, 30000}}},
    };
    for (const Case& c : cases) {
        std::vector<std::vector<double>> columns;
        for (double v : c.values) columns.push_back({v});
        RenderChartPtr chart = makeBarChart(columns, baroption::stackedBars, static_cast<int32_t>(columns.size()));
        chart->axes[3].minimum = c.yMinimum;
        // The span stays 10 whatever the minimum, so one value is still 10000 units and the scale
        // factor needs no change.
        chart->axes[3].maximum = c.yMinimum + 10;
        ASSERT_EQ(runPass(chart.get(), 1, 1), 1) << c.name;
        const std::vector<Bar> bars = barsOf(chart.get());
        ASSERT_EQ(bars.size(), c.segments.size()) << c.name;
        for (size_t i = 0; i < bars.size(); ++i) {
            EXPECT_EQ(bars[i].bottom, c.segments[i].first) << c.name << " " << i;
            EXPECT_EQ(bars[i].top, c.segments[i].second) << c.name << " " << i;
            EXPECT_EQ(bars[i].right - bars[i].left, 8000) << c.name << " " << i;
        }
    }
}

TEST(CategoryBars, AStackedPyramidNarrowsWithTheStack) {
    RenderChartPtr chart = makeBarChart({{1}, {1}, {1}}, baroption::stackedBars, 3);
    for (int k = 1; k <= 3; ++k) chart->slots[k].sectionShape = barshape::trapezoid;
    ASSERT_EQ(runPass(chart.get(), 1, 1), 1);
    std::vector<EmittedPrimitive> polys;
    for (EmittedPrimitive& p : drawnPrimitives(chart.get()))
        if (isBarPrimitive(p)) polys.push_back(p);
    ASSERT_EQ(polys.size(), 3u);
    // w -> 2w/3 -> w/3 -> 0 with w = 8000 (each drawn as 2 x half width).
    const int32_t widths[] = {8000, 5332, 2666, 0};
    // Each boundary is measured on both segments that meet there, so a step between them would
    // show. Halves are cut to whole units before doubling: two thirds of 8000 has the half 2666
    // and gives 5332, not 5333; one third has the half 1333 and gives 2666.
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(widthAt(polys[k], k * 10000), widths[k]) << k;
        EXPECT_EQ(widthAt(polys[k], (k + 1) * 10000), widths[k + 1]) << k;
    }
}

TEST(CategoryBars, ABaseOutsideTheRangeStartsAtTheAxisEnd) {
    RenderChartPtr chart = makeBarChart({{4}}, baroption::sideBySideBars, 1);
    // The base of -5 would lie at y -50000, below the axis that starts at 0. The second chart has
    // the same value and the same break option but a base inside the range, so any difference in
    // the outline comes from the cut.
    chart->slots[1].shapeValues[barfield::referenceValue] = -5;
    chart->slots[1].options5 |= barshape::barBreakMarks;
    RenderChartPtr plain = makeBarChart({{4}}, baroption::sideBySideBars, 1);
    plain->slots[1].options5 |= barshape::barBreakMarks;
    int32_t depth = 0;
    ASSERT_EQ(drawBarPasses(chart.get(), &depth), 1);
    ASSERT_EQ(drawBarPasses(plain.get(), &depth), 1);
    const std::vector<Bar> cut = barsOf(chart.get());
    const std::vector<Bar> whole = barsOf(plain.get());
    ASSERT_EQ(cut.size(), 1u);
    ASSERT_EQ(whole.size(), 1u);
    EXPECT_EQ(whole[0].bottom, 0);
    EXPECT_EQ(cut[0].top, 40000);
    // The break mark makes the bar an outline with a zigzag at its start,
    // the axis end (y 0); its top is plain.
    EXPECT_GT(cut[0].points, whole[0].points);
    // The teeth of the zigzag swing to both sides of the cut, so the lowest point falls below the
    // axis end although the bar starts on it.
    EXPECT_LT(cut[0].bottom, 0);
    for (const EmittedPrimitive& p : drawnPrimitives(chart.get()))
        if (isBarPrimitive(p)) {
            EXPECT_EQ(p.points[0].y, 0);
        }
}

TEST(CategoryBars, RangeBarsSpanTheirTwoColumns) {
    // Curve 1: from column 1 to column 2; curve 2: columns 3 and 4.
    RenderChartPtr chart = makeBarChart({{2, M}, {5, 6}, {1, 3}, {4, 4}}, baroption::rangeBarsSideBySide, 2, true);
    int32_t depth = 0;
    ASSERT_EQ(drawBarPasses(chart.get(), &depth), 1);
    // Two rows of two curves give four places, and the missing start value removes one. Curve 2 in
    // row 2 runs from 3 to 4, so it starts at y 30000.
    const std::vector<Bar> bars = barsOf(chart.get());
    ASSERT_EQ(bars.size(), 3u);
    EXPECT_EQ(bars[0].bottom, 20000);
    EXPECT_EQ(bars[0].top, 50000);
    EXPECT_EQ(bars[1].bottom, 10000);
    EXPECT_EQ(bars[1].top, 40000);
    EXPECT_EQ(bars[0].right, bars[1].left);
    // Row 2: curve 1 has no start value, curve 2 keeps its place.
    EXPECT_EQ(bars[2].left, 20000);
    EXPECT_EQ(bars[2].bottom, 30000);
}

TEST(CategoryBars, SeriesLinesJoinNeighbouringCategoriesOnly) {
    struct Case {
        const char* name;
        std::vector<double> values;
        uint32_t stateFlags;
        size_t lines;
    };
    // A join needs a bar at both ends. In three rows the missing middle one is an end of both
    // joins, so none is left; in four rows with row 3 missing only the join from row 1 to row 2
    // survives.
    const Case cases[] = {
        {"three rows, two joins", {1, 2, 3}, 0, 2},
        {"a gap breaks both joins", {1, M, 3}, 0, 0},
        {"four rows, a gap in the middle", {1, 2, M, 4}, 0, 1},
        {"not with linked axis chains", {1, 2, 3}, baroption::axisChainsInUse, 0},
    };
    for (const Case& c : cases) {
        RenderChartPtr chart = makeBarChart({c.values}, baroption::stackedBars, 1);
        chart->slots[1].options5 |= baroption::seriesLines;
        chart->stateFlags |= c.stateFlags;
        ASSERT_EQ(runPass(chart.get(), 1, 1), 1) << c.name;
        std::vector<EmittedPrimitive> lines;
        for (EmittedPrimitive& p : drawnPrimitives(chart.get()))
            if (p.elementId == 2022 && p.kind == primkind::line) lines.push_back(p);
        ASSERT_EQ(lines.size(), c.lines) << c.name;
        for (const EmittedPrimitive& p : lines) EXPECT_EQ(p.attrRecord, &chart->slots[1].line4) << "series line";
        if (c.lines == 2) {
            // From the right edge of the top of row 1 to the left edge of row 2.
            std::vector<std::pair<int32_t, int32_t>> ends;
            for (const ChartPoint& q : lines[0].points) ends.emplace_back(q.x, q.y);
            // The direction in which the line was recorded does not matter, so its ends are sorted
            // by x. Bars of 8000 units around 10000 and 20000 leave the gap from 14000 to 16000
            // that the line crosses.
            std::sort(ends.begin(), ends.end());
            ASSERT_EQ(ends.size(), 2u);
            EXPECT_EQ(ends[0], std::make_pair(14000, 10000));
            EXPECT_EQ(ends[1], std::make_pair(16000, 20000));
        }
    }
}

// Axis 4 broken into three linked segments of 10 units each, 3 cm long,
// from 0, 3.5 and 7 cm: 0..10 (4), 10..20 (5), 20..30 (6).
void chainValueAxis(Chart* chart) {
    for (int i = 0; i < 3; ++i) {
        ChartAxis& a = chart->axes[3 + i];
        a.scaleTransform = 0;
        a.valueMode = 0x01;
        a.originX = a.offset = 0;
        // The first two end points are taken over from axis 4 so that the segments share them;
        // bottom and top are set per segment below. One value is 0.3 cm or 3000 units, and 5000
        // units stay free between two segments.
        for (int k = 0; k < 2; ++k) a.endPoints[k] = chart->axes[3].endPoints[k];
        a.placement = static_cast<int16_t>(4 + i);
        a.minimum = 10.0 * i;
        a.maximum = 10.0 * (i + 1);
        a.length = 3;
        a.scaleFactor = 0.3;
        a.originY = 3.5 * i;
        a.endPoints[kClipBottom] = 35000 * i;
        a.endPoints[kClipTop] = 35000 * i + 30000;
        // The link holds an axis number, not an index: axis 4 leads to 5, 5 to 6, and -1 ends the
        // chain at 6.
        a.chainPrevious = i < 2 ? static_cast<int16_t>(5 + i) : int16_t{-1};
    }
}

TEST(CategoryBars, ABrokenValueAxisGetsEveryBarOncePerSegment) {
    RenderChartPtr chart = makeBarChart({{25, 5}}, baroption::sideBySideBars, 1);
    chainValueAxis(chart.get());
    chart->slots[1].options5 |= barshape::barBreakMarks;
    int32_t depth = 0;
    ASSERT_EQ(drawBarPasses(chart.get(), &depth), 1);
    EXPECT_EQ(chart->slots[1].yAxis, 4); // restored
    std::vector<Bar> bars = barsOf(chart.get());
    // Value 25: a piece in every segment, cut at the segment ends; value 5
    // lies in the first segment only.
    ASSERT_EQ(bars.size(), 4u);
    // Sorting by left edge and then by top puts the three pieces of row 1 first, from the lowest
    // segment up, and the single bar of row 2 last.
    std::sort(bars.begin(), bars.end(),
              [](const Bar& a, const Bar& b) { return a.left != b.left ? a.left < b.left : a.top < b.top; });
    EXPECT_NEAR(bars[0].top, 30000, 1000); // a break mark at the cut
    EXPECT_GT(bars[0].points, 5u);
    EXPECT_LT(bars[1].bottom, 35000); // the zigzag around the segment start
    EXPECT_GT(bars[1].top, 64000);
    // Value 25 fills segment one up to 30000 and segment two from 35000 to 65000, and reaches
    // 70000 + 5 * 3000 = 85000 in the third. Value 5 ends at 5 * 3000 = 15000. Only the cut ends
    // need a tolerance, because of their zigzags.
    EXPECT_EQ(bars[2].top, 85000);
    EXPECT_EQ(bars[3].bottom, 0);
    EXPECT_EQ(bars[3].top, 15000);
}

TEST(CategoryBars, ACyclicAxisChainEnds) {
    RenderChartPtr chart = makeBarChart({{5}}, baroption::sideBySideBars, 1);
    ChartAxis& other = chart->axes[4];
    other.minimum = 0;
    other.maximum = 10;
    other.length = 10;
    other.scaleFactor = 1;
    other.scaleTransform = 0;
    other.valueMode = 0x01;
    for (int k = 0; k < 4; ++k) other.endPoints[k] = chart->axes[3].endPoints[k];
    // Axis 4 leads to 5 and 5 back to 4, so following the links until one is missing would never
    // stop. The test accepts repeated bars as long as there is at least one and the number stays
    // bounded.
    chart->axes[3].chainPrevious = 5;
    chart->axes[4].chainPrevious = 4;
    int32_t depth = 0;
    ASSERT_EQ(drawBarPasses(chart.get(), &depth), 1);
    const size_t drawn = barsOf(chart.get()).size();
    EXPECT_GE(drawn, 1u);
    EXPECT_LE(drawn, 21u);
}

TEST(CategoryBars, NoCurveOfTheKindDrawsNothing) {
    // The curve is a bar curve without any kind bit. Having nothing to draw counts as success, so
    // both entry points return 1 and the error bit stays clear.
    RenderChartPtr chart = makeBarChart({{1, 2}}, 0, 1);
    int32_t depth = 0;
    EXPECT_EQ(drawBarPasses(chart.get(), &depth), 1);
    EXPECT_EQ(runPass(chart.get(), 1, 1), 1);
    EXPECT_TRUE(barsOf(chart.get()).empty());
    EXPECT_FALSE(chart->stateFlags & chartstate::error);
}

TEST(CategoryBars, BadInputNeverCrashes) {
    struct Case {
        const char* name;
        std::vector<std::vector<double>> columns;
        double width;
        int16_t facets;
    };
    const Case cases[] = {
        {"empty store", {}, 80, 4},
        {"all values missing", {{M, M}, {M, M}}, 80, 4},
        {"width 0", {{1, 2}, {3, 4}}, 0, 4},
        {"width 1000", {{1, 2}, {3, 4}}, 1000, 4},
        {"facets 0", {{1, 2}, {3, 4}}, 80, 0},
        {"facets 1000", {{1, 2}, {3, 4}}, 80, 1000},
    };
    for (uint32_t kindBit : {baroption::stackedBars, baroption::sideBySideBars, baroption::rangeBars}) {
        for (const Case& c : cases) {
            // Block bars with a trapezoid section bring the facet count into play as well as the
            // width.
            RenderChartPtr chart = makeBarChart(c.columns, kindBit | baroption::blockBars, 2);
            for (int k = 1; k <= 2; ++k) {
                chart->slots[k].shapeValues[barfield::barWidthPercent] = c.width;
                chart->slots[k].cornerCount = c.facets;
                chart->slots[k].sectionShape = barshape::trapezoid;
                // Both curves read column 2, which also gives range bars a start column. In the
                // empty store that column does not exist, so the column number has to be checked
                // against the store.
                chart->slots[k].yColumn = 2;
            }
            int32_t depth = 0;
            EXPECT_EQ(drawBarPasses(chart.get(), &depth), 1) << c.name;
            // A second pass over the same chart, also for curves that are not stacked. It must
            // cope with the primitives and curve marks the first one left.
            EXPECT_EQ(runPass(chart.get(), 1, 1), 1) << c.name;
        }
    }
}

TEST(CategoryBars, OldChartsConvertTheirStackedLabelBitsOnADescendingAxis) {
    struct Case {
        int16_t version;
        uint32_t expect;
    };
    // The step lies between versions 75 and 76: the older chart has its label position turned from
    // above to below2 on the descending axis, the newer one keeps it. The low bit 0x01 is carried
    // over in both.
    const Case cases[] = {{75, labeloption::below2 | 0x01}, {76, labeloption::above | 0x01}};
    for (const Case& c : cases) {
        RenderChartPtr chart = makeBarChart({{1, 2}}, baroption::stackedBars, 1);
        chart->version = c.version;
        chart->axes[3].minimum = 10;
        chart->axes[3].maximum = 0;
        chart->slots[1].options3 = labeloption::above | 0x01;
        ASSERT_EQ(runPass(chart.get(), 1, 1), 1) << c.version;
        EXPECT_EQ(chart->slots[1].options3, c.expect) << c.version;
    }
}

TEST(CategoryBars, FailedAllocationsSetTheErrorBitAndKeepTheBars) {
    // Each round lets a later allocation fail, until a run needs fewer than failAt and gets
    // through. That last round checks the complete drawing of two curves in three rows and ends
    // the loop.
    for (int32_t failAt = 1; failAt <= 40; ++failAt) {
        RenderChartPtr chart = makeBarChart({{1, 2, 3}, {2, 3, 4}}, baroption::sideBySideBars, 2);
        int32_t depth = 0;
        // Armed only after the chart is built, so the count covers the drawing alone. The outcome
        // is read before the counter is set back to 0, and that happens before the checks, which
        // may leave the round early.
        failAllocation(failAt);
        const int16_t ok = drawBarPasses(chart.get(), &depth);
        const bool failed = allocationFailed();
        failAllocation(0);
        if (!failed) {
            EXPECT_EQ(ok, 1) << failAt;
            EXPECT_EQ(barsOf(chart.get()).size(), 6u);
            break;
        }
        EXPECT_EQ(ok, 0) << failAt;
        EXPECT_TRUE(chart->stateFlags & chartstate::error) << failAt;
    }
}

} // namespace

// ---- depth charts, 3-D blocks, bars at numeric X, result tables ----------

namespace {

// The row a primitive belongs to: rows stand at x = row * 10000.
int32_t rowOf(const EmittedPrimitive& p) {
    // The mean x of the points, rounded to the nearest category: corners at 6000 and 14000 give
    // 10000 and so row 1. The sum is 64 bits wide because many coordinates could overflow 32. The
    // primitive must have points, or the division is by zero.
    int64_t sum = 0;
    for (const ChartPoint& q : p.points) sum += q.x;
    return static_cast<int32_t>((sum / static_cast<int64_t>(p.points.size()) + 5000) / 10000);
}

// The rows in the order their bars were drawn (a row once per run of its
// primitives).
std::vector<int32_t> rowOrder(const Chart* chart) {
    // Only neighbouring repeats are merged. A row whose faces are split by another row appears
    // twice, so a check of the length also catches solids that are mixed up.
    std::vector<int32_t> order;
    for (const EmittedPrimitive& p : drawnPrimitives(chart)) {
        if (!isBarPrimitive(p) || p.points.empty()) continue;
        const int32_t row = rowOf(p);
        if (order.empty() || order.back() != row) order.push_back(row);
    }
    return order;
}

void makeBlocks(Chart* chart, int32_t curves) {
    for (int k = 1; k <= curves; ++k) chart->slots[k].options |= baroption::blockBars;
}

} // namespace

TEST(CategoryBars, DepthChartSegmentsAreMergedBottomFirstAtTheirCurvesDepth) {
    // Curve 1 from 0 up to 3, curve 2 from 3 down to -2: curve 2 reaches
    // lower and comes first in the output.
    RenderChartPtr chart = makeBarChart({{3}, {-5}}, baroption::stackedBars, 2);
    chart->axes[3].minimum = -10; // value 0 at y 50000
    // Twenty values over 10 cm are 0.5 cm each, so the scale factor has to follow the new minimum.
    chart->axes[3].scaleFactor = 0.5;
    chart->kindFlags |= baroption::depthChart;
    makeBlocks(chart.get(), 2);
    chart->slots[2].depthOffset = 0.5;
    int32_t depth = 5000;
    ASSERT_EQ(runPassAt(chart.get(), 1, 1, &depth), 1);
    std::vector<int16_t> ids;
    int32_t zLo = INT32_MAX, zHi = INT32_MIN;
    for (const EmittedPrimitive& p : drawnPrimitives(chart.get())) {
        if (!isBarPrimitive(p)) continue;
        // A solid is several faces with the same id; merging neighbours leaves one entry per run,
        // so {23, 22} also proves that the faces of the two curves are not mixed.
        if (ids.empty() || ids.back() != p.elementId) ids.push_back(p.elementId);
        if (p.elementId != 23) continue;
        for (const ChartPoint& q : p.points) zLo = std::min(zLo, q.z), zHi = std::max(zHi, q.z);
    }
    EXPECT_EQ(ids, (std::vector<int16_t>{23, 22}));
    // The slot of a bar is 100 - 80 + 80 % of the category (10000): the
    // solid of curve 2 stands at 5000 + 5000 + 0.5 cm, its depth 8000.
    EXPECT_EQ(zLo + zHi, 2 * 15000);
    EXPECT_EQ(zHi - zLo, 8000);
    EXPECT_EQ(depth, 20000); // its centre plus half a slot
}

TEST(CategoryBars, BlockBarsTurnThePaintersOrderWhereTheViewAsksForIt) {
    struct Case {
        const char* name;
        double angleX, angleY;
        int16_t projection;
        uint32_t kindFlags;
        size_t turnedAt; // the index of the last row in the order of drawing
    };
    const Case cases[] = {
        {"front view: first to last", 0.0, 0.0, projectionkind::none, baroption::depthChart, 8},
        {"turned view: from the far end", 0.35, 0.6, projectionkind::none, baroption::depthChart, 0},
        {"turned view outside a depth chart", 0.35, 0.6, projectionkind::none, 0, 0},
        // Seen from the middle, the bars right of it turn their backs the
        // other way: rows 1 to 4, then 9 down to 5.
        {"central projection: from both ends", 0.0, 0.0, projectionkind::central, baroption::depthChart, 4},
    };
    for (const Case& c : cases) {
        RenderChartPtr chart = makeBarChart({{1, 2, 3, 4, 5, 6, 7, 8, 9}}, baroption::stackedBars, 1);
        chart->kindFlags |= c.kindFlags;
        chart->view.angles[0] = c.angleX;
        chart->view.angles[1] = c.angleY;
        chart->view.viewFlag = c.projection;
        chart->view.extents[0] = chart->view.extents[1] = 0; // the eye above the middle
        chart->view.extents[2] = 400000;
        makeBlocks(chart.get(), 1);
        ASSERT_EQ(runPass(chart.get(), 1, 1), 1) << c.name;
        const std::vector<int32_t> order = rowOrder(chart.get());
        const std::string shown = ::testing::PrintToString(order);
        ASSERT_EQ(order.size(), 9u) << c.name << " " << shown;
        // Rows 1 .. r - 1 first, then 9 down to r: the bar nearest the
        // viewer comes last.
        const size_t last = static_cast<size_t>(std::find(order.begin(), order.end(), 9) - order.begin());
        EXPECT_EQ(last, c.turnedAt) << c.name << " " << shown;
        for (size_t i = 0; i < order.size(); ++i) {
            const int32_t expected = i < last ? static_cast<int32_t>(i) + 1 : 9 - static_cast<int32_t>(i - last);
            EXPECT_EQ(order[i], expected) << c.name << " " << shown;
        }
    }
}

TEST(CategoryBars, ATurnedDepthChartVisitsTheRowsLastToFirst) {
    RenderChartPtr chart = makeBarChart({{1, 2, 3}}, baroption::stackedBars, 1);
    chart->kindFlags |= baroption::depthChart;
    // The flag alone reverses the rows here: the axis limits are unchanged and the bars are not
    // blocks, so neither a descending axis nor the view angles play a part.
    chart->stateFlags |= chartstate::turned;
    ASSERT_EQ(runPass(chart.get(), 1, 1), 1);
    EXPECT_EQ(rowOrder(chart.get()), (std::vector<int32_t>{3, 2, 1}));
}

TEST(CategoryBars, BlockBarsOutsideADepthChartAreSolidsAtTheDepthCursor) {
    struct Case {
        const char* name;
        int16_t facets;
        bool solid;
    };
    const Case cases[] = {{"four facets", 4, true}, {"no facets: drawn flat", 0, false}};
    for (const Case& c : cases) {
        RenderChartPtr chart = makeBarChart({{4}}, baroption::stackedBars, 1);
        makeBlocks(chart.get(), 1);
        chart->slots[1].cornerCount = c.facets;
        int32_t depth = 3000;
        ASSERT_EQ(runPassAt(chart.get(), 1, 1, &depth), 1) << c.name;
        int32_t zLo = INT32_MAX, zHi = INT32_MIN;
        size_t faces = 0;
        for (const EmittedPrimitive& p : drawnPrimitives(chart.get())) {
            if (!isBarPrimitive(p)) continue;
            ++faces;
            for (const ChartPoint& q : p.points) zLo = std::min(zLo, q.z), zHi = std::max(zHi, q.z);
        }
        if (c.solid) {
            EXPECT_EQ(faces, 5u) << c.name; // four sides and the top
            // 80 % of a category gives the depth, laid evenly around the cursor: from -1000 to
            // 7000 for a cursor at 3000.
            EXPECT_EQ(zHi - zLo, 8000) << c.name;
            EXPECT_EQ(zLo + zHi, 2 * 3000) << c.name;
        } else {
            EXPECT_EQ(faces, 1u) << c.name;
            EXPECT_EQ(zLo, 3000) << c.name;
            EXPECT_EQ(zHi, 3000) << c.name;
        }
        // Outside a depth chart the cursor is only read. In a depth chart the pass moves it on
        // behind the solids it has drawn.
        EXPECT_EQ(depth, 3000) << c.name;
    }
}

TEST(CategoryBars, MoreCurvesThanSlotsDrawTheSlotsOnly) {
    std::vector<std::vector<double>> columns(40, std::vector<double>{1});
    RenderChartPtr chart = makeBarChart(columns, baroption::sideBySideBars, 32);
    // The count is raised only afterwards because makeBarChart fills one slot per curve and the
    // chart has 32 of them. The pass has to limit the count itself, or it would read curves past
    // the last slot.
    chart->curveCount = 40;
    int32_t depth = 0;
    ASSERT_EQ(drawBarPasses(chart.get(), &depth), 1);
    EXPECT_EQ(barsOf(chart.get()).size(), 32u);
}

TEST(CategoryBars, EveryCurveOfTheArraysReadsItsOwnColumn) {
    // Curve 1 has interval bars only: it holds column 1 of the side-by-side
    // arrays without drawing on row categories; curve 2 reads column 2.
    RenderChartPtr chart = makeBarChart({{7}, {3}}, baroption::sideBySideBars, 2);
    // Replaces the options, so the side-by-side bit is gone as well. If the arrays left this curve
    // out, curve 2 would move up to column 1 and its bar would reach 70000 instead of 30000.
    chart->slots[1].options = baroption::barCurve | baroption::intervalBars;
    int32_t depth = 0;
    ASSERT_EQ(drawBarPasses(chart.get(), &depth), 1);
    const std::vector<Bar> bars = barsOf(chart.get());
    ASSERT_EQ(bars.size(), 1u);
    EXPECT_EQ(bars[0].elementId, 23);
    EXPECT_EQ(bars[0].top, 30000);
}

TEST(CategoryBars, BarsAtNumericXSpanToTheNextX) {
    struct Case {
        const char* name;
        bool reversed;
    };
    for (const Case& c : {Case{"ascending axis", false}, Case{"descending axis reaches row 1", true}}) {
        // X 1, 3, 4, missing, 6; the bar of rows i..j has the value of i.
        RenderChartPtr chart =
            makeBarChart({{1, 3, 4, M, 6}, {2, 5, 1, 9, 8}}, baroption::sideBySideBars | baroption::intervalBars, 1);
        chart->layoutFlags &= ~baroption::rowCategories;
        chart->slots[1].xColumn = 1;
        chart->slots[1].yColumn = 2;
        if (c.reversed) {
            chart->axes[0].minimum = 10;
            chart->axes[0].maximum = 0;
            chart->axes[0].scaleFactor = -1;
        }
        int32_t depth = 0;
        ASSERT_EQ(drawBarPasses(chart.get(), &depth), 1) << c.name;
        std::vector<Bar> bars = barsOf(chart.get());
        // Sorted by left edge, so the test does not depend on the order of drawing in either
        // direction.
        std::sort(bars.begin(), bars.end(), [](const Bar& a, const Bar& b) { return a.left < b.left; });
        ASSERT_EQ(bars.size(), 3u) << c.name;
        const int32_t x1 = mapAxisValue(chart.get(), 1, &chart->axes[0]);
        const int32_t x3 = mapAxisValue(chart.get(), 3, &chart->axes[0]);
        const int32_t x4 = mapAxisValue(chart.get(), 4, &chart->axes[0]);
        const int32_t x6 = mapAxisValue(chart.get(), 6, &chart->axes[0]);
        const std::vector<std::pair<int32_t, int32_t>> spans =
            c.reversed ? std::vector<std::pair<int32_t, int32_t>>{{x6, x4}, {x4, x3}, {x3, x1}}
                       : std::vector<std::pair<int32_t, int32_t>>{{x1, x3}, {x3, x4}, {x4, x6}};
        // A bar keeps the value of its earlier row even when the axis runs the other way. From
        // left to right the descending axis therefore shows the values 1, 5 and 2.
        const int32_t tops[] = {c.reversed ? 10000 : 20000, 50000, c.reversed ? 20000 : 10000};
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(bars[i].left, spans[i].first) << c.name << " " << i;
            EXPECT_EQ(bars[i].right, spans[i].second) << c.name << " " << i;
            EXPECT_EQ(bars[i].bottom, 0) << c.name << " " << i;
            EXPECT_EQ(bars[i].top, tops[i]) << c.name << " " << i;
        }
        EXPECT_TRUE(chart->slots[1].legendSymbolWord & 0x10000) << c.name;
    }
}

TEST(CategoryBars, StackedBarsAtNumericXStackInDrawingUnits) {
    RenderChartPtr chart = makeBarChart({{1, 2}, {2, 3}, {1, 4}}, baroption::stackedBars, 2);
    chart->layoutFlags &= ~baroption::rowCategories;
    for (int k = 1; k <= 2; ++k) {
        chart->slots[k].xColumn = 1;
        chart->slots[k].yColumn = k + 1;
    }
    ASSERT_EQ(runPass(chart.get(), 1, 1), 1);
    const std::vector<Bar> bars = barsOf(chart.get());
    // Two rows make a single span from X 1 to 2, so there is one bar per curve. Curve 2 starts at
    // y 20000, where curve 1 ended, and adds its value 1; the values of row 2 are not drawn.
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_EQ(bars[0].bottom, 0);
    EXPECT_EQ(bars[0].top, 20000);
    EXPECT_EQ(bars[1].bottom, 20000);
    EXPECT_EQ(bars[1].top, 30000);
    EXPECT_EQ(bars[0].left, 10000);
    EXPECT_EQ(bars[0].right, 20000);
}

TEST(CategoryBars, FailedAllocationsInADepthChartLeakNothing) {
    for (int32_t failAt = 1; failAt <= 200; ++failAt) {
        RenderChartPtr chart = makeBarChart({{1, 2, 3}, {2, 3, 4}}, baroption::stackedBars, 2);
        chart->kindFlags |= baroption::depthChart;
        makeBlocks(chart.get(), 2);
        // Two different solids and a turned view take the drawing through more steps than plain
        // bars do, hence the higher limit on the rounds.
        chart->slots[2].sectionShape = barshape::trapezoid;
        chart->slots[1].sectionShape = barsolid::hollowPrism;
        chart->view.angles[1] = 0.6;
        int32_t depth = 0;
        failAllocation(failAt);
        const int16_t ok = runPassAt(chart.get(), 1, 1, &depth);
        const bool failed = allocationFailed();
        failAllocation(0);
        if (!failed) {
            EXPECT_EQ(ok, 1) << failAt;
            EXPECT_EQ(rowOrder(chart.get()).size(), 3u);
            break;
        }
        EXPECT_EQ(ok, 0) << failAt;
        EXPECT_TRUE(chart->stateFlags & chartstate::error) << failAt;
    }
}

namespace {

// A result table for the chart, in the program's texts.
struct ResultTable {
    TableDocument* doc = nullptr;
    explicit ResultTable(Chart* chart) {
        // Static, so the library is opened once for the process; later tables check the stored
        // result again.
        static const int16_t libraryOpen = openResLib(QAVO_BINARY_DIR "/shell/QAVO.LIB");
        EXPECT_EQ(libraryOpen, 1);
        // The preferences are shared by the whole program, so they are reset before the document
        // is made; settings from an earlier test could otherwise change the cell texts.
        tablePreferences = TablePreferences{};
        doc = newTableDocument();
        chart->resultTable = doc;
        chart->stateFlags |= chartstate::resultsToTable;
    }
    ~ResultTable() { deleteTableDocument(doc); }
    // A cell without text reads as an empty string, so a missing value can be compared with ""
    // directly.
    std::string cell(int32_t line, int32_t column) const {
        const char* text = getCellText(doc, line, column);
        return text ? text : "";
    }
};

void nameStore(Chart* chart, const std::vector<const char*>& columns) {
    ChartDataStore& s = chart->dataStore;
    s.rowNames = static_cast<char**>(allocMem(static_cast<int32_t>(sizeof(char*)) * (s.rows + 1)));
    s.columnNames = static_cast<char**>(allocMem(static_cast<int32_t>(sizeof(char*)) * (s.columns + 1)));
    // The new arrays are filled with null first, because setString is given the address of each
    // pointer and must not find an undefined one. Entry 0 stays null, as names count from 1 like
    // the cells.
    for (int32_t r = 0; r <= s.rows; ++r) s.rowNames[r] = nullptr;
    for (int32_t c = 0; c <= s.columns; ++c) s.columnNames[c] = nullptr;
    for (int32_t r = 1; r <= s.rows; ++r) setString(&s.rowNames[r], ("Städte " + std::to_string(r)).c_str());
    for (int32_t c = 1; c <= s.columns; ++c) {
        setString(&s.columnNames[c], columns[c - 1]);
        s.cells[0][c] = c % 2 ? 1 : 8; // YL, YR
    }
}

} // namespace

TEST(CategoryBars, DrawnCurvesWriteTheirColumnsIntoTheResultTable) {
    struct Case {
        const char* name;
        uint32_t kindBits;
        bool range;
        std::vector<std::vector<std::string>> columns; // header, then the rows
    };
    // Curve 2 asks for the table too but is already marked as written, so its columns do not
    // appear. Curve 1 adds one column after the row names, or two for a range. Its missing value
    // in row 2 becomes an empty cell.
    const Case cases[] = {
        {"side by side: row names, then the Y column of the curve that asks",
         baroption::sideBySideBars,
         false,
         {{"", "Städte 1", "Städte 2"}, {"Äpfel", "1.5", ""}}},
        {"range bars: the start column under the legend text, then the Y column",
         baroption::rangeBars,
         true,
         {{"", "Städte 1", "Städte 2"}, {"Spanne", "1.5", ""}, {"Birnen", "2", "4"}}},
    };
    for (const Case& c : cases) {
        RenderChartPtr chart = makeBarChart({{1.5, M}, {2, 4}, {3, 1}, {5, 6}}, c.kindBits, 2, c.range);
        nameStore(chart.get(), {"Äpfel", "Birnen", "Kirschen", "Pflaumen"});
        ResultTable table(chart.get());
        chart->slots[1].options5 |= baroption::curveToTable;
        chart->slots[2].options5 |= baroption::curveToTable | baroption::curveInTable; // written before
        setString(&chart->slots[1].legendText, "Spanne");
        int32_t depth = 0;
        ASSERT_EQ(drawBarPasses(chart.get(), &depth), 1) << c.name;
        // The result column counts the row names as well: 2 after the side-by-side case and 3
        // after the range bars.
        EXPECT_EQ(chart->resultColumn, static_cast<int32_t>(c.columns.size())) << c.name;
        for (size_t col = 0; col < c.columns.size(); ++col)
            for (size_t line = 0; line < c.columns[col].size(); ++line)
                EXPECT_EQ(table.cell(static_cast<int32_t>(line), static_cast<int32_t>(col)), c.columns[col][line])
                    << c.name << " column " << col << " line " << line;
        EXPECT_EQ(table.doc->columnRecords[1].roleKind, ColumnRole::y) << c.name;
    }
}

TEST(CategoryBars, AResultTableThatCannotBeWrittenFailsThePass) {
    RenderChartPtr chart = makeBarChart({{1, 2}}, baroption::sideBySideBars, 1);
    chart->stateFlags |= chartstate::resultsToTable; // but no table
    // Output is asked for both in the chart and in the curve, but there is no document to take it.
    // Unlike a chart without bars, this makes the pass return 0 and set the error bit.
    chart->slots[1].options5 |= baroption::curveToTable;
    int32_t depth = 0;
    EXPECT_EQ(drawBarPasses(chart.get(), &depth), 0);
    EXPECT_TRUE(chart->stateFlags & chartstate::error);
}

TEST(CategoryBars, MarkerBarsAreOneRectangleEach) {
    for (uint32_t block : {0u, static_cast<uint32_t>(baroption::blockBars)}) {
        RenderChartPtr chart = makeBarChart({{2, 3}}, baroption::stackedBars | baroption::rectBarOption | block, 1);
        // With this word set the block option no longer builds solids: both rounds expect exactly
        // one flat polygon per value, 8000 units wide around its row.
        chart->slots[1].shapeWords[2] = 1; // markerBars
        ASSERT_EQ(runPass(chart.get(), 1, 1), 1);
        const std::vector<Bar> bars = barsOf(chart.get());
        ASSERT_EQ(bars.size(), 2u) << block;
        EXPECT_EQ(bars[0].left, 6000) << block;
        EXPECT_EQ(bars[0].right, 14000) << block;
        EXPECT_EQ(bars[1].top, 30000) << block;
        for (const EmittedPrimitive& p : drawnPrimitives(chart.get())) {
            if (isBarPrimitive(p)) {
                EXPECT_EQ(p.kind, primkind::polygon) << block;
            }
        }
    }
}

} // namespace categorybars_test
