// The painting order of a flat chart's filled curve areas: every area before
// whatever else the curves drew, the largest first, the lines that belong to
// a moved face moving with it; and the measure of what an area covers.
#include "chart/layout/areaorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chart/layout/curveoptions.h"
#include "chart/layout/elementregistry.h"
#include "chart/layout/emitstate.h"
#include "chart/layout/emitters.h"
#include "chart/model/chart.h"
#include "graph/model/recordlist.h"
#include "outputfixture.h"

namespace areaorder_test {
namespace {

// The midpoint rule of the measure is exact for straight edges whose
// corners lie on the boundaries of its rows (the range cut in 128).
TEST(AreaOrder, TheMeasureCountsWhatAFillCovers) {
    struct Case {
        const char* name;
        std::vector<ChartPoint> ring;
        double area;
    };
    const Case cases[] = {
        {"a square", {{0, 0, 0, 0}, {100000, 0, 0, 0}, {100000, 100000, 0, 0}, {0, 100000, 0, 0}}, 1e10},
        {"a triangle", {{0, 0, 0, 0}, {100000, 0, 0, 0}, {0, 100000, 0, 0}}, 5e9},
        // Two triangles that meet at a point: the signed sum of the edges
        // (0) would have called this fill the smallest of all.
        {"a bow tie", {{0, 0, 0, 0}, {100000, 100000, 0, 0}, {100000, 0, 0, 0}, {0, 100000, 0, 0}}, 5e9},
        // An area down to a baseline (y 50000) of a curve that falls
        // through it: a lobe above the baseline and one below.
        {"an area crossing its baseline",
         {{0, 50000, 0, 0}, {100000, 50000, 0, 0}, {100000, 0, 0, 0}, {0, 100000, 0, 0}},
         2.5e9},
        {"two points", {{0, 0, 0, 0}, {100000, 100000, 0, 0}}, 0},
        {"a flat outline", {{0, 5, 0, 0}, {100000, 5, 0, 0}, {50000, 5, 0, 0}}, 0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(measureCoveredArea(c.ring.data(), static_cast<int32_t>(c.ring.size())), c.area, 1) << c.name;
}

// The output of a curve pass over three curves drawn from the last to the
// first (after an axis line): each area curve's fill and a mark or line on
// top of it. Curve 2 is the largest, curve 1 the next, curve 3 the
// smallest; curve 2's fill owns a line (its outline edge).
class AreaOrderPass : public ::testing::Test {
protected:
    void SetUp() override {
        runs.clear();
        chart = makeOutputChart();
        Chart* c = chart.get();
        for (int32_t n = 1; n <= 3; ++n) c->slots[n].options = curveoption::line | curveoption::areaFill;
        setAttributes(c, &kTestLine, nullptr);
        setElementId(c, 4, 0);
        emitLine(c, 0, 0, 0, 0, 100000, 0); // the axis
        runs.push_back(drawCurve(3, 20000, [&] { emitMarker(c, 10000, 10000, 0, 300); }));
        runs.push_back(drawCurve(2, 90000, [&] {
            setLineSegmentValue(c, ownerOfCurve2);
            emitLine(c, 0, 90000, 0, 100000, 90000, 0);
            setLineSegmentValue(c, 0);
        }));
        runs.push_back(drawCurve(1, 50000, [&] {
            // The filled quadrilateral of an error bar (another part of
            // the curve) stays where it was drawn.
            setElementId(c, 1022, 0);
            setAttributes(c, &kTestLine, &kTestFill);
            setDrawFlags(c, 0x0208);
            const int32_t quad[12] = {0, 0, 0, 100000, 0, 0, 100000, 100000, 0, 0, 100000, 0};
            emitQuad(c, quad);
        }));
    }

    // A curve's filled area from 0 up to `top` across the plot, then what
    // else it draws.
    template <typename Rest>
    CurveOutputRun drawCurve(int32_t n, int32_t top, Rest rest) {
        Chart* c = chart.get();
        const int32_t first = countPrimitives(c) + 1;
        setElementId(c, static_cast<int16_t>(21 + n), 0);
        setAttributes(c, &kTestLine, &kTestFill);
        setDrawFlags(c, 0x0208);
        const ChartPoint ring[4] = {{0, 0, 0, 0}, {100000, 0, 0, 0}, {100000, top, 0, 0}, {0, top, 0, 0}};
        const int32_t fill = emitPointPrimitive(c, ring, 4, primkind::polygon, 1);
        if (n == 2) ownerOfCurve2 = fill;
        setDrawFlags(c, 0x0801);
        setAttributes(c, &kTestLine, nullptr);
        rest();
        return {n, first, countPrimitives(c)};
    }

    // Each primitive as "id kind", in list order.
    std::vector<std::string> listed() {
        std::vector<std::string> out;
        for (int32_t i = 1; i <= countPrimitives(chart.get()); ++i) {
            const ChartPrimitive* p = getPrimitive(chart.get(), i);
            out.push_back(std::to_string(p->elementId) + " " + std::to_string(primitiveKind(p)));
        }
        return out;
    }

    ChartPtr chart;
    std::vector<CurveOutputRun> runs;
    int32_t ownerOfCurve2 = 0;
};

TEST_F(AreaOrderPass, TheAreasComeFirstLargestFirstAndTheirLinesFollowThem) {
    ASSERT_EQ(paintAreasLargestFirst(chart.get(), 2, runs), 1);
    // The axis; the fills of curves 2, 1, 3; then curve 3's marker, curve
    // 2's line, curve 1's error bar, in the order they were drawn.
    EXPECT_EQ(listed(), (std::vector<std::string>{"4 1", "23 7", "22 7", "24 7", "24 3", "23 1", "1022 2"}));
    const ChartPrimitive* line = getPrimitive(chart.get(), 6);
    EXPECT_EQ(line->ownerIndex, 2) << "the line still names curve 2's fill";
    EXPECT_FALSE(chart->stateFlags & chartstate::error);
}

// What does not move: the areas of a chart in depth (its depth orders its
// faces), the fills of curves that are no areas (bars), and anything before
// the pass.
TEST_F(AreaOrderPass, ChartsInDepthBarsAndWhatCameBeforeThePassKeepTheirOrder) {
    const std::vector<std::string> drawn = listed();
    struct Case {
        const char* name;
        void (*change)(Chart* chart);
    };
    const Case cases[] = {
        {"in depth", [](Chart* c) { c->kindFlags |= 0x1; }},
        {"bars",
         [](Chart* c) {
             for (int32_t n = 1; n <= 3; ++n) c->slots[n].options |= curveoption::barCurve;
         }},
        {"lines without fills",
         [](Chart* c) {
             for (int32_t n = 1; n <= 3; ++n) c->slots[n].options &= ~curveoption::areaFill;
         }},
    };
    for (const Case& k : cases) {
        SetUp();
        k.change(chart.get());
        ASSERT_EQ(paintAreasLargestFirst(chart.get(), 2, runs), 1) << k.name;
        EXPECT_EQ(listed(), drawn) << k.name;
    }
    // Only the runs from `first` on: with the pass starting after curve 3's
    // output, curve 3's fill stays first.
    SetUp();
    ASSERT_EQ(paintAreasLargestFirst(chart.get(), runs[1].first, runs), 1);
    EXPECT_EQ(listed(), (std::vector<std::string>{"4 1", "24 7", "24 3", "23 7", "22 7", "23 1", "1022 2"}));
}

} // namespace
} // namespace areaorder_test
