// The 3-D bar solid: faces, caps, rings and grid lines across the faces.
#include <gtest/gtest.h>

#include <vector>

#include "chart/layout/chartprimitive.h"
#include "chart/layout/valuelist.h"
#include "chart/model/chart.h"
#include "chart/render/barsolid.h"
#include "renderfixture.h"
#include "tests/support/allocfail.h"

namespace {

// The solid reaches from 20000 to 50000 in y. Expected corners below are these centre values plus
// the offsets of the section.
constexpr int32_t kX = 300000, kZ = 7000, kBase = 20000, kHeight = 30000, kTop = kBase + kHeight;

// A square section of half side `r` around the centre (k = 4).
std::vector<ChartPoint> square(int32_t r) {
    // The first corner is repeated at the end, so k corners take k + 1 points. The second number
    // of a point is its offset in depth: it is added to z of the solid, not to y.
    return {{r, r, 0, 0}, {-r, r, 0, 0}, {-r, -r, 0, 0}, {r, -r, 0, 0}, {r, r, 0, 0}};
}

// The solid's settings go into slot 1, which is the one that curve number 1 refers to in the calls
// below. The corner count of 4 has to agree with the five points of square().
RenderChartPtr makeSolidChart(int16_t shape, uint32_t options = 0, uint32_t options5 = 0) {
    RenderChartPtr chart = makeRenderChart();
    ChartCurve& c = chart->slots[1];
    c.sectionShape = shape;
    c.cornerCount = 4;
    c.options = options;
    c.options5 = options5;
    c.fill2.kind = 1;
    return chart;
}

// Keeps the order in which the polygons were stored, which lets the tests address faces, caps and
// rings by index. Grid lines are left out.
std::vector<EmittedPrimitive> polygons(const Chart* chart) {
    std::vector<EmittedPrimitive> out;
    for (EmittedPrimitive& p : drawnPrimitives(chart))
        if (p.kind == primkind::polygon) out.push_back(std::move(p));
    return out;
}

// The match is exact and ignores the position within the outline, so a test need not know at which
// corner a polygon starts.
bool hasPoint(const EmittedPrimitive& p, int32_t x, int32_t y, int32_t z) {
    for (const ChartPoint& q : p.points)
        if (q.x == x && q.y == y && q.z == z) return true;
    return false;
}

TEST(BarSolid, FacesAndCapsOfEachShape) {
    const std::vector<ChartPoint> outer = square(1000), inner = square(600), top = square(400);
    struct Case {
        const char* name;
        int16_t shape;
        uint32_t options, options5;
        bool withTop;
        std::vector<size_t> pointCounts; // of the polygons in order
    };
    // A face has 4 corners and a closing point, so 5, and a cone's triangle has 3 + 1 = 4. A
    // hollow prism gives 4 inner and 4 outer faces, then a ring of 5 + 5 + 1 = 11 points. The
    // outline option adds two polygons of 6 after each ring. The bottom is asked for by a
    // different bit in each shape here: 0x80 for the prism, 0x20 for the truncated cone, 0x10 for
    // the hollow prism.
    const Case cases[] = {
        {"prism", 0, 0, 0, false, {5, 5, 5, 5, 5}},
        {"prism with bottom cap", 0, 0x80, 0, false, {5, 5, 5, 5, 5, 5}},
        {"cone: triangles, no caps", 1, 0x80, 0, false, {4, 4, 4, 4}},
        {"truncated cone", 1, 0x20, 0, true, {5, 5, 5, 5, 5, 5}},
        {"hollow prism: inner, outer, ring", 2, 0, 0, false, {5, 5, 5, 5, 5, 5, 5, 5, 11}},
        {"hollow prism with outlines", 2, 0x10, 0x200000, false, {5, 5, 5, 5, 5, 5, 5, 5, 11, 6, 6, 11, 6, 6}},
        {"unknown shape: faces only", 7, 0x80, 0, false, {5, 5, 5, 5}},
    };
    for (const Case& c : cases) {
        RenderChartPtr chart = makeSolidChart(c.shape, c.options, c.options5);
        // An empty top profile is what makes shape 1 run to a point; with one it becomes a
        // truncated cone with caps.
        emitBarSolid(chart.get(), &chart->axes[3], 1, outer, inner,
                     c.withTop ? std::span<const ChartPoint>(top) : std::span<const ChartPoint>(), kX, kBase, kZ,
                     kHeight);
        std::vector<size_t> counts;
        for (const EmittedPrimitive& p : polygons(chart.get())) counts.push_back(p.points.size());
        EXPECT_EQ(counts, c.pointCounts) << c.name;
    }
}

// The apex lies over the centre, at (kX, kTop, kZ), and belongs to all four triangles. First and
// last point must agree so that each outline is closed.
TEST(BarSolid, ConeFacesMeetAtTheApex) {
    RenderChartPtr chart = makeSolidChart(1);
    const std::vector<ChartPoint> outer = square(1000);
    emitBarSolid(chart.get(), &chart->axes[3], 1, outer, {}, {}, kX, kBase, kZ, kHeight);
    const std::vector<EmittedPrimitive> faces = polygons(chart.get());
    ASSERT_EQ(faces.size(), 4u);
    for (const EmittedPrimitive& f : faces) {
        EXPECT_TRUE(hasPoint(f, kX, kTop, kZ));
        EXPECT_EQ(f.points.front().x, f.points.back().x);
        EXPECT_EQ(f.points.front().z, f.points.back().z);
        EXPECT_EQ(f.elementId, 22);
    }
}

TEST(BarSolid, TruncatedConeTakesItsTopFromTheTopProfile) {
    RenderChartPtr chart = makeSolidChart(1);
    const std::vector<ChartPoint> outer = square(1000), top = square(400);
    emitBarSolid(chart.get(), &chart->axes[3], 1, outer, {}, top, kX, kBase, kZ, kHeight);
    const std::vector<EmittedPrimitive> p = polygons(chart.get());
    // Four faces come first, so index 4 is the top cap. No option asks for the bottom here.
    ASSERT_EQ(p.size(), 5u);
    // The first face starts from the first corner of the section, (r, r). Its lower corner uses
    // the bottom profile's 1000 and its upper one the top profile's 400; the third check rules out
    // a face that rises straight like a prism's.
    EXPECT_TRUE(hasPoint(p[0], kX + 1000, kBase, kZ + 1000));
    EXPECT_TRUE(hasPoint(p[0], kX + 400, kTop, kZ + 400));
    EXPECT_FALSE(hasPoint(p[0], kX + 1000, kTop, kZ + 1000));
    for (const ChartPoint& q : p[4].points) { // the top cap
        EXPECT_EQ(q.y, kTop);
        EXPECT_EQ(std::abs(q.x - kX), 400);
    }
    // Bit 0x40 marks the upper end. The hollow solid's top ring carries it too, and its bottom
    // ring has 0x20 instead.
    EXPECT_TRUE(p[4].drawFlags & 0x40);
}

TEST(BarSolid, HollowRingsFilledOnceAndOutlinedTwice) {
    RenderChartPtr chart = makeSolidChart(2, 0x80, 0x200000);
    const std::vector<ChartPoint> outer = square(1000), inner = square(600);
    emitBarSolid(chart.get(), &chart->axes[3], 1, outer, inner, {}, kX, kBase, kZ, kHeight);
    const std::vector<EmittedPrimitive> p = polygons(chart.get());
    // Eight faces plus two rings of three polygons each: 8 + 2 * 3 = 14. The top group therefore
    // starts at index 8 and the bottom group at 11.
    ASSERT_EQ(p.size(), 14u);
    // Top ring, then bottom ring: one filled polygon of both outlines, then
    // the outer and the inner outline unfilled.
    for (const size_t first : {size_t{8}, size_t{11}}) {
        const int32_t y = first == 8 ? kTop : kBase;
        // Bit 0x08 tells a filled polygon from an outline. One polygon has to contain both the
        // 1000 and the 600 corners, or the hole would be filled over.
        EXPECT_TRUE(p[first].drawFlags & 0x08);
        EXPECT_TRUE(hasPoint(p[first], kX + 1000, y, kZ + 1000));
        EXPECT_TRUE(hasPoint(p[first], kX + 600, y, kZ + 600));
        for (const size_t k : {first + 1, first + 2}) {
            EXPECT_FALSE(p[k].drawFlags & 0x08) << k;
            EXPECT_TRUE(p[k].drawFlags & 0x01) << k;
            // The outer outline comes first, then the inner one, so every point lies 1000 or 600
            // from the centre depending on the index.
            for (const ChartPoint& q : p[k].points) EXPECT_EQ(std::abs(q.x - kX), k == first + 1 ? 1000 : 600);
        }
    }
    EXPECT_TRUE(p[8].drawFlags & 0x40);
    EXPECT_TRUE(p[11].drawFlags & 0x20);
}

TEST(BarSolid, NegativeHeightDrawsTheSameSolidFromBelow) {
    const std::vector<ChartPoint> outer = square(1000);
    RenderChartPtr up = makeSolidChart(0, 0x80);
    RenderChartPtr down = makeSolidChart(0, 0x80);
    // Both calls describe the span from -10000 to 20000: one starts at 20000 - 30000 and goes up,
    // the other starts at 20000 and goes down.
    emitBarSolid(up.get(), &up->axes[3], 1, outer, {}, {}, kX, kBase - kHeight, kZ, kHeight);
    emitBarSolid(down.get(), &down->axes[3], 1, outer, {}, {}, kX, kBase, kZ, -kHeight);
    const std::vector<EmittedPrimitive> a = polygons(up.get()), b = polygons(down.get());
    ASSERT_EQ(a.size(), 6u);
    ASSERT_EQ(a.size(), b.size());
    // Polygons are compared index by index, flags included. A solid that merely looked alike but
    // had its top and bottom caps exchanged, or its corners stored in another order, would fail.
    for (size_t i = 0; i < a.size(); ++i) {
        ASSERT_EQ(a[i].points.size(), b[i].points.size());
        EXPECT_EQ(a[i].drawFlags, b[i].drawFlags);
        for (size_t j = 0; j < a[i].points.size(); ++j) {
            EXPECT_EQ(a[i].points[j].x, b[i].points[j].x);
            EXPECT_EQ(a[i].points[j].y, b[i].points[j].y);
            EXPECT_EQ(a[i].points[j].z, b[i].points[j].z);
        }
    }
}

// Grid positions in cm on the value axis (origin 0): below the base, at the
// base, inside, 19, 18 and 17 units below the top (truncated), above.
void setGrid(Chart* chart) {
    ChartAxis& y = chart->axes[3];
    y.tickSets[0].line.width = 1;
    // One centimetre is 10000 units here, so 4.99815 gives 49981.5, cut to 49981, which is 19
    // below the top at 50000.
    const double cm[] = {1.0, 2.0, 3.0, 4.99815, 4.99825, 4.99835, 6.0};
    for (int32_t i = 0; i < 7; ++i) setValueListItem(chart, &y.tickSets[0].values, i, cm[i]);
}

// A line at the base is drawn, while one 18 units below the top is not: the last height allowed is
// 49981. For the cone the half side of 30000 shrinks by one unit per unit of height, so at 49981
// it is still 19 and the line has a length.
TEST(BarSolid, GridLinesCrossTheFacesUpTo18UnitsBelowTheTop) {
    const std::vector<ChartPoint> outer = square(30000);
    for (const int16_t shape : {int16_t{0}, int16_t{1}}) {
        // Option 0x2000000 asks for the grid lines across the faces.
        RenderChartPtr chart = makeSolidChart(shape, 0, 0x2000000);
        setGrid(chart.get());
        emitBarSolid(chart.get(), &chart->axes[3], 1, outer, {}, {}, kX, kBase, kZ, kHeight);
        const std::vector<EmittedPrimitive> all = drawnPrimitives(chart.get());
        std::vector<int32_t> heights;
        for (size_t i = 0; i < all.size(); ++i) {
            if (all[i].kind != primkind::line) continue;
            EXPECT_EQ(all[i].points[0].y, all[i].points[1].y);
            heights.push_back(all[i].points[0].y);
            // Owned by the face stored just before its lines.
            ASSERT_GT(all[i].ownerIndex, 0);
            // Owner indexes count from 1, with 0 for no owner, so one is subtracted here. The
            // ASSERT before it keeps 0 from wrapping round to a huge unsigned index.
            EXPECT_EQ(all[size_t(all[i].ownerIndex) - 1].kind, primkind::polygon);
        }
        const std::vector<int32_t> perFace = {20000, 30000, 49981};
        std::vector<int32_t> want;
        // Lines are stored face by face and from bottom to top within a face, so the three heights
        // repeat four times, 12 in all.
        for (int f = 0; f < 4; ++f) want.insert(want.end(), perFace.begin(), perFace.end());
        EXPECT_EQ(heights, want) << shape;
    }
}

TEST(BarSolid, ConeGridLinesFollowTheSlantedEdges) {
    RenderChartPtr chart = makeSolidChart(1, 0, 0x2000000);
    setGrid(chart.get());
    // At y = 30000 the line is (30000 - 20000) / 30000 = 1/3 of the way to the apex, which leaves
    // 3000 * 2/3 = 2000 of the half side. The tolerance of 1 allows for rounding to whole units.
    const std::vector<ChartPoint> outer = square(3000);
    emitBarSolid(chart.get(), &chart->axes[3], 1, outer, {}, {}, kX, kBase, kZ, kHeight);
    for (const EmittedPrimitive& p : drawnPrimitives(chart.get())) {
        if (p.kind != primkind::line || p.points[0].y != 30000) continue;
        for (const ChartPoint& q : p.points) { // a third of the way up: 2/3 of the half side
            EXPECT_NEAR(std::abs(q.x - kX), 2000, 1);
            EXPECT_NEAR(std::abs(q.z - kZ), 2000, 1);
        }
    }
}

TEST(BarSolid, CurveNumbersAbove32UseTheirSlot) {
    const std::vector<ChartPoint> outer = square(1000);
    RenderChartPtr chart = makeSolidChart(1);
    chart->slots[1].line2.width = 3;
    // Curve number 65 leads to slot 1, since 65 - 2 * 32 = 1. Using the number directly as an
    // index would miss the settings made above.
    emitBarSolid(chart.get(), &chart->axes[3], 65, outer, {}, {}, kX, kBase, kZ, kHeight);
    const std::vector<EmittedPrimitive> p = polygons(chart.get());
    ASSERT_EQ(p.size(), 4u); // slot 1's cone
    for (const EmittedPrimitive& f : p) EXPECT_EQ(f.elementId, 22);
    // This compares addresses: the current attributes must point into slot 1 itself, not at a copy
    // with the same width.
    EXPECT_EQ(chart->currentAttributes, &chart->slots[1].line2);
}

// A profile needs one point more than there are facets. The check has to come before anything is
// stored, as a bad profile must leave no partial solid behind.
TEST(BarSolid, BadProfilesDrawNothing) {
    const std::vector<ChartPoint> outer = square(1000), shortOne(3, ChartPoint{});
    struct Case {
        const char* name;
        int16_t shape, facets;
        bool shortBottom, noInner;
    };
    // Three points cannot serve four facets, and five cannot serve a thousand. The fourth row has
    // a good outer profile, but a hollow shape also needs the inner one.
    const Case cases[] = {
        {"no facets", 0, 0, false, false},
        {"negative facets", 0, -3, false, false},
        {"bottom too short", 0, 4, true, false},
        {"hollow without inner", 2, 4, false, true},
        {"more facets than points", 0, 1000, false, false},
    };
    for (const Case& c : cases) {
        RenderChartPtr chart = makeSolidChart(c.shape);
        chart->slots[1].cornerCount = c.facets;
        emitBarSolid(chart.get(), &chart->axes[3], 1, c.shortBottom ? shortOne : outer,
                     c.noInner ? std::vector<ChartPoint>{} : outer, {}, kX, kBase, kZ, kHeight);
        EXPECT_TRUE(drawnPrimitives(chart.get()).empty()) << c.name;
    }
}

// The top would lie at 2147483000 + 2000000000 = 4147483000, far beyond a 32-bit integer, and x
// and z overflow in the same way when the section is added. Coordinates therefore have to be
// limited and must not wrap round.
TEST(BarSolid, ManyFacetsAndExtremeCoordinates) {
    RenderChartPtr chart = makeSolidChart(0, 0x80);
    chart->slots[1].cornerCount = 1000;
    std::vector<ChartPoint> ring(1001, ChartPoint{2000000000, -2000000000, 0, 0});
    emitBarSolid(chart.get(), &chart->axes[3], 1, ring, {}, {}, 2000000000, 2147483000, -2000000000, 2000000000);
    const std::vector<EmittedPrimitive> p = polygons(chart.get());
    // 1000 faces and two caps.
    EXPECT_EQ(p.size(), 1002u); // every face, top and bottom cap
    for (const EmittedPrimitive& e : p)
        for (const ChartPoint& q : e.points) EXPECT_LE(std::abs(int64_t{q.y}), 2147483600);
}

TEST(BarSolid, GridHeightsThatCannotBeAllocatedSetTheErrorBit) {
    RenderChartPtr chart = makeSolidChart(0, 0, 0x2000000);
    setGrid(chart.get());
    const std::vector<ChartPoint> outer = square(1000);
    // Armed after the grid and the profile are built, so the first allocation inside emitBarSolid
    // is the one that fails. Since the grid heights are gathered ahead of the faces, nothing has
    // been drawn at that point.
    failAllocation(1);
    emitBarSolid(chart.get(), &chart->axes[3], 1, outer, {}, {}, kX, kBase, kZ, kHeight);
    const bool failed = allocationFailed();
    failAllocation(0);
    EXPECT_TRUE(failed);
    EXPECT_TRUE(chart->stateFlags & chartstate::error);
    EXPECT_TRUE(drawnPrimitives(chart.get()).empty());
}

} // namespace

namespace {

// Every allocation of a solid failing in turn: the error bit tells, what
// was stored stays, a polygon that lost a corner is not stored, and nothing
// leaks (the sanitizer build checks that).
TEST(BarSolid, EachFailedAllocationSetsTheErrorBit) {
    const std::vector<ChartPoint> outer = square(30000), inner = square(20000);
    size_t complete = 0;
    {
        // 0x2200000 joins the ring outlines (0x200000) and the grid lines (0x2000000), so the run
        // passes through faces, rings, outlines and lines. This first run has no failure and
        // supplies the full count for comparison.
        RenderChartPtr chart = makeSolidChart(2, 0x80, 0x2200000);
        setGrid(chart.get());
        emitBarSolid(chart.get(), &chart->axes[3], 1, outer, inner, {}, kX, kBase, kZ, kHeight);
        complete = emittedPrimitives(chart.get()).size();
    }
    bool anyFailed = false;
    for (int32_t failAt = 1; failAt <= 64; ++failAt) {
        RenderChartPtr chart = makeSolidChart(2, 0x80, 0x2200000);
        setGrid(chart.get());
        // Cleared after the setup, so that a set bit can come from nothing but the solid drawn
        // below.
        chart->stateFlags &= ~chartstate::error;
        failAllocation(failAt);
        emitBarSolid(chart.get(), &chart->axes[3], 1, outer, inner, {}, kX, kBase, kZ, kHeight);
        const bool failed = allocationFailed();
        failAllocation(0);
        // Once failAt exceeds the number of allocations the solid makes, nothing fails and every
        // one has been tried. The limit of 64 bounds the loop in any case.
        if (!failed) break;
        anyFailed = true;
        EXPECT_TRUE(chart->stateFlags & chartstate::error) << failAt;
        const std::vector<EmittedPrimitive> kept = emittedPrimitives(chart.get());
        // Strictly fewer: a failure must cost at least one primitive, but those already stored
        // remain.
        EXPECT_LT(kept.size(), complete) << failAt;
        // A hollow prism has no triangles, so its smallest complete polygon has 5 points, and a
        // shorter one would have lost a corner.
        for (const EmittedPrimitive& p : kept)
            EXPECT_TRUE(p.kind != primkind::polygon || p.points.size() >= 5u) << failAt;
    }
    // Without this the test would pass with nothing checked if the very first round ended the
    // loop.
    EXPECT_TRUE(anyFailed);
}

} // namespace
