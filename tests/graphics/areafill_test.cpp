// Area fills: solid fills to the driver, hatch lines, dot grids and gradient
// bands in software, clipped by the device's clip path or to the area itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <set>
#include <vector>

#include "graphics/areafill.h"
#include "graphics/geometry.h"
#include "tests/graphics/vgc_fixture.h"

namespace {

class AreaFillTest : public RecordingVgcTest {
protected:
    // Page units of a sixtieth of a millimetre, equal to device units, so that
    // hatch spacings and widths keep their values.
    Vgc* openFill(bool clipPaths, const VgcDriver& driver = kRecordingDriver) {
        recorder.resolutionX = recorder.resolutionY = 1524;
        if (clipPaths) recorder.answers[kQueryClipPaths] = 1;
        Vgc* vgc = open(kDevicePostScript, driver);
        recorder.answers[kQueryGradientBands] = 10;
        return vgc;
    }
    // A driver that leaves two-colour patterns to the software fills.
    static VgcDriver withoutPatterns() {
        VgcDriver d = kRecordingDriver;
        d.capPatternFill = 0;
        return d;
    }
};

const Point kSquare[5] = {{0, 0}, {1200, 0}, {1200, 1200}, {0, 1200}, {0, 0}};
const Point kNotch[9] = {{0, 0},     {1200, 0},   {1200, 1200}, {800, 1200}, {800, 400},
                         {400, 400}, {400, 1200}, {0, 1200},    {0, 0}};

FillAttr hatch(uint8_t flags, int16_t angle) {
    FillAttr f = kDefaultFillAttr;
    f.kind = kFillHatch;
    f.flags = flags;
    f.angle = angle;
    f.spacing = 120;
    f.colour = {10, 20, 30, 0};
    f.background = {200, 210, 220, 0};
    return f;
}

TEST_F(AreaFillTest, SolidAndNativePatternFillsGoToTheDriverInOneCall) {
    Vgc* vgc = openFill(false);
    fillPolygon(vgc, 5, kSquare);
    ASSERT_EQ(recorder.calls.size(), 1u);
    EXPECT_EQ(recorder.calls[0].op, "polygon");
    EXPECT_TRUE(recorder.calls[0].types.empty());
    recorder.clear();
    vgc->fill.kind = kFillPattern; // the recording driver draws patterns itself
    fillPolygon(vgc, 5, kSquare);
    EXPECT_EQ(recorder.calls.size(), 1u);
}

TEST_F(AreaFillTest, HatchLinesUnderTheDevicesClipPath) {
    Vgc* vgc = openFill(true);
    vgc->fill = hatch(kFillSingleLines | kFillNoBackground, 0);
    fillPolygon(vgc, 5, kSquare);
    ASSERT_GE(recorder.calls.size(), 3u);
    EXPECT_EQ(recorder.calls.front().op, "clipPath");
    EXPECT_EQ(recorder.calls.front().points.size(), 5u);
    EXPECT_EQ(recorder.calls.back().op, "clipPath");
    EXPECT_EQ(recorder.calls.back().values[0], 0);
    std::vector<int32_t> ys;
    for (const DriverCall& c : recorder.callsOf("polyline")) {
        ASSERT_EQ(c.points.size(), 2u);
        EXPECT_EQ(c.points[0].y, c.points[1].y);
        EXPECT_EQ(c.line.colour.red, 10);
        EXPECT_EQ(c.line.width, 6); // width1 of 6 sixtieths
        ys.push_back(c.points[0].y);
    }
    EXPECT_EQ(ys, (std::vector<int32_t>{60, 180, 300, 420, 540, 660, 780, 900, 1020, 1140}));
    EXPECT_EQ(vgc->line.width, kDefaultLineAttr.width); // line attributes restored
}

TEST_F(AreaFillTest, BackgroundUnderHatchUnlessFlagThree) {
    Vgc* vgc = openFill(true);
    vgc->fill = hatch(kFillSingleLines, 0);
    fillPolygon(vgc, 5, kSquare);
    const auto grounds = recorder.callsOf("fillPath");
    ASSERT_EQ(grounds.size(), 1u);
    EXPECT_EQ(grounds[0].fill.kind, kFillSolid);
    EXPECT_EQ(grounds[0].fill.colour.red, 200);
    EXPECT_EQ(vgc->fill.kind, kFillHatch); // the fill is restored
    recorder.clear();
    vgc->fill = hatch(kFillSingleLines | kFillNoBackground, 0);
    fillPolygon(vgc, 5, kSquare);
    EXPECT_TRUE(recorder.callsOf("fillPath").empty());
}

TEST_F(AreaFillTest, CrossedHatchAtFortyFiveDegrees) {
    Vgc* vgc = openFill(true);
    vgc->fill = hatch(kFillCrossed | kFillNoBackground, 45);
    fillPolygon(vgc, 5, kSquare);
    int rising = 0, falling = 0;
    for (const DriverCall& c : recorder.callsOf("polyline")) {
        const int32_t dx = c.points[1].x - c.points[0].x, dy = c.points[1].y - c.points[0].y;
        EXPECT_NEAR(std::abs(dx), std::abs(dy), 2);
        (int64_t{dx} * dy > 0 ? rising : falling)++;
    }
    EXPECT_GT(rising, 5);
    EXPECT_GT(falling, 5);
}

TEST_F(AreaFillTest, HatchWithoutClipPathsIsClippedToConcaveShapesAndHoles) {
    Vgc* vgc = openFill(false);
    vgc->fill = hatch(kFillSingleLines | kFillNoBackground, 0);
    fillPolygon(vgc, 9, kNotch);
    int split = 0;
    for (const DriverCall& c : recorder.callsOf("polyline")) {
        const int32_t mx = (c.points[0].x + c.points[1].x) / 2, my = c.points[0].y;
        EXPECT_TRUE(isPointInPolygon(mx, my, kNotch, nullptr, 9)) << mx << "," << my;
        split += my > 400;
    }
    EXPECT_EQ(split, 14); // the seven lines above the notch's floor come in two pieces

    recorder.clear();
    const Point ring[10] = {{0, 0},     {1200, 0},  {1200, 1200}, {0, 1200},  {0, 0},
                            {300, 300}, {900, 300}, {900, 900},   {300, 900}, {300, 300}};
    const uint8_t types[10] = {kPointNewFigure, 0, 0, 0, 0, kPointNewFigure, 0, 0, 0, 0};
    fillPath(vgc, 10, types, ring);
    std::vector<DriverCall> lines = recorder.callsOf("polyline");
    int through = 0;
    for (const DriverCall& c : lines) {
        const int32_t mx = (c.points[0].x + c.points[1].x) / 2, my = c.points[0].y;
        EXPECT_FALSE(mx > 300 && mx < 900 && my > 300 && my < 900) << "a piece crosses the hole";
        through += my > 300 && my < 900;
    }
    EXPECT_EQ(through, 8); // four lines cross the hole, each in two pieces
}

TEST_F(AreaFillTest, HatchOnASelfIntersectingPolygon) {
    Vgc* vgc = openFill(false);
    vgc->fill = hatch(kFillSingleLines | kFillNoBackground, 90);
    const Point bowTie[5] = {{0, 0}, {1200, 1200}, {1200, 0}, {0, 1200}, {0, 0}};
    fillPolygon(vgc, 5, bowTie);
    const auto lines = recorder.callsOf("polyline");
    ASSERT_FALSE(lines.empty());
    for (const DriverCall& c : lines) {
        EXPECT_EQ(c.points[0].x, c.points[1].x);
        const int32_t mx = c.points[0].x, my = (c.points[0].y + c.points[1].y) / 2;
        EXPECT_TRUE(isPointInPolygon(mx, my, bowTie, nullptr, 5)) << mx << "," << my;
    }
}

TEST_F(AreaFillTest, GradientBandsRunFromForegroundToBackground) {
    Vgc* vgc = openFill(false, withoutPatterns());
    vgc->fill.kind = kFillPattern;
    vgc->fill.flags = 0;
    vgc->fill.angle = 0;
    vgc->fill.colour = {0, 0, 0, 0};
    vgc->fill.background = {90, 180, 255, 9};
    fillPolygon(vgc, 9, kNotch);
    const auto bands = recorder.callsOf("polygon");
    // The last band has no width (it starts where the area ends): cut to the
    // area, nothing of it is left. Band 8 reaches to the end.
    ASSERT_EQ(bands.size(), 9u);
    EXPECT_EQ(bands.front().fill.colour.red, 0);
    EXPECT_EQ(bands.back().fill.colour.red, 80);   // 0 + (90 * 8 + 4) / 9
    EXPECT_EQ(bands.back().fill.colour.blue, 227); // (255 * 8 + 4) / 9
    EXPECT_EQ(bands.back().fill.colour.black, 8);
    EXPECT_EQ(bands[5].fill.colour.red, 50); // 0 + (90 * 5 + 4) / 9
    // Without clip paths each band is cut to the area: none reaches into the
    // notch, and together they reach its left and right edges.
    int32_t minX = 1 << 30, maxX = -(1 << 30);
    for (const DriverCall& b : bands)
        for (const Point& p : b.points) {
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            EXPECT_FALSE(p.x > 400 && p.x < 800 && p.y > 400) << p.x << "," << p.y;
        }
    EXPECT_EQ(minX, 0);
    EXPECT_EQ(maxX, 1200);
    EXPECT_EQ(vgc->fill.kind, kFillPattern);
}

// Cut to areas whose corners lie on band edges (evenly spaced bands, 120
// units apart across and 60 up), the bands cover the area and nothing else:
// a triangle, and a roof with a peak on the lower edge of the top band.
TEST_F(AreaFillTest, GradientBandsCutToAnAreaCoverItExactly) {
    Vgc* vgc = openFill(false, withoutPatterns());
    const std::vector<Point> triangle = {{0, 0}, {1200, 0}, {600, 600}, {0, 0}};
    const std::vector<Point> roof = {{0, 0}, {1200, 0}, {1200, 600}, {800, 300}, {400, 540}, {0, 300}, {0, 0}};
    for (const auto& area : {triangle, roof})
        for (const int16_t angle : {0, 90, 45}) {
            recorder.clear();
            vgc->fill = kDefaultFillAttr;
            vgc->fill.kind = kFillPattern;
            vgc->fill.angle = angle;
            vgc->fill.flags = kFillLinearReversed; // evenly spaced bands
            vgc->fill.colour = {0, 0, 0, 0};
            vgc->fill.background = {250, 250, 250, 0};
            const auto n = static_cast<int32_t>(area.size());
            fillPolygon(vgc, n, area.data());
            const auto bands = recorder.callsOf("polygon");
            ASSERT_FALSE(bands.empty());
            // Cut points are rounded to whole units: points within two units
            // of the outline may fall either way.
            auto nearOutline = [&](int32_t x, int32_t y) {
                for (int32_t i = 0; i + 1 < n; ++i) {
                    const double ax = area[i].x, ay = area[i].y, dx = area[i + 1].x - ax, dy = area[i + 1].y - ay;
                    const double t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
                    if (std::hypot(x - ax - t * dx, y - ay - t * dy) < 2) return true;
                }
                return false;
            };
            int wrong = 0;
            for (int32_t y = -37; y < 700; y += 10)
                for (int32_t x = -37; x < 1300; x += 10) {
                    if (nearOutline(x, y)) continue;
                    const bool in = isPointInPolygon(x, y, area.data(), nullptr, n) != 0;
                    const bool covered = std::any_of(bands.begin(), bands.end(), [&](const DriverCall& b) {
                        return isPointInPolygon(x, y, b.points.data(), b.types.empty() ? nullptr : b.types.data(),
                                                static_cast<int32_t>(b.points.size())) != 0;
                    });
                    wrong += in != covered;
                }
            EXPECT_EQ(wrong, 0) << n << " corners at " << angle;
        }
}

TEST_F(AreaFillTest, GradientDirectionAndColourOrder) {
    Vgc* vgc = openFill(true);
    struct Case {
        int16_t angle;
        uint8_t flags;
        int16_t firstRed;
    };
    for (const Case& c :
         {Case{0, 0, 0}, Case{180, 0, 0}, Case{180, kFillLinearReversed, 250}, Case{0, kFillLinearReversed, 0}}) {
        recorder.clear();
        vgc->fill = kDefaultFillAttr;
        vgc->fill.kind = kFillGradient;
        vgc->fill.angle = c.angle;
        vgc->fill.flags = c.flags;
        vgc->fill.colour = {0, 0, 0, 0};
        vgc->fill.background = {250, 250, 250, 0};
        fillPolygon(vgc, 5, kSquare);
        const auto bands = recorder.callsOf("polygon");
        ASSERT_EQ(bands.size(), 10u);
        EXPECT_EQ(bands.front().fill.colour.red, c.firstRed) << c.angle << " " << int(c.flags);
        EXPECT_EQ(recorder.calls.front().op, "clipPath");
    }
}

TEST_F(AreaFillTest, HsvGradientsWidenTheirBandsForLargeHueSteps) {
    Vgc* vgc = openFill(true);
    struct Case {
        ColourRecord a, b;
        size_t bands;
    };
    const Case cases[] = {{{255, 0, 0, 0}, {0, 255, 210, 0}, 20}, // hue 0 to 120
                          {{0, 255, 210, 0}, {255, 0, 0, 0}, 10}, // a negative step keeps the count
                          {{255, 0, 0, 0}, {255, 0, 0, 0}, 10}};
    for (const Case& c : cases) {
        recorder.clear();
        vgc->fill = kDefaultFillAttr;
        vgc->fill.kind = kFillGradient;
        vgc->fill.colour = c.a;
        vgc->fill.background = c.b;
        fillPolygon(vgc, 5, kSquare);
        EXPECT_EQ(recorder.callsOf("polygon").size(), c.bands);
    }
}

std::set<std::pair<int32_t, int32_t>> dotCentres() {
    std::set<std::pair<int32_t, int32_t>> centres;
    for (const DriverCall& c : recorder.callsOf("polygon"))
        if (c.points.size() == 9) centres.insert({c.points[0].x - 3, c.points[0].y - 1}); // octagon at (+3, +1)
    return centres;
}

TEST_F(AreaFillTest, DotGridsAreSquareAtTwoSeventyAndStaggeredOtherwise) {
    Vgc* vgc = openFill(false, withoutPatterns());
    const Point area[5] = {{-50, -50}, {650, -50}, {650, 650}, {-50, 650}, {-50, -50}};
    vgc->fill = kDefaultFillAttr;
    vgc->fill.kind = kFillPattern;
    vgc->fill.flags = kFillDots | kFillNoBackground;
    vgc->fill.spacing = 120;
    vgc->fill.width1 = 6;
    vgc->fill.angle = 270;
    fillPolygon(vgc, 5, area);
    auto centres = dotCentres();
    EXPECT_EQ(centres.size(), 36u);
    for (const auto& [x, y] : centres) {
        EXPECT_EQ(x % 120, 0);
        EXPECT_EQ(y % 120, 0);
    }
    recorder.clear();
    vgc->fill.angle = 0;
    fillPolygon(vgc, 5, area);
    centres = dotCentres();
    ASSERT_FALSE(centres.empty());
    for (const auto& [x, y] : centres) {
        EXPECT_EQ(y % 85, 0); // rows 120 / 1.414 apart
        EXPECT_EQ((x - ((y / 85) % 2 ? 60 : 0)) % 120, 0) << x << "," << y;
    }
}

TEST_F(AreaFillTest, DotsUnderAClipPathCoverTheWholeGrid) {
    Vgc* vgc = openFill(true, withoutPatterns());
    vgc->fill = kDefaultFillAttr;
    vgc->fill.kind = kFillPattern;
    vgc->fill.flags = kFillDots;
    vgc->fill.spacing = 120;
    vgc->fill.width1 = 6;
    vgc->fill.angle = 270;
    fillPolygon(vgc, 5, kSquare);
    EXPECT_EQ(recorder.calls.front().op, "clipPath");
    EXPECT_EQ(recorder.calls[1].op, "fillPath"); // the background first
    EXPECT_EQ(dotCentres().size(), 13u * 13u);   // rows and columns -1 .. 11
}

// Areas far larger than the device's surface: only the hatch lines and dots
// over the surface are walked, on the grid the whole area puts them on.
TEST_F(AreaFillTest, HatchAndDotsOfAnAreaLargerThanTheSurfaceStayOnTheSurface) {
    constexpr int32_t kSurface = 2000;
    struct Case {
        const char* name;
        int32_t side; // the square area runs from -side to side
    };
    const Case cases[] = {{"forty times the surface", 40000}, {"near the limits of the coordinates", 2000000000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recorder = RecordingDevice{};
        recorder.answers[kQueryWidth] = kSurface;
        recorder.answers[kQueryHeight] = kSurface;
        Vgc* vgc = openFill(false, withoutPatterns());
        recorder.answers[kQueryWidth] = kSurface;
        recorder.answers[kQueryHeight] = kSurface;
        const Point area[5] = {
            {-c.side, -c.side}, {c.side, -c.side}, {c.side, c.side}, {-c.side, c.side}, {-c.side, -c.side}};
        const auto started = std::chrono::steady_clock::now();
        vgc->fill = kDefaultFillAttr;
        vgc->fill.kind = kFillPattern;
        vgc->fill.flags = kFillDots | kFillNoBackground;
        vgc->fill.spacing = 120;
        vgc->fill.width1 = 6;
        vgc->fill.angle = 270;
        fillPolygon(vgc, 5, area);
        const auto centres = dotCentres();
        EXPECT_LE(centres.size(), 22u * 22u);
        EXPECT_GE(centres.size(), 16u * 16u); // the surface is covered
        for (const auto& [x, y] : centres) {
            EXPECT_TRUE(x >= -240 && x <= kSurface + 240 && y >= -240 && y <= kSurface + 240) << x << "," << y;
            EXPECT_EQ(x % 120, 0);
            EXPECT_EQ(y % 120, 0);
        }
        recorder.clear();
        vgc->fill = hatch(kFillSingleLines | kFillNoBackground, 0);
        fillPolygon(vgc, 5, area);
        const auto lines = recorder.callsOf("polyline");
        EXPECT_LE(lines.size(), 20u);
        EXPECT_GE(lines.size(), 16u);
        for (const DriverCall& l : lines) {
            // Lines half a step off the area's edge, cut to the surface.
            EXPECT_EQ((int64_t{l.points[0].y} + c.side - 60) % 120, 0) << l.points[0].y;
            EXPECT_GE(std::min(l.points[0].x, l.points[1].x), -400);
            EXPECT_LE(std::max(l.points[0].x, l.points[1].x), kSurface + 400);
        }
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
    }
}

// Where the device does not say its size, a fill draws no more lines than a
// fixed number, and none closer than a device unit.
TEST_F(AreaFillTest, HatchOverAnUnsizedDeviceIsBounded) {
    Vgc* vgc = openFill(false);
    const int32_t side = 2000000000;
    const Point area[5] = {{-side, -side}, {side, -side}, {side, side}, {-side, side}, {-side, -side}};
    vgc->fill = hatch(kFillSingleLines | kFillNoBackground, 0);
    fillPolygon(vgc, 5, area);
    const auto lines = recorder.callsOf("polyline");
    EXPECT_LE(lines.size(), 16385u);
    EXPECT_GE(lines.size(), 8192u);

    recorder.clear();
    vgc->fill = hatch(kFillSingleLines | kFillNoBackground, 0);
    vgc->fill.spacing = 1;
    setVgcMapping(vgc, 0, 0, 1524 * 4, 1524 * 4); // four page units to a device unit
    recorder.clear();
    fillPolygon(vgc, 5, kSquare);
    std::set<int32_t> ys;
    for (const DriverCall& l : recorder.callsOf("polyline")) ys.insert(l.points[0].y);
    ASSERT_GT(ys.size(), 2u);
    for (auto it = std::next(ys.begin()); it != ys.end(); ++it) EXPECT_GE(*it - *std::prev(it), 1);
}

TEST_F(AreaFillTest, AbortLeavesWhatWasDrawn) {
    Vgc* vgc = openFill(true);
    vgc->fill = hatch(kFillSingleLines | kFillNoBackground, 0);
    setVgcAbort(vgc, 1);
    fillPolygon(vgc, 5, kSquare);
    EXPECT_TRUE(recorder.callsOf("polyline").empty());
}

} // namespace
