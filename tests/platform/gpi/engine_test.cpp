// The drawing engine beyond the interface primitives: mixes, line styles,
// paths and clip paths, regions from paths, outline fonts and text, bitmaps,
// raster operations and reading bits.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/gpi/bitmap.h"
#include "platform/gpi/font.h"
#include "platform/gpi/path.h"
#include "platform/gpi/ps.h"
#include "platform/gpi/text.h"

namespace engine_test {

using namespace gpi;

namespace {

// Each test owns one of these: a 120 by 100 surface with a presentation space whose origin is the
// surface's bottom left and whose clip is the whole surface. ps is initialised from s, so s must
// stay declared first, and the destructor closes the space before destroying the surface under it.
// Helpers take it by reference because the destructor releases both handles.
struct Canvas {
    Surface* s = createSurface(120, 100);
    PresSpace* ps = openPresSpace(s, {0, 0}, Region(Bounds{0, 0, 120, 100}));
    ~Canvas() {
        closePresSpace(ps);
        destroySurface(s);
    }
    Colour at(int x, int y) const { return surfacePixel(s, {x, y}); }
    // Row by row from the bottom, so pixel (x, y) is entry y * 120 + x of 12000. The loop limits
    // repeat the size given to createSurface and must change with it.
    std::vector<Colour> pixels() const {
        std::vector<Colour> v;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 120; ++x) v.push_back(at(x, y));
        return v;
    }
};

// The index into outlineFonts() is the number that the measuring and drawing functions take as a
// font. The name must match exactly; -1 means no such face, so callers check it before using it as
// an index.
int32_t fontMatch(const std::string& face) {
    const auto& fonts = outlineFonts();
    for (size_t i = 0; i < fonts.size(); ++i)
        if (fonts[i].faceName == face) return static_cast<int32_t>(i);
    return -1;
}

// A busy picture in many colours, so that inversion meets every kind of pixel.
void paintBackground(Canvas& c) {
    // Twelve bars of ten pixels span the full width. The last, i = 11, has components 220, 68 and
    // 77, so none of them wraps in a byte, and is 45 high; white stays above the shorter bars.
    for (int i = 0; i < 12; ++i) {
        setColour(c.ps, makeColour(static_cast<uint8_t>(i * 20), static_cast<uint8_t>(255 - i * 17),
                                   static_cast<uint8_t>(i * 7)));
        fillRect(c.ps, {i * 10, 0, i * 10 + 10, 100 - i * 5});
    }
}

// Draws under whatever mix the caller has set and sets every line style it uses, so two calls in a
// row touch the same pixels in the same way.
void drawEverything(Canvas& c) {
    Path p;
    moveTo(p, 5, 5);
    curveTo(p, 40, 90, 80, -20, 115, 60);
    LineStyle ls{0x102030, 7, LineType::dashDot, LineEnd::round, LineJoin::round};
    setLineStyle(c.ps, ls);
    strokePath(c.ps, p);
    Path star;
    // The star's sides cross, so its middle is enclosed twice and only the winding rule fills it.
    addPolyline(star, std::vector<Point>{{60, 95}, {75, 10}, {20, 70}, {100, 70}, {45, 10}});
    closeFigure(star);
    fillPath(c.ps, star, FillRule::winding, 0xFF00FF);
    Path arc;
    arcTo(arc, 60, 50, 40, 25, 10, 300, 30);
    setLineStyle(c.ps, LineStyle{0, 1, LineType::dot});
    strokePath(c.ps, arc);
    int32_t m = fontMatch("Nimbus Sans Bold");
    // A fatal assertion in a helper leaves only the helper: without the font the text is missing
    // and the test is marked failed, but the calling test runs on.
    ASSERT_GE(m, 0);
    // Byte 0x82 is an e with an acute accent in code page 850, so the text includes an accented
    // glyph.
    drawOutlineText(c.ps, TextStyle{m, 24, 30, 0x0000FF}, 10, 20, "Qavo \x82");
}

} // namespace

// Inverting is an exclusive or with 0xFFFFFF, which undoes itself when repeated. An edge pixel
// blended by partial coverage would not come back, so this also holds the engine to whole pixels
// under this mix.
TEST(Mix, InvertingTwiceRestoresEveryPixel) {
    Canvas c;
    paintBackground(c);
    const auto before = c.pixels();
    setMix(c.ps, Mix::invert);
    drawEverything(c);
    const auto once = c.pixels();
    // Without this check the test would also pass if nothing were drawn at all.
    EXPECT_NE(once, before);
    drawEverything(c);
    EXPECT_EQ(c.pixels(), before);
}

TEST(Mix, InvertFlipsExactlyAndLeaveAloneDrawsNothing) {
    Canvas c;
    setColour(c.ps, 0x123456);
    fillRect(c.ps, {0, 0, 120, 100});
    setMix(c.ps, Mix::leaveAlone);
    Path box;
    addPolyline(box, std::vector<Point>{{10, 10}, {50, 10}, {50, 50}, {10, 50}});
    closeFigure(box);
    fillPath(c.ps, box, FillRule::alternate, 0xFF0000);
    EXPECT_EQ(c.at(30, 30), 0x123456u);
    setMix(c.ps, Mix::invert);
    // The red passed here plays no part under invert: 0x123456 becomes 0xEDCBA9. The point (80,
    // 80) lies outside the box and keeps its colour.
    fillPath(c.ps, box, FillRule::alternate, 0xFF0000);
    EXPECT_EQ(c.at(30, 30), 0x123456u ^ 0xFFFFFFu);
    EXPECT_EQ(c.at(80, 80), 0x123456u);
}

TEST(Paths, AlternateAndWindingFillsDifferInTheOverlap) {
    // Two overlapping squares drawn in the same direction: winding fills the
    // overlap, alternate leaves it empty.
    Path p;
    addPolyline(p, std::vector<Point>{{10, 10}, {60, 10}, {60, 60}, {10, 60}});
    closeFigure(p);
    addPolyline(p, std::vector<Point>{{30, 30}, {90, 30}, {90, 90}, {30, 90}});
    closeFigure(p);
    for (FillRule rule : {FillRule::alternate, FillRule::winding}) {
        Canvas c;
        fillPath(c.ps, p, rule, 0);
        EXPECT_EQ(c.at(20, 20), 0u);
        EXPECT_EQ(c.at(80, 80), 0u);
        EXPECT_EQ(c.at(45, 45), rule == FillRule::winding ? 0u : 0xFFFFFFu);
        // The region must follow the same fill rule as the painted path, so it is probed at the
        // same points, and at (100, 20), which is in neither square.
        Region r = regionFromPath(p, rule, {0, 0, 120, 100});
        EXPECT_TRUE(r.containsPoint({20, 20}));
        EXPECT_EQ(r.containsPoint({45, 45}), rule == FillRule::winding);
        EXPECT_FALSE(r.containsPoint({100, 20}));
    }
}

// A region of a small path within the widest limit (a clip path on a turned
// page) takes only the path's own pixels, and a path far larger than any
// mask gives an empty region rather than a crash.
TEST(Paths, RegionsOfPathsNeedNoMaskOfTheWholeLimit) {
    Path diamond;
    addPolyline(diamond, std::vector<Point>{{500, 300}, {700, 500}, {500, 700}, {300, 500}});
    closeFigure(diamond);
    // This limit is 65535 pixels each way, over four thousand million in all, while the tight one
    // below is only 500 by 500. Both enclose the whole diamond, so the regions must be equal.
    const Region wide = regionFromPath(diamond, FillRule::alternate, {-32768, -32768, 32767, 32767});
    const Region tight = regionFromPath(diamond, FillRule::alternate, {250, 250, 750, 750});
    EXPECT_TRUE(wide.equals(tight));
    EXPECT_TRUE(wide.containsPoint({500, 500}));
    EXPECT_TRUE(wide.containsPoint({500, 310}));
    // Inside the diamond the distances from (500, 500) in x and y add up to at most 200. Here they
    // make 380, though the point is within the bounding box; (500, 310) above makes 190.
    EXPECT_FALSE(wide.containsPoint({310, 310}));
    // The diamond's own pixels, give or take the edge pixels.
    const Bounds e = wide.extents();
    EXPECT_NEAR(e.left, 300, 1);
    EXPECT_NEAR(e.bottom, 300, 1);
    EXPECT_NEAR(e.right, 700, 1);
    EXPECT_NEAR(e.top, 700, 1);
    // The limit still cuts the region.
    const Region cut = regionFromPath(diamond, FillRule::alternate, {0, 0, 500, 2000});
    // The right edge of bounds is exclusive and the diamond is cut through its middle, so this
    // value is exact, unlike the outer edges above.
    EXPECT_EQ(cut.extents().right, 500);
    Path huge;
    // The path spans 4,000,000 pixels each way. The limit used with it is 4,294,966,000 wide, more
    // than a signed 32-bit number holds.
    addPolyline(huge, std::vector<Point>{{-2000000, -2000000}, {2000000, -1900000}, {1900000, 2000000}});
    closeFigure(huge);
    EXPECT_TRUE(
        regionFromPath(huge, FillRule::alternate, {-2147483000, -2147483000, 2147483000, 2147483000}).isEmpty());
}

TEST(Paths, ClipPathLimitsDrawingUntilRemoved) {
    Canvas c;
    Path tri;
    addPolyline(tri, std::vector<Point>{{0, 0}, {100, 0}, {0, 100}});
    closeFigure(tri);
    // The triangle holds the points whose x and y add up to less than 100: (10, 10) is inside,
    // (90, 90) is not. A null path further down lifts the limit, and the same fill then reaches
    // (90, 90).
    setClipPath(c.ps, &tri, FillRule::alternate);
    setColour(c.ps, 0xFF0000);
    Path all;
    addPolyline(all, std::vector<Point>{{0, 0}, {119, 0}, {119, 99}, {0, 99}});
    closeFigure(all);
    fillPath(c.ps, all, FillRule::alternate, 0xFF0000);
    EXPECT_EQ(c.at(10, 10), 0xFF0000u);
    EXPECT_EQ(c.at(90, 90), 0xFFFFFFu);
    setClipPath(c.ps, nullptr, FillRule::alternate);
    fillPath(c.ps, all, FillRule::alternate, 0x00FF00);
    EXPECT_EQ(c.at(90, 90), 0x00FF00u);
}

TEST(Paths, FlattenKeepsEndsAndLeavesNoCurves) {
    Path p;
    moveTo(p, 0, 0);
    curveTo(p, 0, 100, 100, 100, 100, 0);
    Path f = flattenPath(p);
    // Fatal, because back() below needs a list that is not empty.
    ASSERT_GT(f.elements.size(), 4u);
    EXPECT_TRUE(
        std::none_of(f.elements.begin(), f.elements.end(), [](const PathElement& e) { return e.op == PathOp::curve; }));
    EXPECT_DOUBLE_EQ(f.elements.back().x, 100);
    EXPECT_DOUBLE_EQ(f.elements.back().y, 0);
    // The curve's top lies at y = 75.
    double top = 0;
    // With these control points y is 300 * t * (1 - t), which peaks at 75 for t = 0.5. The
    // tolerance allows for a peak that falls between two points of the flattened path.
    for (const auto& e : f.elements) top = std::max(top, e.y);
    EXPECT_NEAR(top, 75, 0.5);
}

TEST(Paths, WidenedPathFillsTheStrokeArea) {
    Canvas c;
    Path p;
    moveTo(p, 10, 50);
    lineTo(p, 110, 50);
    // Only the shape comes from the line style; the fill gives the colour, green rather than the
    // style's 0. Width 9 about y = 50 reaches rows 46 to 54.
    fillPath(c.ps, widenPath(p, LineStyle{0, 9, LineType::solid, LineEnd::flat}), FillRule::winding, 0x00FF00);
    EXPECT_EQ(c.at(50, 54), 0x00FF00u);
    EXPECT_EQ(c.at(50, 46), 0x00FF00u);
    EXPECT_EQ(c.at(50, 56), 0xFFFFFFu);
}

TEST(LineStyles, DashesLeaveGapsAndWidthsGrow) {
    Canvas c;
    Path p;
    moveTo(p, 0, 20);
    lineTo(p, 119, 20);
    setLineStyle(c.ps, LineStyle{0, 1, LineType::longDash});
    strokePath(c.ps, p);
    int on = 0;
    for (int x = 0; x < 120; ++x) on += c.at(x, 20) == 0;
    // The limits only ask for more ink than gaps and for at least some gaps, so the exact dash
    // lengths stay free.
    EXPECT_GT(on, 60);
    EXPECT_LT(on, 119);
    Path q;
    moveTo(q, 10, 60);
    lineTo(q, 110, 60);
    setLineStyle(c.ps, LineStyle{0, 11, LineType::solid, LineEnd::square});
    strokePath(c.ps, q);
    // Width 11 about y = 60 covers rows 55 to 65, so row 67 must stay white.
    EXPECT_EQ(c.at(60, 65), 0u);
    EXPECT_EQ(c.at(5, 60), 0u); // the square end reaches past the end point
    EXPECT_EQ(c.at(60, 67), 0xFFFFFFu);
}

TEST(OutlineFonts, StandardFamiliesAreListedWithTheirType1Files) {
    const auto& fonts = outlineFonts();
    int32_t m = fontMatch("Nimbus Sans");
    ASSERT_GE(m, 0) << "fonts-urw-base35 is missing";
    const OutlineFont& f = fonts[static_cast<size_t>(m)];
    EXPECT_TRUE(f.type1);
    EXPECT_EQ(f.postScriptName, "NimbusSans-Regular");
    EXPECT_EQ(f.familyName, "Nimbus Sans");
    EXPECT_FALSE(f.italic);
    int32_t bi = fontMatch("Nimbus Sans Bold Italic");
    ASSERT_GE(bi, 0);
    EXPECT_TRUE(fonts[static_cast<size_t>(bi)].italic);
    EXPECT_GE(fonts[static_cast<size_t>(bi)].weightClass, 7);
    int32_t mono = fontMatch("Nimbus Mono PS Regular");
    ASSERT_GE(mono, 0);
    EXPECT_TRUE(fonts[static_cast<size_t>(mono)].fixedPitch);
    int32_t sym = fontMatch("Standard Symbols PS");
    ASSERT_GE(sym, 0);
    EXPECT_TRUE(fonts[static_cast<size_t>(sym)].symbol);
    // The file recorded for a Type 1 font must be among those that type1FontFiles() reports, so
    // the two lists have to agree.
    auto files = type1FontFiles();
    EXPECT_NE(std::find(files.begin(), files.end(), f.file), files.end());
    // One entry per font: the OpenType copy of the same font is not listed again.
    EXPECT_EQ(std::count_if(fonts.begin(), fonts.end(),
                            [](const OutlineFont& o) { return o.postScriptName == "NimbusSans-Regular"; }),
              1);
}

TEST(OutlineFonts, MeasuresScaleWithSizeAndMatchDrawnText) {
    int32_t m = fontMatch("Nimbus Sans");
    ASSERT_GE(m, 0);
    CharBox small, big;
    ASSERT_TRUE(measureOutlineChar(m, 100, 'W', &small));
    ASSERT_TRUE(measureOutlineChar(m, 1000, 'W', &big));
    // The small advance may be off by up to one unit from rounding, which grows to ten when
    // multiplied: 94 gives 940 against 944.
    EXPECT_NEAR(big.advance, small.advance * 10, 10);
    EXPECT_EQ(big.advance, 944); // the design width of W in Helvetica's metrics
    CharBox space;
    ASSERT_TRUE(measureOutlineChar(m, 1000, ' ', &space));
    EXPECT_EQ(space.advance, 278);
    OutlineMetrics om;
    ASSERT_TRUE(measureOutlineFont(m, 1000, &om));
    EXPECT_GT(om.maxAscender, om.lowerCaseAscent);
    EXPECT_GT(om.lowerCaseAscent, 600);
    EXPECT_GT(om.lowerCaseDescent, 150);
    EXPECT_EQ(om.slope, 0);
    OutlineMetrics it;
    ASSERT_TRUE(measureOutlineFont(fontMatch("Nimbus Sans Italic"), 1000, &it));
    EXPECT_NE(it.slope, 0);
    // The number fontMatch returns for a missing face is refused, not used as an index.
    EXPECT_FALSE(measureOutlineChar(-1, 10, 'a', &small));
    // Text drawn with increments lands where they say.
    Canvas c;
    const double inc[] = {50};
    drawOutlineText(c.ps, TextStyle{m, 30, 0, 0}, 10, 20, "II", inc);
    // Looks along row 30, ten above the baseline, where the stems of the capitals pass; x1 itself
    // is not included.
    auto inkAt = [&](int x0, int x1) {
        for (int x = x0; x < x1; ++x)
            if (c.at(x, 30) != 0xFFFFFFu) return true;
        return false;
    };
    EXPECT_TRUE(inkAt(10, 18));
    EXPECT_FALSE(inkAt(20, 58));
    EXPECT_TRUE(inkAt(60, 68));
}

TEST(Bitmaps, DepthsDrawThroughTheirPalettes) {
    for (int16_t bits : {1, 4, 8, 24}) {
        Canvas c;
        // The edits below rely on a new bitmap being white, on palette entry 0 being black, on the
        // first row in memory being the bottom one, and on the highest bits of a byte being the
        // leftmost pixel.
        Bitmap b = makeBitmap(4, 2, bits);
        // Bottom-left pixel black, the rest white.
        if (bits == 24)
            b.bits[0] = b.bits[1] = b.bits[2] = 0;
        else if (bits == 1)
            b.bits[0] &= 0x7F;
        else if (bits == 4)
            b.bits[0] &= 0x0F;
        else
            b.bits[0] = 0;
        EXPECT_EQ(bitmapPixel(b, 0, 0), 0u) << bits;
        EXPECT_EQ(bitmapPixel(b, 1, 1), 0xFFFFFFu) << bits;
        setColour(c.ps, 0xFF0000);
        fillRect(c.ps, {0, 0, 120, 100});
        // Stretches 4 by 2 pixels to 40 by 20, so each becomes a 10 by 10 block and the black one
        // covers 20 to 29 both ways. The points (35, 25) and (25, 35) fall in its right and upper
        // neighbours.
        drawBitmap(c.ps, b, {20, 20, 60, 40});
        EXPECT_EQ(c.at(25, 25), 0u) << bits;
        EXPECT_EQ(c.at(35, 25), 0xFFFFFFu) << bits;
        EXPECT_EQ(c.at(25, 35), 0xFFFFFFu) << bits;
        EXPECT_EQ(c.at(61, 30), 0xFF0000u) << bits;
        // Reads the drawn area back at the same depth: pixel (0, 0) is surface point (20, 20), and
        // (39, 19) is (59, 39).
        Bitmap back = readBits(c.s, {20, 20, 60, 40}, bits);
        EXPECT_EQ(back.width, 40);
        EXPECT_EQ(bitmapPixel(back, 0, 0), 0u) << bits;
        EXPECT_EQ(bitmapPixel(back, 39, 19), 0xFFFFFFu) << bits;
        EXPECT_EQ(back.bits.size(), static_cast<size_t>(bitmapStride(40, bits)) * 20);
    }
    // Rows are padded to four bytes: 10 pixels of 1 bit need 2 bytes and take 4, while 10 of 24
    // bits need 30 and take 32.
    EXPECT_EQ(bitmapStride(10, 1), 4);
    EXPECT_EQ(bitmapStride(10, 24), 32);
}

TEST(Bitmaps, RasterOperationsCombineBits) {
    struct Case {
        uint8_t rop;
        uint32_t p, s, d, want;
    } cases[] = {
        {kRopSrcCopy, 0, 0x123456, 0xABCDEF, 0x123456},
        {kRopSrcAnd, 0, 0x0F0F0F, 0x3C3C3C, 0x0C0C0C},
        {kRopSrcPaint, 0, 0x0F0F0F, 0x303030, 0x3F3F3F},
        {kRopSrcInvert, 0, 0xFF00FF, 0x0F0F0F, 0xF00FF0},
        {kRopDstInvert, 0, 0, 0x0F0F0F, 0xF0F0F0},
        {kRopNotSrcCopy, 0, 0x00FF00, 0x123456, 0xFF00FF},
        {kRopPatCopy, 0x445566, 0, 0x123456, 0x445566},
        {kRopZero, 1, 2, 3, 0},
        {kRopOne, 1, 2, 3, 0xFFFFFF},
    };
    // Results must stay within 24 bits: inverting 0x0F0F0F gives 0xF0F0F0 with nothing set above.
    // The cases for zero and one use three different operands, to show that none of them matters.
    for (const Case& k : cases) EXPECT_EQ(applyRop(k.rop, k.p, k.s, k.d), k.want) << int(k.rop);
}

TEST(Bitmaps, BitBltCopiesWithinOneSurface) {
    Canvas c;
    setColour(c.ps, 0x00FF00);
    fillRect(c.ps, {0, 0, 10, 10});
    // Source and target share the pixels 5 to 9 both ways. Target (14, 14) comes from source (9,
    // 9), the last green one, and (15, 15) is just past the copy.
    bitBlt(c.ps, {5, 5}, c.s, {0, 0, 10, 10}, kRopSrcCopy);
    EXPECT_EQ(c.at(14, 14), 0x00FF00u);
    EXPECT_EQ(c.at(15, 15), 0xFFFFFFu);
    // Two-colour monochrome painting: 0-bits and 1-bits in given colours.
    Bitmap mono = makeBitmap(8, 1, 1);
    // The left four pixels are 1-bits and take the second colour, red; the right four are 0-bits
    // and take the first, blue.
    mono.bits[0] = 0xF0;
    const Colour colours[2] = {0x0000FF, 0xFF0000};
    drawBitmap(c.ps, mono, {50, 50, 58, 51}, kRopSrcCopy, colours);
    EXPECT_EQ(c.at(50, 50), 0xFF0000u);
    EXPECT_EQ(c.at(57, 50), 0x0000FFu);
}

TEST(OutlineFonts, EveryCodePage850CharacterIsMeasured) {
    int32_t m = fontMatch("Nimbus Sans");
    ASSERT_GE(m, 0);
    // The counter is an int because a byte would wrap from 255 to 0 and never end the loop.
    for (int c = 0; c < 256; ++c) {
        CharBox box;
        ASSERT_TRUE(measureOutlineChar(m, 1000, static_cast<uint8_t>(c), &box)) << c;
        EXPECT_GE(box.advance, 0) << c;
    }
    // Code page 850 codes reach the right glyphs: accented letters are as wide
    // as their base letters, the pound sign has the figures' width.
    struct Case {
        uint8_t code;
        uint8_t same;
    } cases[] = {{0x82, 'e'}, {0x81, 'u'}, {0x8E, 'A'}, {0x99, 'O'}, {0xA4, 'n'}, {0x9C, '0'}};
    for (const Case& k : cases) {
        CharBox a, b;
        measureOutlineChar(m, 1000, k.code, &a);
        measureOutlineChar(m, 1000, k.same, &b);
        EXPECT_EQ(a.advance, b.advance) << int(k.code);
    }
    // A symbol font takes the codes of its own encoding: 'a' is alpha.
    int32_t sym = fontMatch("Standard Symbols PS");
    ASSERT_GE(sym, 0);
    CharBox alpha;
    ASSERT_TRUE(measureOutlineChar(sym, 1000, 'a', &alpha));
    // 631 is the width of alpha in the symbol font at size 1000, so 'a' must not be looked up as a
    // Latin letter here.
    EXPECT_EQ(alpha.advance, 631);
}

} // namespace engine_test
