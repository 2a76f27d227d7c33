// The charts of a document as their chart-part elements show them:
// collecting them by the selection of their parts, selecting whole charts,
// the chart at a point, axis bounds, flagged curves and the kinds that take
// dropped data files.
#include <gtest/gtest.h>

#include <vector>

#include "chart/model/chartcollect.h"
#include "chartparts_fixture.h"

namespace {

// Puts chart-part elements on a page, selects some of them and checks which charts, bounds and
// counts the chart functions derive from them. The elements carry the part number, rectangle and
// selection flags, while the document's chart list gives the order of the results. Two helpers run
// a collecting function on a temporary array and return its pointers as a vector, which a test can
// compare in one step. The last test needs no document and sets flags on a bare chart.
class ChartCollectTest : public ChartPartsTest {
protected:
    // The collecting function is a parameter because collectCharts and collectSelectedCharts share
    // one signature. The pointers are copied out before the array is freed; the charts stay with
    // the document.
    std::vector<Chart*> collected(int16_t (*collect)(GraphDocument*, DynArray*)) {
        DynArray charts{};
        initArray(&charts, sizeof(Chart*));
        EXPECT_EQ(collect(d, &charts), 1);
        std::vector<Chart*> out;
        for (int32_t i = 0; i < charts.count; ++i) out.push_back(static_cast<Chart*>(getArrayPtr(&charts, i)));
        freeArray(&charts);
        return out;
    }
    std::vector<Chart*> marked(int16_t skipWhole) {
        DynArray charts{};
        initArray(&charts, sizeof(Chart*));
        EXPECT_EQ(collectMarkedCharts(d, &charts, skipWhole), 1);
        std::vector<Chart*> out;
        for (int32_t i = 0; i < charts.count; ++i) out.push_back(static_cast<Chart*>(getArrayPtr(&charts, i)));
        freeArray(&charts);
        return out;
    }
};

TEST_F(ChartCollectTest, ChartsAreCollectedOnceInListOrderBySelectionOfTheirParts) {
    Chart* a = addChart();
    Chart* b = addChart();
    Chart* c = addChart(); // no part: never collected
    (void)c;
    // b's parts come first in the group registry; the list order holds.
    GraphElement* bWhole = addPart(b, 20000, {0, 0, 1000, 1000});
    GraphElement* bCurve = addPart(b, 10022, {100, 100, 100, 100}, 3);
    GraphElement* aTitle = addPart(a, 20001, {2000, 0, 500, 100});
    GraphElement* aAxis = addPart(a, 30001, {2000, 200, 500, 100}, 4);
    // The title and the axis become members of a whole-chart container, so selecting the container
    // reaches them only as members.
    GraphElement* whole = wrapInPart(a, 20000, {aTitle, aAxis});
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(collected(collectCharts), (std::vector<Chart*>{a, b}));
    EXPECT_TRUE(collected(collectSelectedCharts).empty());
    EXPECT_EQ(isChartPartSelected(d), 0);

    // A member selected through its container counts as selected, but not
    // as marked; a locked part counts for neither.
    setElementSelected(d, whole, 1);
    setElementSelected(d, bCurve, 1);
    // The flag is set after the selection, so the curve is selected and locked at once, and b must
    // still be left out.
    bCurve->flags |= elementflag::locked;
    EXPECT_EQ(collected(collectSelectedCharts), std::vector<Chart*>{a});
    EXPECT_EQ(isChartPartSelected(d), 1);
    EXPECT_EQ(marked(0), std::vector<Chart*>{a});
    // Without the whole-chart containers, a's marked part does not count.
    EXPECT_TRUE(marked(1).empty());
    // Clearing the lock is enough to bring b back, because its curve was still selected.
    bCurve->flags &= static_cast<uint8_t>(~elementflag::locked);
    EXPECT_EQ(marked(1), std::vector<Chart*>{b});
    (void)bWhole;
}

TEST_F(ChartCollectTest, SelectingAChartSelectsItsTopLevelPartsOnly) {
    Chart* a = addChart();
    Chart* b = addChart();
    GraphElement* title = addPart(a, 20001, {0, 0, 100, 100});
    GraphElement* inner = addPart(a, 10022, {200, 0, 100, 100}, 3);
    GraphElement* legend = wrapInPart(a, 22000, {inner});
    GraphElement* other = addPart(b, 20000, {500, 500, 100, 100});
    // One of a's two top-level parts is selected beforehand, so the check for all parts must still
    // say 0.
    setElementSelected(d, title, 1);

    DynArray charts{};
    initArray(&charts, sizeof(Chart*));
    appendArrayItem(&charts, &a);
    EXPECT_EQ(areChartPartsAllSelected(d, &charts), 0);
    EXPECT_EQ(selectChartParts(d, a, 0), 1);
    EXPECT_NE(legend->flags & elementflag::selected, 0);
    EXPECT_EQ(inner->flags & elementflag::selected, 0) << "a member goes with its container";
    EXPECT_NE(inner->flags & elementflag::memberSelected, 0);
    EXPECT_EQ(other->flags & elementflag::selected, 0);
    EXPECT_EQ(areChartPartsAllSelected(d, &charts), 1);
    // The count is 2 for title and legend: the title, already selected, is not counted twice, and
    // the member inside the legend is not counted at all.
    EXPECT_EQ(d->selectedCount, 2);

    // A null chart selects every chart with a marked part.
    deselectAll(d);
    // Only b has a marked part now, so the call with a null chart must leave a's legend alone.
    setElementSelected(d, other, 1);
    EXPECT_EQ(selectChartParts(d, nullptr, 0), 1);
    EXPECT_EQ(legend->flags & elementflag::selected, 0);
    EXPECT_NE(other->flags & elementflag::selected, 0);
    freeArray(&charts);
}

TEST_F(ChartCollectTest, ChartAtAPointIsThatOfTheHighestGroupNumber) {
    Chart* a = addChart();
    Chart* b = addChart();
    addPart(a, 20000, {0, 0, 1000, 1000});
    addPart(b, 20000, {500, 500, 1000, 1000});
    const struct {
        int32_t x, y;
        // The rectangles cover 0 to 999 and 500 to 1499 on both axes. Point 999 lies in both and
        // goes to b; 1500 is just past b, as right and bottom edges do not belong to a rectangle.
        Chart* chart;
    } cases[] = {{10, 10, a}, {999, 999, b}, {1499, 1499, b}, {1500, 1500, nullptr}, {-1, 0, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(findChartAt(d, c.x, c.y), c.chart);
    }
}

TEST_F(ChartCollectTest, AxisBoundsUniteTheAxisPartsAlone) {
    Chart* a = addChart();
    addPart(a, 30001, {100, 2000, 3000, 200}, 4);
    addPart(a, 30004, {0, 0, 200, 2200}, 4);
    // This title is no axis part; if it counted, the left and top edges would move to -5000.
    addPart(a, 20001, {-5000, -5000, 100, 100});
    Rect r{};
    getChartAxisBounds(d, a, &r);
    EXPECT_EQ(r.x, 0);
    EXPECT_EQ(r.y, 0);
    // The right edge is the larger of 100 + 3000 and 0 + 200, so 3100; the bottom is 2200 from
    // both parts, as 2000 + 200 and 0 + 2200.
    EXPECT_EQ(r.x + r.w, 3100);
    EXPECT_EQ(r.y + r.h, 2200);
    // A chart without axis parts gives an empty rectangle.
    Chart* b = addChart();
    addPart(b, 20000, {0, 0, 10, 10});
    // The rectangle still holds a's bounds, so the zeros show that the function resets it.
    getChartAxisBounds(d, b, &r);
    EXPECT_EQ(r.w, 0);
    EXPECT_EQ(r.h, 0);
}

TEST_F(ChartCollectTest, FlaggedCurvesOfMarkedChartsUnlessAWholeChartPartExists) {
    Chart* a = addChart();
    a->slots[2].options |= 0x10;
    a->slots[32].options |= 0x10;
    a->slots[0].options |= 0x10; // slot 0 is no curve
    GraphElement* curve = addPart(a, 10022, {0, 0, 10, 10}, 3);
    EXPECT_EQ(countFlaggedChartCurves(d), 0) << "nothing marked";
    setElementSelected(d, curve, 1);
    // Slots 2 and 32 count although only the part of one curve is selected: a marked part brings
    // in all flagged curves of its chart.
    EXPECT_EQ(countFlaggedChartCurves(d), 2);
    // The new part belongs to another chart and is not selected, yet its presence alone takes the
    // count to 0.
    addPart(addChart(), 20000, {100, 100, 10, 10});
    EXPECT_EQ(countFlaggedChartCurves(d), 0);
}

TEST(ChartAcceptsDataFiles, KindFlagsDecide) {
    // The answer has three values. Flag 0x8000 alone gives 1, with template option 0x10 it gives
    // 0, and with kind flag 0x04 it gives -1, so a flag that accepts files can be overruled by
    // another.
    const struct {
        uint32_t kindFlags;
        uint32_t templateOptions;
        int16_t answer;
    } cases[] = {
        {0, 0, 0},         {0x80, 0, 1},           {0x10000, 0, 1},           {0x8000, 0, 1},
        {0x8000, 0x10, 0}, {0x8000 | 0x04, 0, -1}, {0x80 | 0x2000000, 0, -1}, {0x100, 0, -1},
        {0x20000, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.kindFlags << " " << c.templateOptions);
        Chart chart{};
        chart.kindFlags = c.kindFlags;
        chart.templateCurve.options = c.templateOptions;
        EXPECT_EQ(chartAcceptsDataFiles(&chart), c.answer);
    }
}

} // namespace
