// Attributes of elements made from primitives: draw flags on copies of the
// chart's records, tints toward white, outlines for invisible elements; and
// the runs of long polylines.
#include <gtest/gtest.h>

#include "chart/3d/polylineruns.h"
#include "chart/3d/primitivestyle.h"
#include "framework/base/colour.h"
#include "chart/layout/chartprimitive.h"

namespace {

// Checks how chart elements get their fill and line styles and how long polylines are cut into
// runs. Most tests walk a table of cases and name the current one with SCOPED_TRACE, so a failure
// tells which row it came from. Rgb, with its comparison and PrintTo, lets EXPECT_EQ compare and
// show the three colour channels of a record, and fillOf builds the two-colour fills that go into
// tintFill and preparePrimitiveStyle.
struct Rgb {
    int16_t r, g, b;
};
// Drops the record's fourth value, so these comparisons say nothing about the black share; that
// has its own test below.
Rgb rgbOf(const ColourRecord& c) { return {c.red, c.green, c.blue}; }
bool operator==(const Rgb& a, const Rgb& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }
// GoogleTest finds this function by its name and argument type, so it must stay in the same
// namespace as Rgb.
void PrintTo(const Rgb& c, std::ostream* os) { *os << "(" << c.r << ", " << c.g << ", " << c.b << ")"; }

FillStyleEntry fillOf(uint8_t kind, ColourRecord first, ColourRecord second) {
    FillStyleEntry f{};
    f.kind = kind;
    f.colour = first;
    f.background = second;
    return f;
}

TEST(TintFill, MixesEachKindTowardWhiteByTheShadeLevel) {
    const ColourRecord a{100, 150, 200, 0}, b{0, 50, 250, 0};
    // A channel c at level n goes to 255 - (255 - c) * n / 255, rounded down: 100 at level 128
    // gives 255 - 77.8, so 177. Level 255 keeps the colour and level 0 gives white.
    const Rgb aAt128{177, 202, 227}, bAt128{127, 152, 252};
    // Kind 1 tints its first colour only, kind 3 its second only, and kind 4 in mode 0 both. Modes
    // 1 and 2 turn kinds 4 and 5 into kind 1, with the tinted first or second colour in both
    // places.
    const struct {
        const char* name;
        uint8_t kind;
        int32_t level;
        int16_t mode;
        uint8_t kindAfter;
        Rgb first, second;
    } cases[] = {
        {"solid at 128", 1, 128, 0, 1, aAt128, {0, 50, 250}},
        {"full colour", 1, 255, 0, 1, {100, 150, 200}, {0, 50, 250}},
        {"white", 1, 0, 0, 1, {255, 255, 255}, {0, 50, 250}},
        {"unshaded keeps", 1, -1, 0, 1, {100, 150, 200}, {0, 50, 250}},
        {"hatch tints the second", 3, 128, 0, 3, {100, 150, 200}, bAt128},
        {"kind 4 both", 4, 128, 0, 4, aAt128, bAt128},
        {"kind 4 mode 1", 4, 128, 1, 1, aAt128, aAt128},
        {"kind 4 mode 2", 4, 128, 2, 1, bAt128, bAt128},
        {"kind 5 mode 1", 5, 128, 1, 1, aAt128, aAt128},
        {"kind 5 mode 2", 5, 128, 2, 1, bAt128, bAt128},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // tintFill changes the entry in place, so each case needs a fresh one.
        FillStyleEntry f = fillOf(c.kind, a, b);
        tintFill(&f, c.level, c.mode);
        EXPECT_EQ(f.kind, c.kindAfter);
        EXPECT_EQ(rgbOf(f.colour), c.first);
        EXPECT_EQ(rgbOf(f.background), c.second);
    }
}

// A tinted colour keeps its black share within its red, green and blue: a
// grey of 155 (black share 100) and a dark blue with black lightened by a
// level write, in CMYK, the colour their red, green and blue show (cyan,
// magenta and yellow not below 0, each with black the distance from white).
TEST(TintFill, TheBlackShareLightensWithTheColour) {
    const struct {
        ColourRecord colour;
        int32_t level;
    } cases[] = {{{155, 155, 155, 100}, 128},
                 {{155, 155, 155, 100}, 255},
                 {{0, 0, 155, 100}, 40},
                 {{0, 0, 0, 255}, 200},
                 {{255, 255, 255, 0}, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.colour.red << " " << c.colour.blue << " level " << c.level);
        FillStyleEntry f = fillOf(1, c.colour, c.colour);
        tintFill(&f, c.level, 0);
        int16_t cyan = 0, magenta = 0, yellow = 0, black = 0;
        // The grey of 155 at level 128 rises to about 205, which is 50 from white. Had its black
        // share stayed at 100, cyan would have to be about -50, which the checks for 0 or more
        // would catch.
        colourToCmyk(f.colour, &cyan, &magenta, &yellow, &black);
        EXPECT_GE(cyan, 0);
        EXPECT_GE(magenta, 0);
        EXPECT_GE(yellow, 0);
        // One step of difference is allowed because colour and black share are each rounded to
        // whole numbers.
        EXPECT_NEAR(255 - cyan - black, f.colour.red, 1);
        EXPECT_NEAR(255 - magenta - black, f.colour.green, 1);
        EXPECT_NEAR(255 - yellow - black, f.colour.blue, 1);
    }
}

struct PrimitiveBlock {
    ChartPrimitive p{};
    ChartPoint points[4]{};
};

TEST(PreparePrimitiveStyle, DrawFlagsChangeCopiesOnly) {
    // The record has line mode 1, yet the cases without the outline flag expect mode 0 in the
    // copy: the flag decides whether the outline is drawn, not the record.
    const LineStyleEntry line{{1, 2, 3, 0}, 0, linebits::pack(0, 0, 1, 1)};
    const FillStyleEntry fill = fillOf(4, {100, 150, 200, 0}, {0, 50, 250, 0});
    using namespace drawflag;
    const struct {
        const char* name;
        uint16_t flags;
        // Ids 22 and 10022 differ in one result: with the outline flag, the second gets a line
        // width of 100 although the record's width is 0.
        int16_t id;
        unsigned mode;
        int16_t width;
        unsigned endStyle;
        // Without the filled flag the copy's kind is 0, although the record has kind 4; its first
        // colour then stays untinted.
        uint8_t kind;
        // The override colour is tinted as well: 9 at level 128 gives 255 - 123.5, so 131.
        Rgb first;
    } cases[] = {
        {"nothing", 0, 22, 0, 0, 0, 0, {100, 150, 200}},
        {"outline", outline, 22, 1, 0, 0, 0, {100, 150, 200}},
        {"outline mode 2", outline | outlineMode2, 22, 2, 0, 0, 0, {100, 150, 200}},
        {"curve text frame gets a width", outline, 10022, 1, 100, 0, 0, {100, 150, 200}},
        {"line end option", lineOption, 22, 0, 0, 1, 0, {100, 150, 200}},
        {"filled keeps two colours", filled, 22, 0, 0, 0, 4, {177, 202, 227}},
        {"filled and tint mode 2", filled | solidBackground, 22, 0, 0, 0, 1, {127, 152, 252}},
        {"override makes it solid", filled | overrideColour, 22, 0, 0, 0, 1, {131, 131, 131}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new zeroed block for each case, so no flags or colours carry over from the one before.
        PrimitiveBlock b;
        b.p.attrRecord = &line;
        b.p.attrData = &fill;
        b.p.level = 128;
        b.p.elementId = c.id;
        b.p.overrideColour = ColourRecord{9, 9, 9, 0};
        // The kind sits in the low four bits and the draw flags start at bit 4, so a flag value of
        // 0x5 is stored as 0x50 beside the kind.
        b.p.kindAndFlags = primkind::quad | uint32_t{c.flags} << 4;
        const PrimitiveStyle s = preparePrimitiveStyle(&b.p, true);
        EXPECT_EQ(linebits::lineMode(s.line.packed), c.mode);
        EXPECT_EQ(s.line.width, c.width);
        // The end style is stored from bit 2 upwards; the shift brings it down to the small number
        // in the table.
        EXPECT_EQ((s.line.packed & linebits::endStyleMask) >> 2, c.endStyle);
        EXPECT_EQ(s.fill.kind, c.kind);
        EXPECT_EQ(rgbOf(s.fill.colour), c.first);
    }
    // The chart's records stay as they were.
    EXPECT_EQ(fill.kind, 4);
    EXPECT_EQ(linebits::lineMode(line.packed), 1u);
    // Ellipses leave the line ends alone.
    PrimitiveBlock b;
    b.p.attrRecord = &line;
    // The same flag gave the quad above an end style of 1.
    b.p.kindAndFlags = primkind::ellipse | uint32_t{lineOption} << 4;
    EXPECT_EQ(preparePrimitiveStyle(&b.p, false).line.packed & linebits::endStyleMask, 0);
}

TEST(MakeVisible, AnElementWithoutOutlineAndFillGetsAnOutlineAndTheFlag) {
    LineStyleEntry none{{0, 0, 0, 0}, 10, linebits::pack(0, 0, 1, 0)};
    FillStyleEntry empty{}, solid{};
    solid.kind = 1;
    LineStyleEntry l = none;
    // A fill of kind 1 can be seen by itself, so the result is 0 and the line keeps mode 0.
    EXPECT_EQ(makeVisible(&l, &solid), 0);
    EXPECT_EQ(linebits::lineMode(l.packed), 0u);
    // With neither line nor fill to see, the line is switched to mode 1 in place and the flag is
    // returned.
    EXPECT_EQ(makeVisible(&l, &empty), kInvisibleElementFlag);
    EXPECT_EQ(linebits::lineMode(l.packed), 1u);
    // The call before switched the outline on, so the line must be reset to test the case without
    // a fill.
    l = none;
    EXPECT_EQ(makeVisible(&l, nullptr), kInvisibleElementFlag); // lines: the line alone
}

// Each run starts on the last point of the one before, so no segment is lost at a join. 4095
// points make runs over points 0 to 2046, 2046 to 4092 and 4092 to 4094, the last with 3 points.
// Fewer than two points have no segment and give no run.
TEST(PolylineRuns, RunsHoldAtMost2047PointsAndShareTheirJoins) {
    const struct {
        int32_t points;
        std::vector<PolylineRun> runs;
    } cases[] = {
        {0, {}},
        {1, {}},
        {2, {{0, 2}}},
        {2047, {{0, 2047}}},
        {2048, {{0, 2047}, {2046, 2}}},
        {4093, {{0, 2047}, {2046, 2047}}},
        {4095, {{0, 2047}, {2046, 2047}, {4092, 3}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.points);
        std::vector<PolylineRun> runs;
        // An empty run {0, 0} asks for the first run, each result is passed back to get the next,
        // and a count of 0 ends the walk.
        for (PolylineRun r = nextPolylineRun({0, 0}, c.points); r.count > 0; r = nextPolylineRun(r, c.points))
            runs.push_back(r);
        // Stops the test when the numbers of runs differ, because the loop below indexes both
        // lists with the same i.
        ASSERT_EQ(runs.size(), c.runs.size());
        for (size_t i = 0; i < runs.size(); ++i) {
            EXPECT_EQ(runs[i].first, c.runs[i].first);
            EXPECT_EQ(runs[i].count, c.runs[i].count);
        }
    }
}

} // namespace
