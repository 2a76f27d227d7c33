// Iso planes and contour lines from traced levels, and the level key: the
// polygons with holes, the stepped colours of subdivision, Bezier runs,
// upright labels, the 3-D heights, the key's entries and its relayout mark,
// and lack of memory at every allocation.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "../../support/allocfail.h"
#include "../../support/messagebox_double.h"
#include "chart/layout/emitstate.h"
#include "chart/layout/legendentry.h"
#include "chart/layout/ticklabel.h"
#include "chart/render/cellmaplegend.h"
#include "chart/render/isoplanes.h"
#include "chart/render/levelkey.h"
#include "chart/render/levellegend.h"
#include "contourfixture.h"
#include "framework/base/colour.h"
#include "framework/resources/reslib.h"
#include "resources/stringids.h"
#include "graph/model/recordlist.h"
#include "renderfixture.h"
#include "tests/chart/layout/textfixture.h"

namespace isoplanes_test {
namespace {

constexpr int32_t kStep = 1000;

// A ring of high nodes around a pit, on a low border: level 10000 gives the
// ring's outer line and the pit's line (a hole).
const std::vector<std::vector<int32_t>> kPitInRidge = {
    {0, 0, 0, 0, 0, 0, 0},
    {0, 20000, 20000, 20000, 20000, 20000, 0},
    {0, 20000, 20000, 20000, 20000, 20000, 0},
    {0, 20000, 20000, 0, 20000, 20000, 0},
    {0, 20000, 20000, 20000, 20000, 20000, 0},
    {0, 20000, 20000, 20000, 20000, 20000, 0},
    {0, 0, 0, 0, 0, 0, 0},
};

const std::vector<std::vector<int32_t>> kPeak = {
    {0, 0, 0, 0, 0}, {0, 10000, 10000, 10000, 0}, {0, 10000, 30000, 10000, 0}, {0, 10000, 10000, 10000, 0},
    {0, 0, 0, 0, 0},
};

struct Planes {
    std::unique_ptr<ContourGrid> grid;
    RenderChartPtr chart;
};

// The grid traced at the levels, ready to be drawn flat at scale 1 from the
// origin; slot k + 1 of level k filled when asked, with a fill and a line.
Planes tracePlanes(const std::vector<std::vector<int32_t>>& values, const std::vector<int32_t>& levels, bool filled,
                   int32_t step = kStep) {
    Planes p{makeContourGrid(values, step, levels, filled), makeRenderChart()};
    traceAllLevels(*p.grid);
    Chart* chart = p.chart.get();
    for (int k = 1; k <= 32; ++k) {
        ChartCurve& slot = chart->slots[k];
        if (filled) slot.options |= 0x200;
        slot.fill2.kind = 1;
        slot.fill2.colour = ColourRecord{static_cast<int16_t>(8 * k), 0, 0, 0};
        slot.line2.width = 1;
    }
    TraceContext& c = p.grid->context;
    const int32_t extent = static_cast<int32_t>(values.size() - 1) * step;
    c.scaleFirst = c.scaleSecond = 1.0;
    c.frameFirst1 = c.frameSecond1 = extent;
    chart->axes[5].minimum = 0;
    chart->axes[5].maximum = 32000;
    c.levelAxis = &chart->axes[5];
    c.keyAxis = &chart->axes[0];
    c.valueMinimum = 0;
    c.valueMaximum = 32000;
    c.valueFactor = 1.0 / 3200; // 10 cm over the range
    return p;
}

std::vector<EmittedPrimitive> polylines(const Chart* chart) {
    std::vector<EmittedPrimitive> out;
    for (EmittedPrimitive& p : drawnPrimitives(chart))
        if (p.kind == primkind::polyline) out.push_back(std::move(p));
    return out;
}

// Each line of a plane starts a figure.
int subPaths(const EmittedPrimitive& p) {
    int n = 0;
    for (const ChartPoint& q : p.points) n += (q.flag & 2) ? 1 : 0;
    return n;
}

const ChartPrimitive* lastRecordOfKind(const Chart* chart, uint32_t kind, int skip = 0) {
    const int32_t n = countRecords(chart->primitives, 0);
    for (int32_t i = n; i >= 1; --i) {
        const auto* p = static_cast<const ChartPrimitive*>(getRecord(chart->primitives, i));
        if (primitiveKind(p) == kind && skip-- == 0) return p;
    }
    return nullptr;
}

// ---- insideDistance ------------------------------------------------------

struct InsideCase {
    const char* name;
    std::vector<LinePoint> polygon;
    int32_t x;
    int32_t y;
    int32_t distance;
};

std::vector<LinePoint> pts(std::initializer_list<std::pair<int32_t, int32_t>> list) {
    std::vector<LinePoint> out;
    for (const auto& [a, b] : list) out.push_back(LinePoint{a, b, 1});
    return out;
}

TEST(InsideDistance, Cases) {
    const auto square = pts({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    const auto diamond = pts({{0, 5}, {5, 0}, {10, 5}, {5, 10}});
    const auto pentagon = pts({{0, 0}, {10, 0}, {14, 5}, {10, 10}, {0, 10}});
    const InsideCase cases[] = {
        {"inside a square", square, 4, 5, 6},
        {"on an edge", square, 10, 5, 0},
        {"on a corner", square, 0, 0, 0},
        {"outside, the ray crossing twice", square, -5, 5, -1},
        {"outside, right of the polygon", square, 15, 5, -1},
        // The ray meets a corner where the boundary passes through it: one
        // crossing, distance to the corner.
        {"touching vertex, inside", diamond, 2, 5, 8},
        // A corner touched from outside counts for both edges or none.
        {"touching vertex from outside", diamond, -3, 0, -1},
        {"touching vertex below, from outside", diamond, -3, 10, -1},
        // A vertex on the ray followed by the edge crossing it.
        {"crossing right after touching, inside", pentagon, 2, 5, 12},
        {"crossing right after touching, outside", pentagon, -2, 5, -1},
    };
    for (const InsideCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(insideDistance(c.polygon.data(), static_cast<int32_t>(c.polygon.size()), c.x, c.y), c.distance);
    }
}

// ---- Bezier runs ---------------------------------------------------------

std::string runText(const std::vector<LinePoint>& run) {
    std::string out;
    for (const LinePoint& p : run)
        out += "(" + std::to_string(p.first) + "," + std::to_string(p.second) + "," + std::to_string(p.flag) + ")";
    return out;
}

TEST(BezierRun, ControlsAtAThirdOfTheNeighbourDistances) {
    const auto open = pts({{0, 0}, {30, 0}, {60, 30}});
    std::vector<LinePoint> out(9);
    out.resize(static_cast<size_t>(buildBezierRun(open.data(), 3, out.data())));
    // P1's controls lie along the direction from (60,30) to (0,0), 30/3 and
    // 42.4/3 from it; the end controls a third of the way to them.
    EXPECT_EQ(runText(out), "(0,0,1)(7,-1,0)(21,-4,0)(30,0,1)(43,6,0)(54,22,0)(60,30,0)");
}

TEST(BezierRun, ClosedRunTakesItsEndControlsFromTheWrapAroundNeighbours) {
    const auto closed = pts({{0, 0}, {30, 0}, {30, 30}, {0, 30}, {0, 0}});
    std::vector<LinePoint> out(15);
    out.resize(static_cast<size_t>(buildBezierRun(closed.data(), 5, out.data())));
    ASSERT_EQ(out.size(), 13u);
    // Neighbours of the closing point: (0,30) before, (30,0) after.
    EXPECT_EQ(out[1].first, 7);
    EXPECT_EQ(out[1].second, -7);
    EXPECT_EQ(out[11].first, -7);
    EXPECT_EQ(out[11].second, 7);
}

// ---- planes --------------------------------------------------------------

// A level's hachure spacing, hachure length and label spacing come from
// the fields of its curve slot that the surface options page edits; a field
// of 0 takes the default (0.3, 0.1 and 2 cm).
TEST(IsoPlanes, TheLengthsComeFromTheFieldsTheOptionsPageEdits) {
    const std::vector<std::vector<int32_t>> hill = {
        {0, 0, 0, 0}, {0, 20000, 20000, 0}, {0, 20000, 20000, 0}, {0, 0, 0, 0}};
    for (const bool set : {true, false}) {
        SCOPED_TRACE(set);
        Planes p = tracePlanes(hill, {1000}, false);
        for (int k = 1; k <= 32; ++k) {
            ChartCurve& slot = p.chart->slots[k];
            for (int f = 0; f <= 12; ++f) slot.shapeValues[f] = 0;
            if (!set) continue;
            slot.shapeValues[contourfield::hachureSpacing] = 0.4;
            slot.shapeValues[contourfield::hachureLength] = 0.2;
            slot.shapeValues[contourfield::labelSpacing] = 1.5;
        }
        ASSERT_EQ(isoPlanesToHeap(p.chart.get(), &p.grid->table, &p.grid->context), 1);
        const TraceContext& c = p.grid->context;
        EXPECT_EQ(c.hachureSpacing, set ? 4000 : 3000);
        EXPECT_EQ(c.hachureLength, set ? 2000 : 1000);
        EXPECT_EQ(c.labelSpacing, set ? 15000 : 20000);
    }
}

TEST(IsoPlanes, ALevelWhoseOnlyLineIsTheFrameFillsThePlot) {
    const std::vector<std::vector<int32_t>> high(4, std::vector<int32_t>(4, 20000));
    Planes p = tracePlanes(high, {1000}, true);
    ASSERT_EQ(isoPlanesToHeap(p.chart.get(), &p.grid->table, &p.grid->context), 1);
    const auto lines = polylines(p.chart.get());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].drawFlags & drawflag::filled);
    EXPECT_EQ(subPaths(lines[0]), 1);
    int32_t minX = INT32_MAX, maxX = INT32_MIN, minY = INT32_MAX, maxY = INT32_MIN;
    for (const ChartPoint& q : lines[0].points) {
        minX = std::min(minX, q.x), maxX = std::max(maxX, q.x);
        minY = std::min(minY, q.y), maxY = std::max(maxY, q.y);
    }
    EXPECT_EQ(minX, 0);
    EXPECT_EQ(minY, 0);
    EXPECT_EQ(maxX, 3 * kStep);
    EXPECT_EQ(maxY, 3 * kStep);
}

TEST(IsoPlanes, APitIsCutOutOfItsRidge) {
    Planes p = tracePlanes(kPitInRidge, {10000}, true);
    ASSERT_EQ(isoPlanesToHeap(p.chart.get(), &p.grid->table, &p.grid->context), 1);
    const auto lines = polylines(p.chart.get());
    ASSERT_EQ(lines.size(), 1u) << "the ridge and its pit in one polygon";
    EXPECT_TRUE(lines[0].drawFlags & drawflag::filled);
    EXPECT_EQ(subPaths(lines[0]), 2);
}

TEST(IsoPlanes, APitWithoutAnEnclosingLineIsFilledAlone) {
    Planes p = tracePlanes(kPitInRidge, {10000}, true);
    // Only the pit's line is left.
    ContourLevel& level = p.grid->table.levels[0];
    int holes = 0;
    for (int32_t n = 0; n < level.lineCount; ++n) {
        if (level.lines[n].side == 1) freeContourLine(&level.lines[n]);
        holes += level.lines[n].side == 0 && level.lines[n].pointCount > 0;
    }
    ASSERT_EQ(holes, 1);
    ASSERT_EQ(isoPlanesToHeap(p.chart.get(), &p.grid->table, &p.grid->context), 1);
    const auto lines = polylines(p.chart.get());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(subPaths(lines[0]), 1);
    EXPECT_TRUE(lines[0].drawFlags & drawflag::filled);
}

TEST(IsoPlanes, SubdivisionStepsTheColoursAndDrawsTheMainLinesOnTop) {
    Planes p = tracePlanes(kPeak, {5000, 10000, 20000}, true);
    Chart* chart = p.chart.get();
    chart->stateFlags |= 0x40000;
    ContourLevelTable& t = p.grid->table;
    t.levels[1].mainLevel = 0; // level 2 lies between slot 1 and slot 2
    t.levels[1].slot = 1;
    t.levels[2].slot = 2;
    chart->slots[1].fill2.colour = ColourRecord{255, 0, 0, 0};
    chart->slots[2].fill2.colour = ColourRecord{0, 0, 255, 0};
    ASSERT_EQ(isoPlanesToHeap(chart, &t, &p.grid->context), 1);
    const auto lines = polylines(chart);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_TRUE(lines[0].drawFlags & drawflag::filled);
    EXPECT_FALSE(lines[0].drawFlags & drawflag::overrideColour);
    EXPECT_TRUE(lines[1].drawFlags & drawflag::filled);
    EXPECT_TRUE(lines[1].drawFlags & drawflag::overrideColour);
    EXPECT_FALSE(lines[2].drawFlags & drawflag::filled) << "level 1's lines again";
    EXPECT_EQ(lines[2].points.size(), lines[0].points.size());
    EXPECT_TRUE(lines[3].drawFlags & drawflag::filled);
    // Half way from red toward blue in hue, saturation and value.
    const ChartPrimitive* second = lastRecordOfKind(chart, primkind::polyline, 2);
    ASSERT_NE(second, nullptr);
    int16_t h = 0, s = 0, v = 0, h0 = 0, s0 = 0, v0 = 0, h1 = 0, s1 = 0, v1 = 0;
    rgbToHsv(second->overrideColour, &h, &s, &v);
    rgbToHsv(ColourRecord{255, 0, 0, 0}, &h0, &s0, &v0);
    rgbToHsv(ColourRecord{0, 0, 255, 0}, &h1, &s1, &v1);
    EXPECT_NEAR(h, (h0 + h1) / 2.0, 2);
    EXPECT_NEAR(s, (s0 + s1) / 2.0, 2);
    EXPECT_NEAR(v, (v0 + v1) / 2.0, 2);
}

TEST(IsoPlanes, ALevelWithoutASlotIsReportedAndSkipped) {
    installMessageRecorder();
    clearDebugLines();
    Planes p = tracePlanes(kPeak, {5000, 20000}, true);
    p.grid->table.levels[0].slot = -1;
    ASSERT_EQ(isoPlanesToHeap(p.chart.get(), &p.grid->table, &p.grid->context), 1);
    const auto lines = shownDebugLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Error in isoPlanesToHeap: graphStyleIndex == -1 at planeNr 0"), std::string::npos);
    EXPECT_EQ(polylines(p.chart.get()).size(), 1u) << "only the second level drawn";
    clearDebugLines();
}

TEST(IsoPlanes, InTheThreeDViewEachPlaneLiesAtItsLevelsHeight) {
    Planes p = tracePlanes(kPeak, {8000, 16000, 40000}, true);
    TraceContext& c = p.grid->context;
    c.view3D = 1;
    c.baseHeight = 500;
    c.originY = 4 * kStep;
    ASSERT_EQ(isoPlanesToHeap(p.chart.get(), &p.grid->table, &c), 1);
    const auto lines = polylines(p.chart.get());
    ASSERT_EQ(lines.size(), 2u) << "the level above the value range is skipped";
    // 8000 and 16000 of 32000 over 10 cm above the base.
    const int32_t heights[] = {500 + 25000, 500 + 50000};
    for (size_t k = 0; k < 2; ++k)
        for (const ChartPoint& q : lines[k].points) {
            EXPECT_EQ(q.y, heights[k]);
            EXPECT_GE(q.z, 0);
            EXPECT_LE(q.z, 4 * kStep);
        }
}

TEST(IsoPlanes, SmoothingStopsAbove2044BezierPoints) {
    for (const auto& [points, smoothed] : {std::pair{682, true}, std::pair{683, false}}) {
        SCOPED_TRACE(points);
        RenderChartPtr chart = makeRenderChart();
        ContourLine line{};
        std::vector<LinePoint> along;
        for (int i = 0; i < points; ++i) along.push_back(LinePoint{i * 10, (i % 2) * 10, 1});
        ASSERT_EQ(appendLinePoints(&line, along.data(), points), 1);
        TraceContext c{};
        c.smooth = 1;
        emitLevelLine(chart.get(), &line, &c, false);
        EXPECT_EQ(chart->pointCount, smoothed ? 3 * points - 2 : points);
        EXPECT_EQ(line.drawn, 1);
        chart->pointCount = 0;
        freeContourLine(&line);
    }
}

// Every label reads from left to right, whichever way its chord runs and
// whichever side of it the lower values lie: a text that would stand on its
// head is turned half round and anchored at the chord's other end, so that
// its box still covers the chord. A slot asking for upright labels turns
// the texts between 135 and 315 degrees (one end turned onto the other).
TEST(IsoPlanes, LabelsAreTurnedToReadFromLeftToRight) {
    for (const bool upright : {false, true})
        for (const int16_t side : {int16_t{1}, int16_t{0}})
            for (int degrees = 0; degrees < 360; degrees += 15) {
                SCOPED_TRACE(std::string(upright ? "upright, " : "") + "side " + std::to_string(side) + ", chord at " +
                             std::to_string(degrees));
                RenderChartPtr chart = makeRenderChart();
                ChartCurve& slot = chart->slots[1];
                if (upright) slot.options3 = slot.options4 = 0x20000;
                ContourLine line{};
                line.side = side;
                ContourLine gapped{};
                line.gapped = &gapped;
                const double a = degrees * std::numbers::pi / 180.0;
                LabelPlace place{};
                place.startX = 5000 - static_cast<int32_t>(std::lround(1000 * std::cos(a)));
                place.startY = 5000 - static_cast<int32_t>(std::lround(1000 * std::sin(a)));
                place.endX = 5000 + static_cast<int32_t>(std::lround(1000 * std::cos(a)));
                place.endY = 5000 + static_cast<int32_t>(std::lround(1000 * std::sin(a)));
                line.labels = &place;
                line.labelCount = 1;
                TraceContext c{};
                c.labelWidth = 2000;
                c.labelHeight = 400;
                drawLineLabels(chart.get(), &line, &c, 1, " 40 ");
                line.gapped = nullptr;
                line.labels = nullptr;
                const ChartPrimitive* text = lastRecordOfKind(chart.get(), primkind::text);
                ASSERT_NE(text, nullptr);
                const ChartPoint* q = primitivePoints(text);
                const int32_t angle = ((q[6].z % 3600) + 3600) % 3600;
                if (upright)
                    EXPECT_FALSE(angle > 1350 && angle < 3150) << q[6].z;
                else
                    EXPECT_FALSE(angle > 900 && angle < 2700) << "upside down at " << q[6].z;
                // The label runs along the chord, one way or the other.
                const int32_t along = ((angle - degrees * 10) % 1800 + 1800) % 1800;
                EXPECT_TRUE(along <= 1 || along >= 1799) << q[6].z;
                // Its box is centred on the chord (to a few units of rounding).
                double cx = 0, cy = 0;
                for (int k = 0; k < 4; ++k) cx += q[k].x / 4.0, cy += q[k].y / 4.0;
                EXPECT_NEAR(cx, 5000, 20);
                EXPECT_NEAR(cy, 5000, 20);
            }
}

// A label is written in its label style's frame and without fill, as texts
// of labels are (the element's box would take the level's line and fill
// colour otherwise); the level's line and fill come back after it.
TEST(IsoPlanes, LabelsTakeTheFrameOfTheirLabelStyle) {
    for (const bool view3D : {false, true}) {
        SCOPED_TRACE(view3D);
        RenderChartPtr chart = makeRenderChart();
        ChartCurve& slot = chart->slots[1];
        slot.fill2.kind = 1;
        slot.fill2.colour = ColourRecord{200, 40, 40, 0};
        setAttributes(chart.get(), &slot.line2, &slot.fill2);
        ContourLine line{};
        ContourLine gapped{};
        line.gapped = &gapped;
        LabelPlace places[2] = {{}, {}};
        places[0].startX = 1000, places[0].startY = 1000, places[0].endX = 3000, places[0].endY = 1000;
        places[1].startX = 1000, places[1].startY = 3000, places[1].endX = 3000, places[1].endY = 3000;
        line.labels = places;
        line.labelCount = 2;
        TraceContext c{};
        c.view3D = view3D ? 1 : 0;
        c.labelWidth = 2000;
        c.labelHeight = 400;
        drawLineLabels(chart.get(), &line, &c, 1, " 5 ");
        line.gapped = nullptr;
        line.labels = nullptr;
        for (int skip = 0; skip < 2; ++skip) {
            const ChartPrimitive* text = lastRecordOfKind(chart.get(), primkind::text, skip);
            ASSERT_NE(text, nullptr);
            EXPECT_EQ(text->attrRecord, &slot.valueLabels.style.frame);
            EXPECT_EQ(text->attrData, nullptr);
        }
        EXPECT_EQ(chart->currentAttributes, &slot.line2);
        EXPECT_EQ(chart->currentAttributeData, &slot.fill2);
    }
}

// ---- an independent check of the filled regions ---------------------------

// Seeded random grids of integers 0 to 10 on a border of low nodes, levels
// halfway between the values: shapely builds each level's region from the
// sub-paths of its planes (outer lines less holes) and finds every node
// above the level inside it and every node below it outside.
TEST(IsoPlanes, FilledRegionsHoldTheNodesAboveTheirLevel) {
    constexpr int32_t kNodes = 14;
    const std::string input = std::string(QAVO_BINARY_DIR) + "/plane-coverage-input.txt";
    std::string text;
    int levelsChecked = 0;
    for (uint32_t seed = 1; seed <= 4; ++seed) {
        std::mt19937 random(seed);
        std::vector<std::vector<int32_t>> values(kNodes, std::vector<int32_t>(kNodes, 0));
        for (int32_t r = 1; r + 1 < kNodes; ++r)
            for (int32_t c = 1; c + 1 < kNodes; ++c) values[r][c] = static_cast<int32_t>(random() % 11) * 1000;
        std::vector<int32_t> levels;
        for (int k = 0; k < 10; ++k) levels.push_back(k * 1000 + 500);
        Planes p = tracePlanes(values, levels, true);
        ASSERT_EQ(isoPlanesToHeap(p.chart.get(), &p.grid->table, &p.grid->context), 1);
        const auto drawn = drawnPrimitives(p.chart.get());
        for (int k = 0; k < 10; ++k) {
            text += "level " + std::to_string(seed) + "/" + std::to_string(k) + "\n";
            ++levelsChecked;
            for (const EmittedPrimitive& prim : drawn) {
                if (prim.kind != primkind::polyline || prim.attrData != &p.chart->slots[k + 1].fill2) continue;
                std::vector<std::string> rings(1);
                std::vector<int> counts(1, 0);
                for (size_t i = 0; i < prim.points.size(); ++i) {
                    if (i > 0 && (prim.points[i].flag & 2)) rings.emplace_back(), counts.push_back(0);
                    rings.back() += " " + std::to_string(prim.points[i].x) + " " + std::to_string(prim.points[i].y);
                    ++counts.back();
                }
                for (size_t r = 0; r < rings.size(); ++r) text += "ring " + std::to_string(counts[r]) + rings[r] + "\n";
            }
            for (int32_t r = 0; r < kNodes; ++r)
                for (int32_t c = 0; c < kNodes; ++c)
                    text += "node " + std::to_string(c * kStep) + " " + std::to_string(r * kStep) + " " +
                            (values[r][c] > levels[k] ? "1" : "0") + "\n";
        }
    }
    if (FILE* f = std::fopen(input.c_str(), "w")) {
        std::fputs(text.c_str(), f);
        std::fclose(f);
    }
    const std::string command =
        std::string("/usr/bin/python3 ") + QAVO_FIXTURES + "/chart/plane_coverage.py < " + input + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string answer;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe)) answer += buffer;
    pclose(pipe);
    int ok = 0;
    for (size_t at = answer.find(" ok\n"); at != std::string::npos; at = answer.find(" ok\n", at + 1)) ++ok;
    EXPECT_EQ(ok, levelsChecked) << answer;
}

// ---- level texts -----------------------------------------------------------

// A level's text keeps the digits of the level: a format of whole numbers
// (copied from the level axis) writes 4.18 as "4.18", not "4"; a format of
// more decimals keeps them; a value off by a computation's rounding keeps
// the format's decimals.
TEST(LevelTexts, KeepTheDigitsOfTheirLevel) {
    struct Case {
        double value;
        int16_t decimals;
        const char* text;
    } cases[] = {
        {4.18, 0, "4.18"},     {4.0, 0, "4"},     {4.18, 3, "4.180"},       {-2.25, 1, "-2.25"},
        {0.1 + 0.2, 1, "0.3"}, {12.5, 0, "12.5"}, {1.0 / 3, 0, "0.333333"}, {0.004, 2, "0.004"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        NumberLabelFormat format{};
        format.decimals = c.decimals;
        format.digits = 8;
        format.decimalSeparator = '.';
        EXPECT_EQ(formatLevelText(c.value, format), c.text);
    }
}

// ---- the level key -------------------------------------------------------

// Texts measured with the test fonts, so that labels and entries have sizes.
class LevelKey : public ChartTextTest {
protected:
    void TearDown() override {
        failAllocation(0);
        ChartTextTest::TearDown();
    }
};

int entriesMade(const Chart* chart) {
    int n = 0;
    for (int k = 1; k <= 32; ++k)
        if (const LegendEntry* e = getLegendEntry(chart, k); e && e->primitives) ++n;
    return n;
}

TEST_F(LevelKey, LevelsWithoutLinesGiveNoEntryButCount) {
    Planes p = tracePlanes(kPeak, {5000, 20000, 31000}, true);
    ASSERT_EQ(isoPlanesToHeap(p.chart.get(), &p.grid->table, &p.grid->context), 1);
    EXPECT_EQ(drawLevelKey(p.chart.get(), &p.grid->table, &p.grid->context), 3);
    EXPECT_EQ(entriesMade(p.chart.get()), 2);
    EXPECT_STREQ(p.chart->slots[3].legendText, nullptr);
}

// The data point entry (flat view, a Z column, slot 32 with markers): the
// text of the program's library cut to 70 characters, the marker 0.375 cm
// right of the key's column, 2 cm right of the key axis's end; a place the
// user fixed stays.
TEST_F(LevelKey, DataPointEntryStandsBesideTheKeyOrWhereTheUserPutIt) {
    static const int16_t libraryOpen = openResLib(QAVO_BINARY_DIR "/shell/QAVO.LIB");
    ASSERT_EQ(libraryOpen, 1);
    for (const bool fixed : {false, true}) {
        SCOPED_TRACE(fixed);
        Planes p = tracePlanes(kPeak, {5000, 20000}, true);
        Chart* chart = p.chart.get();
        ChartDataStore& store = chart->dataStore;
        const int32_t columns = store.columns;
        store.columns = 3;
        chart->templateCurve.zColumn = 3;
        chart->slots[32].options = 0x8000;
        chart->slots[32].styleValue = 200;
        chart->legendStyle = textStyle();
        std::vector<ChartPlace> places(32);
        if (fixed) places[31] = ChartPlace{5.0, 3.0, {0, 0}, 1};
        chart->places = places.data();
        chart->placeCount = 32;
        const int16_t count = drawLevelKey(chart, &p.grid->table, &p.grid->context);
        chart->places = nullptr;
        chart->placeCount = 0;
        store.columns = columns;
        EXPECT_EQ(count, 2);
        const ChartPrimitive* text = lastRecordOfKind(chart, primkind::text);
        const ChartPrimitive* marker = lastRecordOfKind(chart, primkind::marker);
        ASSERT_NE(text, nullptr);
        ASSERT_NE(marker, nullptr);
        const char* shown = reinterpret_cast<const char*>(primitivePoints(text) + 11);
        EXPECT_STREQ(shown, getResString(ids::analysis::dataPointsKey));
        // The key axis (axis 0) ends at 10 cm: the column starts at 12 cm.
        const int32_t column = fixed ? 50000 : 120000;
        EXPECT_EQ(primitivePoints(marker)[0].x, column + 3750);
        EXPECT_EQ(primitivePoints(text)[0].x, column + 11250);
        if (!fixed) EXPECT_DOUBLE_EQ(places[31].x, 12.0) << "the computed place is remembered";
    }
}

// The texts of a level where a contour line's labels and a cell map's key
// write it keep the level's digits under a level format of whole numbers:
// 4.18 reads as the same number written with two decimals, not "4".
TEST_F(LevelKey, LineLabelsAndCellMapEntriesWriteTheDigitsOfTheLevel) {
    auto wholeNumbers = [](NumberLabelFormat& f) {
        f.decimals = 0;
        f.digits = 8;
        f.decimalSeparator = '.';
    };
    auto written = [](const Chart* chart, const ChartAxis* axis, double value, int16_t decimals) {
        NumberLabelFormat f{};
        f.decimals = decimals;
        f.digits = 8;
        f.decimalSeparator = '.';
        std::string text;
        int32_t w = 0, h = 0;
        formatNumberLabel(chart, axis, value, 0, text, &w, &h, f, 0);
        return text;
    };
    {
        SCOPED_TRACE("cell map");
        RenderChartPtr chart = makeRenderChart();
        ChartAxis& level = chart->axes[5];
        level.minimum = 0;
        level.maximum = 10;
        for (int k = 1; k <= 2; ++k) wholeNumbers(chart->slots[k].valueLabels);
        const double levels[] = {4.18, 7.0};
        ASSERT_EQ(addCellMapLevelEntries(chart.get(), &level, levels, 2), 2);
        std::vector<std::string> texts;
        for (int k = 1; k <= 2; ++k) {
            const LegendEntry* e = getLegendEntry(chart.get(), k);
            ASSERT_NE(e, nullptr);
            for (int32_t i = 1; e->primitives && i <= countRecords(e->primitives, 0); ++i) {
                const auto* q = static_cast<const ChartPrimitive*>(getRecord(e->primitives, i));
                if (primitiveKind(q) == primkind::text) texts.emplace_back(primitiveText(q));
            }
        }
        ASSERT_NE(written(chart.get(), &level, 4.18, 2), written(chart.get(), &level, 4.18, 0));
        EXPECT_EQ(texts, (std::vector<std::string>{written(chart.get(), &level, 4.18, 2),
                                                   written(chart.get(), &level, 7.0, 0)}));
    }
    {
        SCOPED_TRACE("contour line");
        Planes p = tracePlanes(kPitInRidge, {10000}, false, 20000);
        Chart* chart = p.chart.get();
        ContourLevelTable& table = p.grid->table;
        ASSERT_GE(table.count, 1);
        table.levels[0].value = 4.18;
        table.levels[0].mainLevel = 1;
        chart->slots[1].options3 |= 0x1; // labels along the lines
        wholeNumbers(chart->slots[1].valueLabels);
        int32_t index = 0;
        int16_t labelIndex = -1;
        ASSERT_EQ(
            drawLevelPlanes(chart, 1, &table, nullptr, &index, &labelIndex, &p.grid->context, -1, LevelColourStep{}, 0),
            1);
        const ChartPrimitive* text = lastRecordOfKind(chart, primkind::text);
        ASSERT_NE(text, nullptr) << "a label along the line";
        EXPECT_EQ(std::string(primitiveText(text)), " " + written(chart, p.grid->context.levelAxis, 4.18, 2) + " ");
    }
}

// The lines of a ridge with a pit inside run round both ways (the pit's the
// other way round): every label along them reads from left to right, none
// stands on its head; with upright labels none runs between 135 and 315
// degrees.
TEST_F(LevelKey, EveryLineLabelReadsFromLeftToRight) {
    for (const bool upright : {false, true}) {
        SCOPED_TRACE(upright ? "upright" : "along the lines");
        Planes p = tracePlanes(kPitInRidge, {10000}, false, 20000);
        Chart* chart = p.chart.get();
        ContourLevelTable& table = p.grid->table;
        ASSERT_GE(table.count, 1);
        table.levels[0].mainLevel = 1;
        ChartCurve& slot = chart->slots[1];
        slot.options3 |= 0x1; // labels along the lines
        if (upright) slot.options3 |= 0x20000, slot.options4 |= 0x20000;
        // Closer labels, so that the pit's short line has room for one.
        p.grid->context.labelSpacing = 5000;
        int32_t index = 0;
        int16_t labelIndex = -1;
        ASSERT_EQ(
            drawLevelPlanes(chart, 1, &table, nullptr, &index, &labelIndex, &p.grid->context, -1, LevelColourStep{}, 0),
            1);
        // The pit is the node in the grid's middle; the ridge's outer line
        // runs half a step inside the border, the pit's line half a step
        // around the pit.
        const double middle = 3 * 20000.0;
        int outer = 0, pit = 0;
        for (int32_t i = 1; i <= countRecords(chart->primitives, 0); ++i) {
            const auto* t = static_cast<const ChartPrimitive*>(getRecord(chart->primitives, i));
            if (primitiveKind(t) != primkind::text) continue;
            const ChartPoint* q = primitivePoints(t);
            double cx = 0, cy = 0;
            for (int k = 0; k < 4; ++k) cx += q[k].x / 4.0, cy += q[k].y / 4.0;
            const bool onPit = std::hypot(cx - middle, cy - middle) < 20000;
            (onPit ? pit : outer) += 1;
            const int32_t angle = ((q[6].z % 3600) + 3600) % 3600;
            if (upright)
                EXPECT_FALSE(angle > 1350 && angle < 3150) << q[6].z << " at (" << cx << ", " << cy << ")";
            else
                EXPECT_FALSE(angle > 900 && angle < 2700)
                    << "upside down: " << q[6].z << " at (" << cx << ", " << cy << ")";
        }
        EXPECT_GT(outer, 0);
        EXPECT_GT(pit, 0);
    }
}

// Charts computed in turn keep their own level count, so that neither
// relayouts the other's legend.
TEST_F(LevelKey, EachChartKeepsItsOwnLevelCount) {
    Planes three = tracePlanes(kPeak, {5000, 10000, 20000}, true);
    Planes five = tracePlanes(kPeak, {5000, 8000, 10000, 15000, 20000}, true);
    for (int round = 0; round < 3; ++round)
        for (Planes* p : {&three, &five}) {
            SCOPED_TRACE(round);
            p->chart->valueBoxes[0].workWord = 0;
            const int16_t count = drawLevelKey(p->chart.get(), &p->grid->table, &p->grid->context);
            EXPECT_EQ(count, p->grid->table.count);
            EXPECT_EQ(p->chart->valueBoxes[0].workWord, round == 0 ? 1 : 0);
        }
}

TEST_F(LevelKey, LackOfMemoryAtEveryAllocationSetsTheErrorBit) {
    for (int32_t n = 1; n < 400; ++n) {
        SCOPED_TRACE(n);
        // A cone of rings 1 cm apart, so that its labels find room.
        std::vector<std::vector<int32_t>> cone(9, std::vector<int32_t>(9));
        for (int32_t r = 0; r < 9; ++r)
            for (int32_t c = 0; c < 9; ++c) cone[r][c] = 20000 - 5000 * std::max(std::abs(r - 4), std::abs(c - 4));
        Planes p = tracePlanes(cone, {2500, 7500, 12500}, true, 10000);
        for (int k = 1; k <= 3; ++k) {
            p.chart->slots[k].options3 |= 1; // labels, so that the walker runs too
            p.chart->slots[k].valueLabels.style = textStyle(0, 6000);
        }
        failAllocation(n);
        const int16_t planes = isoPlanesToHeap(p.chart.get(), &p.grid->table, &p.grid->context);
        const int16_t key = planes ? drawLevelKey(p.chart.get(), &p.grid->table, &p.grid->context) : 0;
        const bool failedHere = allocationFailed();
        failAllocation(0);
        if (!failedHere) {
            EXPECT_EQ(planes, 1);
            EXPECT_EQ(key, 3);
            EXPECT_NE(lastRecordOfKind(p.chart.get(), primkind::text), nullptr) << "labels were written";
            EXPECT_GT(n, 10) << "the run allocates";
            break;
        }
        if (!planes || !key) EXPECT_TRUE(p.chart->stateFlags & chartstate::error);
        if (p.chart->stateFlags & chartstate::error) EXPECT_TRUE(planes == 0 || key == 0);
    }
}

} // namespace
} // namespace isoplanes_test
