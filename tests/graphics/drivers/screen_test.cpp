// The screen driver on a memory image: the golden reference drawing, exact
// inversion, bounds and clip per context, heights, resolutions and the
// logical font slots.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <cstdlib>
#include <ostream>
#include <filesystem>
#include <string>
#include <vector>

#include "graphics/areafill.h"
#include "graphics/attributes.h"
#include "graphics/draw.h"
#include "graphics/drivers/renderer.h"
#include "graphics/fontman.h"
#include "graphics/textout.h"
#include "platform/win/system.h"
#include "tests/graphics/drivers/drivers_fixture.h"
#include "tests/graphics/drivers/reference_drawing.h"
#include "tests/support/cputime.h"
#include "tests/support/watchdog.h"

namespace {

const std::string kGolden = std::string(QAVO_FIXTURES) + "/graphics/reference_screen.png";

std::vector<gpi::Colour> allPixels(gpi::Surface* s) {
    std::vector<gpi::Colour> v;
    for (int y = 0; y < gpi::surfaceHeight(s); ++y)
        for (int x = 0; x < gpi::surfaceWidth(s); ++x) v.push_back(gpi::surfacePixel(s, {x, y}));
    return v;
}

int channelDistance(gpi::Colour a, gpi::Colour b) {
    return std::max({std::abs(gpi::redOf(a) - gpi::redOf(b)), std::abs(gpi::greenOf(a) - gpi::greenOf(b)),
                     std::abs(gpi::blueOf(a) - gpi::blueOf(b))});
}

// A pixel is off when a channel differs by more than this.
constexpr int kNoise = 8;

int darkness(gpi::Colour c) { return 255 - (gpi::redOf(c) + gpi::greenOf(c) + gpi::blueOf(c)) / 3; }

// How a drawing differs from the golden image. Anti-aliased glyph edges may
// move a little between FreeType versions, so inside the text areas single
// edge pixels may differ while the ink they hold stays the same; everything
// else is drawn without anti-aliasing and must match pixel for pixel.
struct GoldenDifference {
    int offOutsideText = 0; // off pixels outside every text area
    int offInText = 0;      // off pixels inside the text areas
    int64_t inkDrawn = 0;   // darkness summed over the text areas
    int64_t inkGolden = 0;
};

GoldenDifference compareWithGolden(gpi::Surface* drawn, gpi::Surface* golden, const std::vector<gpi::Bounds>& text) {
    GoldenDifference d;
    for (int y = 0; y < gpi::surfaceHeight(drawn); ++y)
        for (int x = 0; x < gpi::surfaceWidth(drawn); ++x) {
            const gpi::Colour a = gpi::surfacePixel(drawn, {x, y}), b = gpi::surfacePixel(golden, {x, y});
            const bool inText = std::any_of(text.begin(), text.end(), [&](const gpi::Bounds& t) {
                return gpi::containsPoint(t, {x, y});
            });
            const bool off = channelDistance(a, b) > kNoise;
            if (!inText) {
                d.offOutsideText += off;
                continue;
            }
            d.offInText += off;
            d.inkDrawn += darkness(a);
            d.inkGolden += darkness(b);
        }
    return d;
}

bool matchesGolden(const GoldenDifference& d) {
    // Edge noise: off pixels in the text areas up to a quarter of the pixels
    // their ink would fill, and the ink itself within 5 percent (text drawn
    // bold has two thirds more).
    const int64_t inkPixels = d.inkGolden / 255;
    return d.offOutsideText == 0 && d.offInText * 4 <= inkPixels &&
           std::abs(d.inkDrawn - d.inkGolden) * 20 <= d.inkGolden;
}

std::ostream& operator<<(std::ostream& os, const GoldenDifference& d) {
    return os << d.offOutsideText << " pixels off outside the texts, " << d.offInText << " inside, ink " << d.inkDrawn
              << " against " << d.inkGolden;
}

} // namespace

TEST_F(ScreenTest, ReferenceDrawingMatchesTheGoldenImage) {
    ASSERT_NE(vgc, nullptr);
    drawReferencePicture(vgc);
    if (std::getenv("QAVO_WRITE_GOLDEN")) {
        ASSERT_TRUE(gpi::saveSurfacePng(surface, kGolden));
        GTEST_SKIP() << "golden image written";
    }
    gpi::Surface* golden = gpi::loadSurfacePng(kGolden);
    ASSERT_NE(golden, nullptr) << kGolden;
    ASSERT_EQ(gpi::surfaceWidth(golden), kWidth);
    ASSERT_EQ(gpi::surfaceHeight(golden), kHeight);
    const GoldenDifference d = compareWithGolden(surface, golden, referenceTextAreas(vgc));
    gpi::destroySurface(golden);
    if (!matchesGolden(d)) {
        const auto actual = std::filesystem::temp_directory_path() / "qavo-reference-actual.png";
        gpi::saveSurfacePng(surface, actual.string());
        FAIL() << d << "; the drawing is in " << actual;
    }
}

// The comparison is strict enough to see each of these faults.
TEST_F(ScreenTest, GoldenComparisonCatchesSmallFaults) {
    gpi::Surface* golden = gpi::loadSurfacePng(kGolden);
    ASSERT_NE(golden, nullptr) << kGolden;
    const std::vector<gpi::Bounds> textAreas = referenceTextAreas(vgc);
    ASSERT_EQ(textAreas.size(), 3u);
    for (const ReferenceFault fault : {ReferenceFault::dottedLineSolid, ReferenceFault::dottedLineMissing,
                                       ReferenceFault::boldText, ReferenceFault::dashesPixelLower}) {
        gpi::Surface* drawn = gpi::createSurface(kWidth, kHeight);
        gpi::PresSpace* space = gpi::openPresSpace(drawn, {0, 0}, gpi::Region(gpi::Bounds{0, 0, kWidth, kHeight}));
        Vgc* v = openScreen(space);
        ASSERT_NE(v, nullptr);
        drawReferencePicture(v, fault);
        const GoldenDifference d = compareWithGolden(drawn, golden, textAreas);
        EXPECT_FALSE(matchesGolden(d)) << static_cast<int>(fault) << ": " << d;
        closeVgc(v);
        gpi::closePresSpace(space);
        gpi::destroySurface(drawn);
    }
    gpi::destroySurface(golden);
}

TEST_F(ScreenTest, InvertedDrawingTwiceLeavesEveryPixel) {
    drawReferencePicture(vgc); // a busy background
    const auto before = allPixels(surface);
    vgc->drawMode = 3;
    for (int round = 0; round < 2; ++round) {
        LineAttr l = kDefaultLineAttr;
        l.width = 2000;
        setLineAttr(vgc, l);
        const Point band[4] = {{5000, 5000}, {120000, 90000}, {60000, 10000}, {3000, 80000}};
        drawPolyline(vgc, 4, band);
        FillAttr f = kDefaultFillAttr;
        f.kind = kFillSolid;
        setFillAttr(vgc, f);
        fillPolygon(vgc, 4, band);
        drawBox(vgc, CornerBox{20000, 20000, 70000, 50000});
        TextAttr t = kDefaultTextAttr;
        t.fontId = getFontIdByName(0, 0, "Nimbus Sans Bold", 0, 0);
        t.size = 30000;
        t.angle = 150;
        setTextAttr(vgc, t);
        drawText(vgc, 10000, 60000, "Invert me");
        if (round == 0) {
            EXPECT_NE(allPixels(surface), before);
        }
    }
    EXPECT_EQ(allPixels(surface), before);
}

TEST_F(ScreenTest, SettingTheHeightFlipsLogicalY) {
    setVgcValue(vgc, 4, 480);
    updateVgcTransform(vgc);
    const auto* m = reinterpret_cast<const double*>(queryVgcValue(vgc, 7));
    EXPECT_EQ(m[3], -1);
    EXPECT_EQ(m[5], 479);
    setVgcMapping(vgc, 0, 0, 80, 80); // one page unit a pixel
    int32_t x, y;
    // Rounding on and off agree here: the flipped y is exact either way.
    for (int16_t rounding : {1, 0}) {
        setVgcRounding(vgc, rounding);
        vgc->toDevice.point(&vgc->toDevice, 10, 100, &x, &y);
        EXPECT_EQ(x, 10) << rounding;
        EXPECT_EQ(y, 379) << rounding;
    }
}

TEST_F(ScreenTest, ResolutionSettingsClamp) {
    EXPECT_EQ(setVgcValue(vgc, 2, 200), 1);
    EXPECT_EQ(queryVgcValue(vgc, 5), 160);
    setDriverValue(kDeviceScreen, 2, 200);
    EXPECT_EQ(queryDriverValue(kDeviceScreen, 5), 200);
    setDriverValue(kDeviceScreen, 2, 10);
    EXPECT_EQ(queryDriverValue(kDeviceScreen, 6), 40);
    setDriverValue(kDeviceScreen, 2, 80);
    EXPECT_EQ(queryDriverValue(kDeviceScreen, 0), 23);
    setDriverValue(kDeviceScreen, 17, 1);
    EXPECT_EQ(queryVgcValue(vgc, 8), 80);
    EXPECT_EQ(queryVgcValue(vgc, 9), 70);
    setDriverValue(kDeviceScreen, 17, 2);
}

TEST_F(ScreenTest, EachContextDrawsWithItsOwnClip) {
    Vgc* other = openScreen(ps);
    ASSERT_NE(other, nullptr);
    // Give both contexts the same state, as two contexts of one window share it.
    auto* shared = static_cast<RendererState*>(vgc->driverState);
    auto* own = static_cast<RendererState*>(other->driverState);
    other->driverState = shared;
    ++shared->refCount;
    const Rect left{0, 0, 60000, 95000}, right{63500, 0, 63500, 95000};
    setVgcClipRect(vgc, &left);
    setVgcClipRect(other, &right);
    FillAttr f = kDefaultFillAttr;
    f.kind = kFillSolid;
    f.colour = {255, 0, 0, 0};
    setFillAttr(vgc, f);
    f.colour = {0, 0, 255, 0};
    setFillAttr(other, f);
    const CornerBox all{0, 0, 127000, 95250};
    drawBox(vgc, all);
    drawBox(other, all);
    drawBox(vgc, all);
    EXPECT_EQ(pageColour(30000, 40000), 0xFF0000u);
    EXPECT_EQ(pageColour(90000, 40000), 0x0000FFu);
    // A context without bounds or clip leaves the clip in force.
    Vgc* third = openScreen(ps);
    auto* thirdOwn = static_cast<RendererState*>(third->driverState);
    third->driverState = shared;
    ++shared->refCount;
    f.colour = {0, 255, 0, 0};
    setFillAttr(third, f);
    drawBox(third, all);
    EXPECT_EQ(pageColour(90000, 40000), 0x0000FFu);
    EXPECT_EQ(pageColour(30000, 40000), 0x00FF00u);
    // Hand the contexts their own states back before closing.
    other->driverState = own;
    third->driverState = thirdOwn;
    shared->refCount = 1;
    closeVgc(third);
    closeVgc(other);
}

TEST_F(ScreenTest, SeventeenthFontReusesTheFirstSlot) {
    auto* s = static_cast<RendererState*>(vgc->driverState);
    ASSERT_GE(fontTable.count, 17);
    TextAttr t = kDefaultTextAttr;
    t.size = 10000;
    for (int16_t id = 0; id < 17; ++id) {
        t.fontId = id;
        setTextAttr(vgc, t);
        drawText(vgc, 1000, 20000, "a");
    }
    ASSERT_EQ(s->fontSlots.count, 16);
    EXPECT_EQ(*static_cast<int16_t*>(getArrayItem(&s->fontSlots, 0)), 16);
    EXPECT_TRUE(shownMessages().empty());
}

TEST_F(ScreenTest, HandlesAndPixels) {
    LineAttr l = kDefaultLineAttr;
    l.colour = {0, 0, 255, 0};
    setLineAttr(vgc, l);
    const Point p[1] = {{31750, 31750}};
    drawPixels(vgc, 1, p);
    EXPECT_EQ(pageColour(31750, 31750), 0x0000FFu);
    FillAttr f = kDefaultFillAttr;
    f.kind = kFillSolid;
    f.colour = {0, 200, 0, 0};
    setFillAttr(vgc, f);
    const Point h[1] = {{63500, 63500}};
    drawHandles(vgc, 1, h, 1);
    EXPECT_EQ(pageColour(63500, 63500), 0x00C800u);
    EXPECT_EQ(pageColour(63500 + 2 * 318, 63500), 0x00C800u);
    EXPECT_EQ(pageColour(63500 + 5 * 318, 63500), 0xFFFFFFu);
}

// A wide outline of a ring that ends on its first point (a closed figure of
// a polyline element) joins there as at every other corner; a figure that
// stops short of its start keeps its ends.
TEST_F(ScreenTest, WideClosedRingsJoinAtTheirFirstPoint) {
    LineAttr l = kDefaultLineAttr;
    l.colour = {0, 0, 0, 0};
    l.width = 3175; // ten pixels
    l.lineEnd = 0;  // flat ends, mitred joins
    l.lineJoin = 0;
    setLineAttr(vgc, l);
    // Two squares, the second figure closed, the first open at its start.
    const Point points[10] = {{6350, 6350},  {25400, 6350}, {25400, 25400}, {6350, 25400},  {6350, 9525},
                              {38100, 6350}, {57150, 6350}, {57150, 25400}, {38100, 25400}, {38100, 6350}};
    uint8_t types[10] = {};
    types[5] = 2; // a new figure
    strokePath(vgc, 10, types, points);
    // Just outside the outer corners, within the lines' half width.
    const int32_t out = 3 * 318;
    for (int32_t left : {38100, 57150 + 2 * out}) EXPECT_EQ(pageColour(left - out, 6350 - out), 0x000000u) << left;
    EXPECT_EQ(pageColour(38100 - out, 6350 - out), pageColour(57150 + out, 6350 - out));
    EXPECT_EQ(pageColour(6350 - out, 6350 - out), 0xFFFFFFu) << "an open figure keeps its end";
    EXPECT_EQ(pageColour(25400 + out, 6350 - out), 0x000000u);
}

TEST_F(ScreenTest, CopiesAreasAndDrawsMonochromePictures) {
    setVgcMapping(vgc, 0, 0, 80, 80);
    setVgcRounding(vgc, 0);
    FillAttr f = kDefaultFillAttr;
    f.kind = kFillSolid;
    f.colour = {200, 0, 0, 0};
    setFillAttr(vgc, f);
    drawBox(vgc, CornerBox{10, 10, 20, 20}); // device x 10..19
    const int32_t top = kHeight - 1;
    ASSERT_EQ(copyScreenArea(vgc, {10, top - 20}, {19, top - 11}, {100, top - 20}), 1);
    EXPECT_EQ(gpi::surfacePixel(surface, {105, top - 15}), 0xC80000u);
    EXPECT_EQ(gpi::surfacePixel(surface, {111, top - 15}), 0xFFFFFFu);
    // An 8 x 2 picture: the left half inked.
    const uint8_t bits[4] = {0xF0, 0x00, 0xF0, 0x00};
    const MonoBitmap picture{bits, 2, 8};
    const ColourRecord colours[2] = {{0, 0, 255, 0}, {255, 255, 0, 0}};
    const Rect at{200, 50, 8, 2};
    drawMonoBitmap(vgc, &at, 0, &picture, colours);
    int32_t x, y;
    vgc->driverMatrix.point(&vgc->driverMatrix, 200, 50, &x, &y);
    EXPECT_EQ(gpi::surfacePixel(surface, {x + 1, y}), 0x0000FFu);
    EXPECT_EQ(gpi::surfacePixel(surface, {x + 6, y}), 0xFFFF00u);
    // Mode 2 leaves the background as it was.
    const Rect at2{220, 50, 8, 2};
    drawMonoBitmap(vgc, &at2, 2, &picture, colours);
    vgc->driverMatrix.point(&vgc->driverMatrix, 220, 50, &x, &y);
    EXPECT_EQ(gpi::surfacePixel(surface, {x + 1, y}), 0x0000FFu);
    EXPECT_EQ(gpi::surfacePixel(surface, {x + 6, y}), 0xFFFFFFu);
}

// Page-level copies as the graph window makes them: corners in any order, far
// edges included, within one context or from another one.
TEST_F(ScreenTest, PageLevelCopiesTakeBothFarEdges) {
    setVgcMapping(vgc, 0, 0, 80, 80); // one page unit a pixel, y from the top
    setVgcRounding(vgc, 0);
    FillAttr f = kDefaultFillAttr;
    f.kind = kFillSolid;
    f.colour = {200, 0, 0, 0};
    setFillAttr(vgc, f);
    drawBox(vgc, CornerBox{10, 10, 20, 20}); // pixels 10..19 both ways
    auto at = [&](int32_t x, int32_t y) {
        int32_t dx, dy;
        vgc->toDevice.point(&vgc->toDevice, x, y, &dx, &dy);
        return gpi::surfacePixel(surface, {dx, dy});
    };
    ASSERT_EQ(at(19, 19), 0xC80000u);
    struct Case {
        Point points[4];
        int32_t left, top; // where the square lands
    };
    const Case cases[] = {
        {{{100, 10}, {109, 19}, {10, 10}, {19, 19}}, 100, 10},
        {{{209, 119}, {200, 110}, {19, 10}, {10, 19}}, 200, 110}, // corners the other way round
    };
    for (const Case& c : cases) {
        ASSERT_EQ(copyVgcArea(vgc, 0, c.points), 1);
        EXPECT_EQ(at(c.left, c.top), 0xC80000u) << c.left;
        EXPECT_EQ(at(c.left + 9, c.top + 9), 0xC80000u) << c.left;
        EXPECT_EQ(at(c.left + 10, c.top + 5), 0xFFFFFFu) << c.left;
        EXPECT_EQ(at(c.left + 5, c.top + 10), 0xFFFFFFu) << c.left;
        EXPECT_EQ(at(c.left - 1, c.top + 5), 0xFFFFFFu) << c.left;
        EXPECT_EQ(at(c.left + 5, c.top - 1), 0xFFFFFFu) << c.left;
    }
    // A source wider than the target: only the target's width is copied.
    const Point narrower[4] = {{300, 10}, {304, 19}, {10, 10}, {19, 19}};
    ASSERT_EQ(copyVgcArea(vgc, 0, narrower), 1);
    EXPECT_EQ(at(304, 15), 0xC80000u);
    EXPECT_EQ(at(305, 15), 0xFFFFFFu);

    // From another screen context, with the page mapping of its own.
    gpi::Surface* otherSurface = gpi::createSurface(kWidth, kHeight);
    gpi::PresSpace* otherSpace =
        gpi::openPresSpace(otherSurface, {0, 0}, gpi::Region(gpi::Bounds{0, 0, kWidth, kHeight}));
    Vgc* other = openScreen(otherSpace);
    ASSERT_NE(other, nullptr);
    f.colour = {0, 0, 200, 0};
    setFillAttr(other, f);
    drawBox(other, CornerBox{31750, 31750, 34925, 34925}); // micrometres: pixels 100..109
    const Point fromOther[4] = {{50, 150}, {59, 159}, {31750, 31750}, {34608, 34608}};
    ASSERT_EQ(copyFromVgc(vgc, other, fromOther), 1);
    EXPECT_EQ(at(50, 150), 0x0000C8u);
    EXPECT_EQ(at(59, 159), 0x0000C8u);
    EXPECT_EQ(at(60, 155), 0xFFFFFFu);
    // Only screen contexts copy.
    BitmapDescription d{24, 80, 80, 40, 30};
    Vgc* memory = openVgc(kDeviceMemoryBitmap, 0, nullptr, &d);
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(copyVgcArea(memory, 0, cases[0].points), 0);
    EXPECT_EQ(copyFromVgc(vgc, memory, cases[0].points), 0);
    closeVgc(memory);
    closeVgc(other);
    gpi::closePresSpace(otherSpace);
    gpi::destroySurface(otherSurface);
}

// The screen's size is the window system's.
TEST_F(ScreenTest, KindQueriesAnswerTheScreenSize) {
    ASSERT_TRUE(win::initWindowSystem(win::PresenterKind::headless, 640, 480));
    EXPECT_EQ(queryDriverValue(kDeviceScreen, 3), 480);
    EXPECT_EQ(queryDriverValue(kDeviceScreen, 4), 640);
    win::termWindowSystem();
    ASSERT_TRUE(win::initWindowSystem(win::PresenterKind::headless, 1280, 1024));
    EXPECT_EQ(queryDriverValue(kDeviceScreen, 3), 1024);
    EXPECT_EQ(queryDriverValue(kDeviceScreen, 4), 1280);
    win::termWindowSystem();
}

// The screen widens and dashes wide lines in software, as a graph view paints
// them: lines from the middle of the picture in many directions, in every
// width the line dialog allows and every line type, each drawn within a
// second of processor time. The dash walk once drifted past the end of a wide
// dashed line and never stopped; the lines are drawn in a child that an
// alarm ends.
TEST_F(ScreenTest, WideDashedLinesOfEveryWidthAndTypeEndWithinASecond) {
    constexpr int32_t kPixel = 25400 / 80; // micrometres
    const Point middle = {200 * kPixel, 150 * kPixel};
    const testsupport::WatchedRun run = testsupport::runWatched(60, [&](FILE* out) {
        for (int16_t width : {1, 200, 500, 1000, 32767})
            for (int16_t style = 1; style <= 7; ++style)
                for (int degrees = 0; degrees < 360; degrees += 37) {
                    std::fprintf(out, "start width %d, type %d, %d degrees\n", width, style, degrees);
                    LineAttr l{};
                    l.colour = {0, 0, 0, 0};
                    l.width = width;
                    l.style = style;
                    l.dashMask = style == 7 ? 0xAAAA : 0xFFFF;
                    setLineAttr(vgc, l);
                    const double a = degrees * std::numbers::pi / 180;
                    const Point p[2] = {middle,
                                        {middle.x + static_cast<int32_t>(std::lround(140 * kPixel * std::cos(a))),
                                         middle.y + static_cast<int32_t>(std::lround(140 * kPixel * std::sin(a)))}};
                    const double before = testsupport::processCpuSeconds();
                    drawPolyline(vgc, 2, p);
                    const double seconds = testsupport::processCpuSeconds() - before;
                    std::fprintf(out, seconds > 1 ? "slow: %.2f s\n" : "done in %.2f s\n", seconds);
                }
        return 0;
    });
    EXPECT_TRUE(run.finished) << (run.timedOut ? "the alarm ended the drawing after " : "")
                              << run.report.substr(
                                     run.report.rfind("start ") == std::string::npos ? 0 : run.report.rfind("start "));
    EXPECT_EQ(run.report.find("slow"), std::string::npos) << run.report;
}
