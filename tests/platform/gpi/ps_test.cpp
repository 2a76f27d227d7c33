// Presentation spaces on a memory surface: coordinates, clipping, lines,
// areas, text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/gpi/font.h"
#include "platform/gpi/path.h"
#include "platform/gpi/ps.h"

namespace ps_test {

using namespace gpi;

namespace {

struct Canvas {
    Surface* s = createSurface(100, 80);
    ~Canvas() { destroySurface(s); }
    Colour at(int x, int y) const { return surfacePixel(s, {x, y}); }
};

constexpr Colour kWhite = 0xFFFFFF, kBlack = 0x000000, kRed = 0xFF0000;

} // namespace

TEST(PresSpace, OriginIsBottomLeftAndClipHolds) {
    Canvas c;
    PresSpace* ps = openPresSpace(c.s, {10, 20}, Region(Bounds{0, 0, 30, 30}));
    setColour(ps, kRed);
    fillRect(ps, {-5, -5, 50, 5});
    closePresSpace(ps);
    EXPECT_EQ(c.at(10, 20), kRed);
    EXPECT_EQ(c.at(39, 24), kRed);
    EXPECT_EQ(c.at(40, 20), kWhite); // outside the clip
    EXPECT_EQ(c.at(9, 20), kWhite);
    EXPECT_EQ(c.at(10, 25), kWhite);
    // Rows of the image run top-down: the bottom row is the last one.
    int32_t stride = 0;
    const uint8_t* rows = surfaceRows(c.s, &stride);
    auto pixel = reinterpret_cast<const uint32_t*>(rows + (80 - 1 - 20) * stride)[10] & 0xFFFFFF;
    EXPECT_EQ(pixel, kRed);
}

TEST(PresSpace, ClipCanNarrowButNeverGrow) {
    Canvas c;
    PresSpace* ps = openPresSpace(c.s, {0, 0}, Region(Bounds{0, 0, 20, 20}));
    intersectClip(ps, {0, 0, 10, 10});
    setColour(ps, kRed);
    fillRect(ps, {0, 0, 100, 100});
    EXPECT_EQ(c.at(9, 9), kRed);
    EXPECT_EQ(c.at(15, 15), kWhite);
    setClip(ps, Region(Bounds{0, 0, 100, 100}));
    setColour(ps, kBlack);
    fillRect(ps, {0, 0, 100, 100});
    closePresSpace(ps);
    EXPECT_EQ(c.at(19, 19), kBlack);
    EXPECT_EQ(c.at(20, 20), kWhite);
}

TEST(PresSpace, LinesIncludeBothEndsAndFramesStayInside) {
    Canvas c;
    PresSpace* ps = openPresSpace(c.s, {0, 0}, Region(Bounds{0, 0, 100, 80}));
    setColour(ps, kBlack);
    drawLine(ps, {5, 5}, {15, 5});
    drawLine(ps, {20, 5}, {30, 15});
    drawRectFrame(ps, {40, 40, 60, 60}, 2);
    closePresSpace(ps);
    EXPECT_EQ(c.at(5, 5), kBlack);
    EXPECT_EQ(c.at(15, 5), kBlack);
    EXPECT_EQ(c.at(16, 5), kWhite);
    EXPECT_EQ(c.at(25, 10), kBlack);
    EXPECT_EQ(c.at(40, 40), kBlack);
    EXPECT_EQ(c.at(41, 59), kBlack);
    EXPECT_EQ(c.at(42, 42), kWhite);
    EXPECT_EQ(c.at(60, 60), kWhite);
}

TEST(PresSpace, PolygonFillRules) {
    Canvas c;
    PresSpace* ps = openPresSpace(c.s, {0, 0}, Region(Bounds{0, 0, 100, 80}));
    setColour(ps, kBlack);
    // Two nested squares drawn as one path the same way round: alternate leaves
    // the inner one empty, winding fills it.
    const Point twice[] = {{0, 0},   {40, 0},  {40, 40}, {0, 40},  {0, 0},
                           {10, 10}, {30, 10}, {30, 30}, {10, 30}, {10, 10}};
    fillPolygon(ps, twice, FillRule::alternate);
    EXPECT_EQ(c.at(5, 5), kBlack);
    EXPECT_EQ(c.at(20, 20), kWhite);
    fillPolygon(ps, twice, FillRule::winding);
    EXPECT_EQ(c.at(20, 20), kBlack);
    closePresSpace(ps);
}

TEST(Fonts, TheInterfaceFontIsAnInstalledOutlineFont) {
    std::string file = uiFontFile();
    ASSERT_FALSE(file.empty());
    EXPECT_TRUE(std::filesystem::exists(file));
    FontMetrics m = fontMetrics(UiFont::normal);
    EXPECT_GT(m.ascent, 6);
    EXPECT_GT(m.height, m.ascent);
    EXPECT_GT(measureText(UiFont::normal, "WWW"), measureText(UiFont::normal, "iii"));
    EXPECT_EQ(measureText(UiFont::normal, ""), 0);
    EXPECT_LT(fontMetrics(UiFont::small).height, m.height);
}

TEST(Fonts, TextDrawsDarkPixelsNearTheBaseline) {
    Canvas c;
    PresSpace* ps = openPresSpace(c.s, {0, 0}, Region(Bounds{0, 0, 100, 80}));
    setColour(ps, kBlack);
    drawText(ps, {5, 30}, "HHH");
    closePresSpace(ps);
    int dark = 0, below = 0;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 100; ++x)
            if (c.at(x, y) != kWhite) {
                ++dark;
                if (y < 30) ++below;
            }
    EXPECT_GT(dark, 20);
    EXPECT_EQ(below, 0); // capitals sit on the baseline
}

TEST(Surface, SavesAReadablePng) {
    Canvas c;
    auto path = std::filesystem::temp_directory_path() /
                ("gpi_surface_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                 std::to_string(reinterpret_cast<uintptr_t>(c.s)) + ".png");
    ASSERT_TRUE(saveSurfacePng(c.s, path.string()));
    std::ifstream in(path, std::ios::binary);
    char sig[8] = {};
    in.read(sig, 8);
    EXPECT_EQ(std::string(sig + 1, 3), "PNG");
    std::filesystem::remove(path);
    EXPECT_FALSE(saveSurfacePng(c.s, "/nonexistent-dir/x.png"));
}

TEST(Surface, ScrollMovesOnlyInsideTheClip) {
    Canvas c;
    PresSpace* ps = openPresSpace(c.s, {0, 0}, Region(Bounds{0, 0, 100, 80}));
    setColour(ps, kRed);
    fillRect(ps, {0, 0, 10, 10});
    closePresSpace(ps);
    scrollSurfaceArea(c.s, {0, 0, 50, 50}, 20, 0, Region(Bounds{0, 0, 25, 50}));
    EXPECT_EQ(c.at(20, 5), kRed);
    EXPECT_EQ(c.at(26, 5), kWhite); // outside the clip
    EXPECT_EQ(c.at(5, 5), kRed);    // nothing moved onto it
}

TEST(Surface, RemembersWhatWasDrawnUntilAsked) {
    Canvas c;
    EXPECT_EQ(takeSurfaceChanges(c.s).extents(), (Bounds{0, 0, 100, 80})); // new: all of it
    EXPECT_TRUE(takeSurfaceChanges(c.s).isEmpty());
    PresSpace* ps = openPresSpace(c.s, {10, 10}, Region(Bounds{0, 0, 20, 20}));
    fillRect(ps, {5, 5, 50, 8});
    drawLine(ps, {0, 0}, {3, 3});
    closePresSpace(ps);
    Region changed = takeSurfaceChanges(c.s);
    EXPECT_TRUE(changed.containsPoint({15, 15}));
    EXPECT_TRUE(changed.containsPoint({10, 10}));
    EXPECT_FALSE(changed.containsPoint({30, 15})); // clipped away, so unchanged
    EXPECT_FALSE(changed.containsPoint({50, 50}));
    ps = openPresSpace(c.s, {0, 0}, Region(Bounds{0, 0, 100, 80}));
    drawText(ps, {50, 50}, "Wide text");
    closePresSpace(ps);
    changed = takeSurfaceChanges(c.s);
    EXPECT_TRUE(changed.containsPoint({52, 52}));
    EXPECT_TRUE(changed.containsPoint({70, 48}));
    EXPECT_FALSE(changed.containsPoint({10, 10}));
}

// The box a stroke marks as changed holds every pixel it painted: wide
// lines with square ends, a sharp mitre just under the limit (its tip reaches
// far past the points) and round joins, drawn near the surface's edges.
TEST(Surface, AStrokeMarksEveryPixelItPaints) {
    struct Case {
        const char* what;
        LineStyle style;
        std::vector<Point> points;
    };
    const Case cases[] = {
        {"square ends", {kBlack, 9, LineType::solid, LineEnd::square, LineJoin::bevel}, {{30, 30}, {60, 50}}},
        {"sharp mitre", {kBlack, 5, LineType::solid, LineEnd::flat, LineJoin::mitre}, {{10, 36}, {50, 40}, {10, 44}}},
        {"round joins", {kBlack, 15, LineType::solid, LineEnd::round, LineJoin::round}, {{20, 20}, {80, 20}, {50, 60}}},
        {"dashed mitre", {kBlack, 7, LineType::longDash, LineEnd::flat, LineJoin::mitre}, {{5, 70}, {95, 66}, {5, 62}}},
    };
    for (const Case& k : cases) {
        Canvas c;
        takeSurfaceChanges(c.s);
        PresSpace* ps = openPresSpace(c.s, {0, 0}, Region(Bounds{0, 0, 100, 80}));
        setLineStyle(ps, k.style);
        strokePolyline(ps, &k.points[0].x, k.points.size(), false);
        closePresSpace(ps);
        const Region changed = takeSurfaceChanges(c.s);
        int painted = 0;
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 100; ++x)
                if (c.at(x, y) != kWhite) {
                    ++painted;
                    EXPECT_TRUE(changed.containsPoint({x, y})) << k.what << " painted " << x << "," << y;
                }
        EXPECT_GT(painted, 50) << k.what;
    }
    // A thin line marks a small box, not the whole surface.
    Canvas c;
    takeSurfaceChanges(c.s);
    PresSpace* ps = openPresSpace(c.s, {0, 0}, Region(Bounds{0, 0, 100, 80}));
    const Point thin[] = {{40, 40}, {45, 42}};
    strokePolyline(ps, &thin[0].x, 2, false);
    closePresSpace(ps);
    const Bounds box = takeSurfaceChanges(c.s).extents();
    EXPECT_LE(box.right - box.left, 20);
    EXPECT_LE(box.top - box.bottom, 20);
}

// A polyline whose points repeat strokes the pixels of the same points
// played as a path: a first segment without length (a dot with round
// ends), repeats in the middle of wide mitred and dashed lines (the
// dashes run on past them), at the end, and of a closed figure.
TEST(Surface, APolylineWithRepeatedPointsStrokesAsItsPath) {
    const LineStyle styles[] = {
        {kBlack, 1, LineType::solid, LineEnd::flat, LineJoin::mitre},
        {kRed, 7, LineType::solid, LineEnd::square, LineJoin::mitre},
        {kBlack, 9, LineType::solid, LineEnd::round, LineJoin::round},
        {kBlack, 3, LineType::dashDot, LineEnd::flat, LineJoin::bevel},
    };
    struct Case {
        const char* what;
        std::vector<Point> points;
        bool close;
    };
    const Case cases[] = {
        {"a dot", {{50, 40}, {50, 40}}, false},
        {"a dot thrice", {{50, 40}, {50, 40}, {50, 40}}, false},
        {"first segment without length", {{20, 20}, {20, 20}, {60, 30}, {80, 70}}, false},
        {"repeats between turns", {{10, 10}, {40, 60}, {40, 60}, {40, 60}, {70, 15}, {70, 15}, {90, 50}}, false},
        {"repeats at the end", {{10, 70}, {50, 20}, {90, 70}, {90, 70}}, false},
        {"closed with repeats", {{20, 20}, {80, 20}, {80, 20}, {50, 65}, {20, 20}, {20, 20}}, true},
    };
    for (const LineStyle& style : styles)
        for (const Case& k : cases) {
            Canvas polyline, path;
            PresSpace* ps = openPresSpace(polyline.s, {0, 0}, Region(Bounds{0, 0, 100, 80}));
            setLineStyle(ps, style);
            strokePolyline(ps, &k.points[0].x, k.points.size(), k.close);
            closePresSpace(ps);
            Path p;
            addPolyline(p, k.points);
            if (k.close) closeFigure(p);
            ps = openPresSpace(path.s, {0, 0}, Region(Bounds{0, 0, 100, 80}));
            setLineStyle(ps, style);
            strokePath(ps, p);
            closePresSpace(ps);
            int painted = 0, differing = 0;
            for (int y = 0; y < 80; ++y)
                for (int x = 0; x < 100; ++x) {
                    painted += path.at(x, y) != kWhite;
                    differing += polyline.at(x, y) != path.at(x, y);
                }
            EXPECT_EQ(differing, 0) << k.what << ", width " << style.width;
            if (style.end == LineEnd::round || k.points.size() > 3)
                EXPECT_GT(painted, 0) << k.what << ", width " << style.width;
        }
}

// A face two pixels wide, filled and then outlined with a line one pixel
// wide (as the sides of a narrow bar), keeps its colour between the
// outline's sides with round ends or joins, upright or slanted; and a thin
// dotted line with round ends keeps its gaps.
TEST(Surface, AThinOutlineOfANarrowFaceLeavesItsInside) {
    struct Case {
        const char* what;
        std::vector<Point> outline;
        Point inside;
    };
    const Case cases[] = {
        {"upright", {{12, 70}, {12, 20}, {14, 20}, {14, 70}, {12, 70}}, {13, 45}},
        {"slanted", {{34, 71}, {34, 20}, {32, 18}, {32, 69}, {34, 71}}, {33, 45}},
        {"slanted, the other way round", {{52, 69}, {54, 71}, {54, 20}, {52, 18}, {52, 69}}, {53, 45}},
        {"upright, five wide", {{70, 70}, {70, 20}, {75, 20}, {75, 70}, {70, 70}}, {72, 45}},
    };
    const LineStyle styles[] = {
        {kBlack, 1, LineType::solid, LineEnd::round, LineJoin::round},
        {kBlack, 0, LineType::solid, LineEnd::round, LineJoin::round},
        {kBlack, 1, LineType::solid, LineEnd::flat, LineJoin::round},
    };
    for (const LineStyle& style : styles)
        for (const Case& k : cases) {
            Canvas c;
            PresSpace* ps = openPresSpace(c.s, {0, 0}, Region(Bounds{0, 0, 100, 80}));
            setColour(ps, kRed);
            fillPolygon(ps, k.outline, FillRule::winding);
            setLineStyle(ps, style);
            strokePolyline(ps, &k.outline[0].x, k.outline.size(), false);
            closePresSpace(ps);
            EXPECT_EQ(c.at(k.inside.x, k.inside.y), kRed)
                << k.what << ", ends " << int(style.end) << ", joins " << int(style.join);
            EXPECT_EQ(c.at(k.outline[0].x, k.inside.y), kBlack) << k.what;
        }
    Canvas c;
    PresSpace* ps = openPresSpace(c.s, {0, 0}, Region(Bounds{0, 0, 100, 80}));
    setLineStyle(ps, LineStyle{kBlack, 1, LineType::dot, LineEnd::round, LineJoin::round});
    const Point dotted[] = {{10, 40}, {90, 40}};
    strokePolyline(ps, &dotted[0].x, 2, false);
    closePresSpace(ps);
    int inked = 0;
    for (int x = 10; x <= 90; ++x) inked += c.at(x, 40) == kBlack;
    EXPECT_GT(inked, 20);
    EXPECT_LT(inked, 40) << "the dots of a round-ended dotted line";
}

// A thin dashed line along an axis (a chart's grid, a frame) painted in
// pieces, each under its own clip (a window's update painted band by band, a
// region of several rectangles), puts every dot where the line painted whole
// puts it: across and upright, either way round, with every kind of join,
// wherever the pieces meet.
TEST(Surface, ADashedLinePaintedInPiecesMatchesItPaintedWhole) {
    struct Line {
        const char* what;
        Point from, to;
    };
    const Line lines[] = {
        {"across", {3, 40}, {96, 40}},
        {"across, leftwards", {96, 40}, {3, 40}},
        {"up", {40, 3}, {40, 76}},
        {"down", {40, 76}, {40, 3}},
    };
    const LineJoin joins[] = {LineJoin::round, LineJoin::bevel, LineJoin::mitre};
    const LineType types[] = {LineType::dot, LineType::dashDot, LineType::alternate};
    auto paint = [](const Line& l, const LineStyle& style, const std::vector<Bounds>& pieces) {
        Canvas c;
        PresSpace* ps = openPresSpace(c.s, {0, 0}, Region(Bounds{0, 0, 100, 80}));
        setLineStyle(ps, style);
        for (const Bounds& b : pieces) {
            setClip(ps, Region(b));
            strokePolyline(ps, &l.from.x, 2, false);
        }
        closePresSpace(ps);
        std::vector<Colour> out;
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 100; ++x) out.push_back(c.at(x, y));
        return out;
    };
    for (const Line& l : lines)
        for (LineJoin join : joins)
            for (LineType type : types) {
                const LineStyle style{kBlack, 1, type, LineEnd::flat, join};
                const std::vector<Colour> whole = paint(l, style, {Bounds{0, 0, 100, 80}});
                ASSERT_NE(std::count(whole.begin(), whole.end(), kBlack), 0) << l.what;
                for (int cut = 5; cut < 75; ++cut) {
                    const std::vector<Colour> bands =
                        paint(l, style, {Bounds{0, 0, cut, 80}, Bounds{cut, 0, 100, cut}, Bounds{cut, cut, 100, 80}});
                    ASSERT_EQ(bands, whole)
                        << l.what << ", join " << int(join) << ", type " << int(type) << ", pieces meeting at " << cut;
                }
            }
}

TEST(Fonts, ControlBytesDrawAsTheScreenFontsPictures) {
    // A bullet: a small dot in the middle of the line, not the tall box of a
    // missing character.
    Canvas c;
    PresSpace* ps = openPresSpace(c.s, {0, 0}, Region(Bounds{0, 0, 100, 80}));
    setColour(ps, kBlack);
    drawText(ps, {5, 30}, "\x07");
    closePresSpace(ps);
    int top = 80, bottom = -1;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 100; ++x)
            if (c.at(x, y) != kWhite) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    ASSERT_GE(bottom, 0) << "nothing drawn";
    EXPECT_LT(bottom - top, fontMetrics(UiFont::normal).ascent / 2);
    EXPECT_GT(measureText(UiFont::normal, "\x07"), 0);
}

} // namespace ps_test
