// The cells of a matrix surface: cut at the base level, filled band by band
// between the levels (also as gradients), crossed by contour lines; the
// range finders of its rows and value columns.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "chart/layout/emitstate.h"
#include "chart/model/chart.h"
#include "chart/render/matrixsurface.h"
#include "chart/render/surfacepolygon.h"
#include "chart/render/surfacestrips.h"
#include "framework/base/matrix.h"
#include "framework/base/missingvalue.h"
#include "renderfixture.h"
#include "resources/stringids.h"
#include "tests/support/messagebox_double.h"

namespace surfacestrips_test {
namespace {

constexpr double M = kMissingValue;

// The count starts at 0 and serves as the write index.
SurfacePolygon polygonOf(const std::vector<ChartPoint>& points) {
    SurfacePolygon p{};
    for (const ChartPoint& q : points) p.points[p.count++] = q;
    return p;
}

// A surface of the render chart: base 0, value axis 4 with the given grid
// positions (cm), levels in cm above the base.
struct Surface {
    RenderChartPtr chart = makeRenderChart();
    SurfaceStrips s{};
    std::vector<double> grid;
    explicit Surface(bool bands, std::vector<double> levels = {}) {
        // Points into the chart, which the strips do not own; both live in this struct and so end
        // together.
        s.valueAxis = &chart->axes[3];
        s.bands = bands;
        s.levelCount = static_cast<int32_t>(levels.size());
        for (size_t k = 0; k < levels.size(); ++k) s.levels[k] = levels[k];
        // Gives every slot a fill kind and a single gradient step, so that a band is drawn whole
        // in its slot's own colour unless a test asks for more steps. Band k takes its style from
        // slot k + 1.
        for (int k = 0; k <= 32; ++k) {
            setGradientSteps(&chart->slots[k], 1);
            chart->slots[k].fill2.kind = 1;
        }
    }
};

TEST(SurfaceCells, ACellIsCutAtTheBaseLevel) {
    struct Case {
        const char* name;
        std::vector<int32_t> heights;
        size_t stored; // polygons
        int32_t points;
    };
    // Cutting removes the corners below the base and adds the two points where the outline crosses
    // it: 4 - 1 + 2 = 5, 4 - 2 + 2 = 4, 4 - 3 + 2 = 3. A cell wholly below leaves no primitive at
    // all.
    const Case cases[] = {
        {"above", {10, 20, 30, 40}, 1, 4},
        {"one corner below", {-10, 20, 30, 40}, 1, 5},
        {"two corners below", {-10, -20, 30, 40}, 1, 4},
        {"three corners below", {-10, -20, -30, 40}, 1, 3},
        {"below", {-10, -20, -30, -40}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Surface f(false);
        const auto& h = c.heights;
        // The corners go round the cell, two at depth 0 and two at depth -100, with the height in
        // y. Neighbours in the list of heights are therefore neighbours on the outline, and two
        // low corners side by side give just two crossings.
        emitSurfaceCell(f.chart.get(), &f.s,
                        polygonOf({{0, h[0], 0, 0}, {100, h[1], 0, 0}, {100, h[2], -100, 0}, {0, h[3], -100, 0}}));
        const auto drawn = drawnPrimitives(f.chart.get());
        ASSERT_EQ(drawn.size(), c.stored);
        if (c.stored == 0) continue;
        EXPECT_EQ(drawn[0].kind, primkind::polygon);
        EXPECT_EQ(static_cast<int32_t>(drawn[0].points.size()), c.points);
        for (const ChartPoint& p : drawn[0].points) EXPECT_GE(p.y, 0);
    }
}

TEST(SurfaceCells, ATriangleWithinOneBandIsOnePolygonInThatBandsStyle) {
    // Levels at 1 and 2 cm: the triangle lies between them, in band 1.
    Surface f(true, {1.0, 2.0});
    // Levels are in centimetres and points in units, so the levels lie at 10000 and 20000 and all
    // three corners fall between them.
    SurfacePolygon triangle = polygonOf({{0, 12000, 0, 0}, {100, 15000, 0, 0}, {50, 18000, -100, 0}});
    int32_t finalSlot = 0;
    fillTriangleBands(f.chart.get(), &f.s, &triangle, &finalSlot);
    const auto drawn = drawnPrimitives(f.chart.get());
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].elementId, 23); // band 1
    // Compares addresses: the primitive borrows the slot's fill style and does not hold a copy.
    EXPECT_EQ(drawn[0].attrData, &f.chart->slots[2].fill2);
    EXPECT_EQ(drawn[0].points.size(), 3u);
    EXPECT_EQ(finalSlot, 2);
}

TEST(SurfaceCells, ATriangleAcrossTheLevelsIsCutIntoItsBands) {
    Surface f(true, {1.0, 2.0});
    SurfacePolygon triangle = polygonOf({{0, 0, 0, 0}, {100, 30000, 0, 0}, {50, 5000, -100, 0}});
    int32_t finalSlot = 0;
    fillTriangleBands(f.chart.get(), &f.s, &triangle, &finalSlot);
    const auto drawn = drawnPrimitives(f.chart.get());
    ASSERT_EQ(drawn.size(), 3u);
    const int16_t ids[] = {22, 23, 24};
    // The limits in units for levels at 1 and 2 cm. Points cut at a level belong to the bands on
    // both sides, so both comparisons include the limit. The last band has no level above it and
    // ends at the triangle's top, 30000.
    const int32_t bounds[][2] = {{0, 10000}, {10000, 20000}, {20000, 30000}};
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(drawn[k].elementId, ids[k]);
        EXPECT_EQ(drawn[k].attrData, &f.chart->slots[k + 1].fill2);
        for (const ChartPoint& p : drawn[k].points) {
            EXPECT_GE(p.y, bounds[k][0]);
            EXPECT_LE(p.y, bounds[k][1]);
        }
    }
    // Reports the slot of the topmost band reached, here band 2 in slot 3.
    EXPECT_EQ(finalSlot, 3);
}

TEST(SurfaceCells, GradientStepsCutABandIntoColouredPieces) {
    struct Case {
        double steps;
        size_t pieces;
    };
    // The count is the pieces of band 0 plus one for band 1: four steps give 4 + 1 = 5. Steps of 0
    // and 1 both leave band 0 in one piece.
    for (const Case c : {Case{1, 2}, Case{0, 2}, Case{4, 5}}) {
        SCOPED_TRACE(c.steps);
        Surface f(true, {2.0});
        // Slot 1 styles band 0, the part below the level at 2 cm. Slot 2 keeps its single step, so
        // band 1 stays whole.
        setGradientSteps(&f.chart->slots[1], c.steps);
        f.chart->slots[1].fill2.colour = ColourRecord{255, 0, 0, 0};
        f.chart->slots[2].fill2.colour = ColourRecord{0, 0, 255, 0};
        SurfacePolygon triangle = polygonOf({{0, 0, 0, 0}, {100, 30000, 0, 0}, {50, 0, -100, 0}});
        int32_t finalSlot = 0;
        fillTriangleBands(f.chart.get(), &f.s, &triangle, &finalSlot);
        const auto drawn = drawnPrimitives(f.chart.get());
        // Band 0 in its pieces, then band 1 whole.
        ASSERT_EQ(drawn.size(), c.pieces);
        int overridden = 0;
        for (size_t i = 0; i + 1 < drawn.size(); ++i)
            overridden += (drawn[i].drawFlags & drawflag::overrideColour) != 0;
        // With 5 primitives the loop sees the 4 pieces of band 0, and 3 of them override the
        // colour: 5 - 2. With 2 primitives none does.
        EXPECT_EQ(overridden, static_cast<int>(c.pieces) - 2) << "only the first piece keeps the band's colour";
        EXPECT_FALSE(drawn.back().drawFlags & drawflag::overrideColour);
        EXPECT_FALSE(drawn.front().drawFlags & drawflag::overrideColour);
    }
}

// Contour lines of a cell at the value axis's grid positions: their ends
// lie on the cell's edges at the level's height, as numpy's interpolation
// along the edges gives them (within rounding).
TEST(SurfaceCells, ContourLineEndsLieOnTheEdgesAtTheLevel) {
    Surface f(false);
    f.chart->templateCurve.options5 |= 0x2000000;
    ChartAxis& value = f.chart->axes[3];
    // In centimetres, so the lines are sought at 5000, 12500, 20000 and 35000 units. The cell
    // spans 3000 to 31000.
    double positions[] = {0.5, 1.25, 2.0, 3.5};
    value.tickSets[0].values.count = 4;
    value.tickSets[0].values.values = positions;
    value.tickSets[0].line.width = 1;
    const std::vector<ChartPoint> corners = {
        {0, 3000, 0, 0}, {40000, 17000, 0, 0}, {40000, 31000, -50000, 0}, {0, 9000, -50000, 0}};
    emitSurfaceCell(f.chart.get(), &f.s, polygonOf(corners));
    // The list points at the local array, which is destroyed before the chart; clearing it keeps
    // the chart from ending with a pointer to dead memory.
    value.tickSets[0].values = ValueList{};
    std::vector<EmittedPrimitive> lines;
    for (const EmittedPrimitive& p : drawnPrimitives(f.chart.get()))
        if (p.kind == primkind::line) lines.push_back(p);
    ASSERT_EQ(lines.size(), 3u); // 3.5 cm lies above the cell

    std::ostringstream script;
    // Walks the four edges for each level and interpolates wherever one end lies below the level
    // and the other does not. At 5000 the first edge, 3000 to 17000, gives t = 2000 / 14000 and x
    // = 5714.3; the last edge, 9000 to 3000, gives z = -16666.7. Each level crosses two edges,
    // hence six results.
    script << "import numpy as np\n"
           << "c=np.array([[0,3000,0],[40000,17000,0],[40000,31000,-50000],[0,9000,-50000]],float)\n"
           << "for lv in (5000,12500,20000):\n"
           << "  for i in range(4):\n"
           << "    a=c[i]; b=c[(i+1)%4]\n"
           << "    if (a[1]<lv)!=(b[1]<lv):\n"
           << "      t=(lv-a[1])/(b[1]-a[1]); p=a+t*(b-a); print(lv, p[0], p[2])\n";
    // The script goes to the shell in single quotes, so it must not contain one itself. The test
    // needs numpy for this interpreter.
    const std::string command = "/usr/bin/python3 -c '" + script.str() + "'";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::vector<std::vector<double>> expected;
    double lv = 0, px = 0, pz = 0;
    while (std::fscanf(pipe, "%lf %lf %lf", &lv, &px, &pz) == 3) expected.push_back({lv, px, pz});
    // A script that failed is reported here by its exit status, before its missing output could be
    // taken for a wrong count.
    ASSERT_EQ(pclose(pipe), 0);
    ASSERT_EQ(expected.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        const ChartPoint& p = lines[i / 2].points[1 - i % 2]; // lines are stored end point first
        EXPECT_EQ(p.y, static_cast<int32_t>(expected[i][0]));
        EXPECT_NEAR(p.x, expected[i][1], 1.0);
        EXPECT_NEAR(p.z, expected[i][2], 1.0);
    }
}

// Limits given in descending order return the rows in descending order: 9..3 gives 4 and 3. The
// range 5..6 lies between the X values 4 and 8 and still succeeds, with row 4 at both ends. The
// failing ranges lie wholly outside 1..16.
TEST(SurfaceRanges, RowsInsideTheXRange) {
    struct Case {
        double lo, hi;
        int16_t result;
        int32_t first, last;
    };
    // X values of rows 1..5: 1, 2, 4, 8, 16.
    const Case cases[] = {
        {1, 16, 1, 1, 5}, {2, 8, 1, 2, 4},   {3, 9, 1, 3, 4},  {0, 100, 1, 1, 5}, {16, 1, 1, 5, 1},
        {9, 3, 1, 4, 3},  {17, 20, 0, 0, 0}, {-5, 0, 0, 0, 0}, {5, 6, 1, 4, 4},   {0.5, 0.7, 0, 0, 0},
    };
    // Row 0 is a heading row whose 2 marks the X column, so the values start at row 1.
    double data[6][2] = {{0, 2}, {0, 1}, {0, 2}, {0, 4}, {0, 8}, {0, 16}};
    double* rows[6];
    for (int i = 0; i < 6; ++i) rows[i] = data[i];
    installMessageRecorder();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.lo) + ".." + std::to_string(c.hi));
        // Keeps the message of one failing case out of the next one's check.
        clearShownMessages();
        int32_t first = 0, last = 0;
        EXPECT_EQ(findRowRange(rows, 1, 5, c.lo, c.hi, &first, &last), c.result);
        if (c.result) {
            EXPECT_EQ(first, c.first);
            EXPECT_EQ(last, c.last);
            EXPECT_TRUE(shownMessages().empty());
        } else {
            EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::analysis::noRowInXRange});
        }
    }
}

// The result counts value columns only: column 5, behind a column of another kind, is ordinal 3.
// As with the rows, descending limits give descending ordinals, and 25..15 holds only the depth
// 20, ordinal 2 at both ends.
TEST(SurfaceRanges, ValueColumnsInsideTheDepthRangeAsOrdinals) {
    struct Case {
        double lo, hi;
        int16_t result;
        int32_t first, last;
    };
    // Columns 1..5: X, value, value, other, value; depths of the value
    // columns 10, 20 and 30 (ordinals 1, 2, 3).
    const Case cases[] = {
        {10, 30, 1, 1, 3}, {15, 30, 1, 2, 3}, {10, 25, 1, 1, 2}, {30, 10, 1, 3, 1},
        {25, 15, 1, 2, 2}, {31, 40, 0, 0, 0}, {0, 5, 0, 0, 0},
    };
    // Row 0 tells the kind of each column: 2 for X, 1 for a value column, 0 for another. Row 2
    // holds the depths, missing under X; the 99 stands in the column that must not be counted.
    double row0[] = {0, 2, 1, 1, 0, 1};
    double row1[] = {0, 1, 5, 6, 7, 8};
    double row2[] = {0, M, 10, 20, 99, 30};
    double* rows[] = {row0, row1, row2};
    installMessageRecorder();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.lo) + ".." + std::to_string(c.hi));
        clearShownMessages();
        int32_t first = 0, last = 0;
        EXPECT_EQ(findColumnRange(rows, 1, 2, 5, c.lo, c.hi, &first, &last), c.result);
        if (c.result) {
            EXPECT_EQ(first, c.first);
            EXPECT_EQ(last, c.last);
        } else {
            EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::analysis::noColumnInDepthRange});
        }
    }
}

} // namespace
} // namespace surfacestrips_test
