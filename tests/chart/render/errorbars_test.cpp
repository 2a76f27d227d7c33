// Error bars, cap bars and the pieces cut to a plot box.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "chart/layout/chartprimitive.h"
#include "chart/layout/emitstate.h"
#include "chart/model/chartenums.h"
#include "chart/render/clippedpieces.h"
#include "chart/render/errorbars.h"
#include "framework/base/missingvalue.h"
#include "renderfixture.h"

namespace {

// Emits error bars, caps and clipped pieces into a fixture chart and reads the stored primitives
// back to compare them with expected coordinates. The attribute record is set before anything is
// emitted, and the table-driven tests build a new chart for every case so that lines of one case
// don't count in the next. Bars are compared as whole ordered lists of segments, so direction and
// order matter: the bar comes first, then its cap. The later tests move from plain drawing units
// to axis values, log and polar axes, and end with the cutting of lines and quads.
struct Segment {
    int32_t x1, y1, x2, y2;
    bool operator==(const Segment&) const = default;
};

// The lines emitted, from start to end (lines are stored end first).
std::vector<Segment> emittedLines(const Chart* chart) {
    std::vector<Segment> out;
    // The two stored points are swapped here, so a Segment reads in drawing direction. Other
    // primitive kinds are skipped, so an empty list means no lines, not an empty chart.
    for (const EmittedPrimitive& p : drawnPrimitives(chart))
        if (p.kind == primkind::line) out.push_back({p.points[1].x, p.points[1].y, p.points[0].x, p.points[0].y});
    return out;
}

TEST(ErrorBars, VerticalBarsAreKeptInTheBox) {
    struct Case {
        const char* name;
        int32_t y, yEnd;
        int16_t noCap;
        int16_t result;
        std::vector<Segment> lines;
    };
    // x 500, box 0..1000, cap width 101 (half 50).
    const Case cases[] = {
        {"both ends above", 1200, 1500, 0, 0, {}},
        {"both ends below", -5, -50, 0, 0, {}},
        {"end above: to the top, no cap", 500, 1500, 0, 1, {{500, 500, 500, 1000}}},
        {"start below: from the bottom, capped", -200, 700, 0, 1, {{500, 0, 500, 700}, {450, 700, 550, 700}}},
        {"zero length keeps its cap", 500, 500, 0, 1, {{450, 500, 550, 500}}},
        {"inside without cap", 200, 800, 1, 1, {{500, 200, 500, 800}}},
        {"downward, end below", 800, -300, 0, 1, {{500, 800, 500, 0}}},
        {"across the whole box", 1500, -500, 0, 1, {{500, 1000, 500, 0}}},
        {"start above, end inside", 1500, 300, 0, 1, {{500, 1000, 500, 300}, {450, 300, 550, 300}}},
    };
    for (const Case& c : cases) {
        RenderChartPtr chart = makeRenderChart();
        setAttributeRecord(chart.get(), &chart->slots[1].line2);
        // The cap depends on the end alone. From -200 to 700 the bar starts at the box edge 0 and
        // still gets its cap at 700, from 500 - 50 to 500 + 50; from 500 to 1500 it stops at 1000
        // and has none.
        EXPECT_EQ(emitVerticalErrorBar(chart.get(), 500, c.y, 7, 101, c.yEnd, 1000, 0, c.noCap), c.result) << c.name;
        EXPECT_EQ(emittedLines(chart.get()), c.lines) << c.name;
    }
}

TEST(ErrorBars, HorizontalBarsAreTheVerticalOnesTurned) {
    struct Case {
        int32_t x, xEnd;
        int16_t result;
        std::vector<Segment> lines;
    };
    const Case cases[] = {
        {1200, 1500, 0, {}},
        {500, 1500, 1, {{500, 40, 1000, 40}}},
        {-200, 700, 1, {{0, 40, 700, 40}, {700, -10, 700, 90}}},
        {600, 600, 1, {{600, -10, 600, 90}}},
    };
    for (const Case& c : cases) {
        RenderChartPtr chart = makeRenderChart();
        setAttributeRecord(chart.get(), &chart->slots[1].line2);
        // The limits 1000 and 0 bound x only. The cap at x = 700 therefore runs from 40 - 50 = -10
        // to 90, uncut below 0.
        EXPECT_EQ(emitHorizontalErrorBar(chart.get(), c.x, 40, 0, 101, c.xEnd, 1000, 0, 0), c.result) << c.x;
        EXPECT_EQ(emittedLines(chart.get()), c.lines) << c.x;
    }
}

TEST(ErrorBars, ExtremeCoordinatesStayInTheDrawingRange) {
    RenderChartPtr chart = makeRenderChart();
    setAttributeRecord(chart.get(), &chart->slots[1].line2);
    // 2147483000 + 2000000000 does not fit in 32 bits, so the end has to be limited before it is
    // stored. This call gives a line and a cap, the next one a cap only, three segments in all.
    emitVerticalCapBar(chart.get(), 2147483600, 2147483000, 0, 2000000000, 2000000000);
    emitHorizontalCapBar(chart.get(), -2147483600, 0, 0, -2000000000, 2000000000);
    // Widening to 64 bits keeps std::abs defined even for the smallest int32_t, which has no
    // positive counterpart in 32 bits.
    for (const Segment& s : emittedLines(chart.get()))
        for (int32_t v : {s.x1, s.y1, s.x2, s.y2}) EXPECT_LE(std::abs(int64_t{v}), 2147483600);
    // The horizontal bar's line ends where it starts, at the range's end,
    // and is not stored; its cap is.
    EXPECT_EQ(emittedLines(chart.get()).size(), 3u);
}

// The fixture's axes map value v to v x 10000 drawing units on both axes.
TEST(ErrorBars, DrawnFromCurveValues) {
    struct Case {
        const char* name;
        // The error is signed and added to the value in axis units: 4 + 3 = 7 ends at 70000, while
        // 4 - 6 = -2 lies below the axis and is cut at 0.
        double x, y, error;
        // In drawing units, along x: 5 with a shift of 300 starts at 50300. A horizontal bar still
        // ends at the unshifted 5 + 2 = 7, at 70000.
        int32_t shift;
        int16_t vertical;
        int16_t result;
        std::vector<Segment> lines;
    };
    const Case cases[] = {
        {"upward with cap", 5, 4, 3, 0, 1, 1, {{50000, 40000, 50000, 70000}, {49000, 70000, 51000, 70000}}},
        {"moved by the shift", 5, 4, 3, 300, 1, 1, {{50300, 40000, 50300, 70000}, {49300, 70000, 51300, 70000}}},
        {"below the box: no cap", 5, 4, -6, 0, 1, 1, {{50000, 40000, 50000, 0}}},
        {"missing error", 5, 4, kMissingValue, 0, 1, 0, {}},
        {"negative missing error", 5, 4, -kMissingValue, 0, 1, 0, {}},
        {"missing point", kMissingValue, 4, 1, 0, 1, 0, {}},
        {"horizontal, end not shifted",
         5,
         4,
         2,
         300,
         0,
         1,
         {{50300, 40000, 70000, 40000}, {70000, 39000, 70000, 41000}}},
        {"horizontal beyond the right", 5, 4, 20, 0, 0, 1, {{50000, 40000, 100000, 40000}}},
        {"wholly above the box", 5, 12, 3, 0, 1, 0, {}},
    };
    for (const Case& c : cases) {
        RenderChartPtr chart = makeRenderChart();
        setAttributeRecord(chart.get(), &chart->slots[1].line2);
        EXPECT_EQ(drawErrorBar(chart.get(), &chart->axes[0], &chart->axes[3], c.x, c.y, c.shift, 0, c.error, 2000,
                               c.vertical),
                  c.result)
            << c.name;
        EXPECT_EQ(emittedLines(chart.get()), c.lines) << c.name;
    }
}

TEST(ErrorBars, LogAxisErrorBelowZeroRunsToTheLowEndWithoutCap) {
    for (const bool reversed : {false, true}) {
        RenderChartPtr chart = makeRenderChart();
        ChartAxis& y = chart->axes[3];
        y.scaleTransform = scaleLog10;
        y.minimum = 1;
        y.maximum = 100;
        y.scaleFactor = reversed ? -5 : 5; // cm per decade
        // With origin 10 and factor -5 the minimum 1 lies at 10 cm and 100 at 0 cm, so the low end
        // moves to 100000 while the value 10 stays at 10 - 5 = 5 cm.
        y.originY = reversed ? 10 : 0;
        setAttributeRecord(chart.get(), &chart->slots[1].line2);
        // 10 sits at 5 cm either way; 10 - 20 cannot be shown.
        EXPECT_EQ(drawErrorBar(chart.get(), &chart->axes[0], &y, 5, 10, 0, 0, -20, 2000, 1), 1);
        const std::vector<Segment> want{{50000, 50000, 50000, reversed ? 100000 : 0}};
        EXPECT_EQ(emittedLines(chart.get()), want) << reversed;
    }
}

// Polar fixture: centre (5, 5) cm, radius 0..10 over 5 cm; value 4 at
// angle 0 lies at (70000, 50000).
TEST(ErrorBars, PolarBarsStopAtTheOuterCircleOrThePole) {
    struct Case {
        const char* name;
        double error;
        std::vector<Segment> lines;
    };
    // The error runs along the radius at 0.5 cm per unit: 4 + 2 = 6 lies 3 cm from the centre, at
    // 80000. 24 stops at the outer radius 10, and -6 stops at the pole instead of coming out on
    // the opposite side.
    const Case cases[] = {
        {"inside, capped across the radius", 2, {{70000, 50000, 80000, 50000}, {80000, 51000, 80000, 49000}}},
        {"beyond the outer radius", 20, {{70000, 50000, 100000, 50000}}},
        {"past the pole", -10, {{70000, 50000, 50000, 50000}}},
        {"missing", kMissingValue, {}},
    };
    for (const Case& c : cases) {
        RenderChartPtr chart = makePolarChart();
        setAttributeRecord(chart.get(), &chart->slots[1].line2);
        // The shift of 999 must leave the polar bars where they are; the expected segments contain
        // no trace of it.
        drawErrorBar(chart.get(), &chart->axes[0], &chart->axes[3], 0, 4, 999, 0, c.error, 2000, 1);
        EXPECT_EQ(emittedLines(chart.get()), c.lines) << c.name;
    }
    RenderChartPtr chart = makePolarChart();
    setAttributeRecord(chart.get(), &chart->slots[1].line2);
    // With the last argument 0 the error would run along the angle. On a polar chart this draws no
    // line but still returns 1, so the result alone does not tell whether a bar was drawn.
    EXPECT_EQ(drawErrorBar(chart.get(), &chart->axes[0], &chart->axes[3], 0, 4, 0, 0, 2, 2000, 0), 1);
    EXPECT_TRUE(emittedLines(chart.get()).empty());
}

TEST(ErrorBars, RadialCapIsPerpendicularToTheRadius) {
    RenderChartPtr chart = makePolarChart();
    setAttributeRecord(chart.get(), &chart->slots[1].line2);
    const ChartAxis* radius = &chart->axes[3];
    // 0.1 cm is half the cap, 1000 units to either side of the point: 49000 to 51000.
    emitRadialErrorCap(chart.get(), radius, 0.1, 50000, 80000, 0); // straight above the centre
    emitRadialErrorCap(chart.get(), radius, 0.1, 80000, 80000, 0); // on the diagonal
    const std::vector<Segment> lines = emittedLines(chart.get());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], (Segment{49000, 80000, 51000, 80000}));
    const Segment& d = lines[1];
    const int64_t dx = d.x2 - d.x1, dy = d.y2 - d.y1;
    // The dot product of the cap and the radius is 0 at a right angle. The tolerance lets dx + dy
    // miss 0 by 2 units, as the ends are rounded to whole units.
    EXPECT_LE(std::abs(dx * 30000 + dy * 30000), 30000 * 2); // radius direction (3, 3) cm
    EXPECT_NEAR(std::hypot(double(dx), double(dy)), 2000, 2);
    // The ends lie evenly about x = 80000, so the cap is centred on its point.
    EXPECT_EQ(d.x1 + d.x2, 160000);
}

TEST(ClippedPieces, LinesAndDepthQuadsAreCutToTheBox) {
    const int32_t box[4] = {0, 1000, 1000, 0};
    RenderChartPtr chart = makeRenderChart();
    setAttributes(chart.get(), &chart->slots[1].line2, &chart->slots[1].fill2);
    // The start is cut from x = -500 to 0 but keeps its depth 3; it is not interpolated to 6,
    // although half the line is gone.
    emitClippedLine(chart.get(), -500, 500, 3, 500, 500, 9, box);
    // At y = 1500 the line lies wholly above the box and must store nothing.
    emitClippedLine(chart.get(), -500, 1500, 3, 500, 1500, 9, box);
    EXPECT_EQ(emitClippedDepthQuad(chart.get(), 200, -100, 10, 200, 2000, 50, box), 2);
    EXPECT_EQ(emitClippedDepthQuad(chart.get(), 2000, 0, 10, 3000, 0, 50, box), 0);
    const std::vector<EmittedPrimitive> drawn = drawnPrimitives(chart.get());
    // Only the first line and the first quad remain. The assertion stops the test before the
    // indexing below could read past the end.
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].kind, primkind::line);
    EXPECT_EQ(drawn[0].points[1].x, 0);
    EXPECT_EQ(drawn[0].points[1].z, 3);
    EXPECT_EQ(drawn[0].points[0].z, 9);
    EXPECT_EQ(drawn[1].kind, primkind::quad);
    // The corners go round the quad: the start at depth 10 and at 10 + 50 = 60, then the end at 60
    // and back at 10. The ends y = -100 and 2000 are cut to 0 and 1000.
    const int32_t want[4][3] = {{200, 0, 10}, {200, 0, 60}, {200, 1000, 60}, {200, 1000, 10}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(drawn[1].points[i].x, want[i][0]);
        EXPECT_EQ(drawn[1].points[i].y, want[i][1]);
        EXPECT_EQ(drawn[1].points[i].z, want[i][2]);
    }
}

} // namespace
