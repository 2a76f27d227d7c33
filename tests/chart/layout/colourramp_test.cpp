// Colour interpolation and the colour ramps over the curves of a chart.
#include "chart/layout/colourramp.h"

#include <gtest/gtest.h>

#include <memory>

#include "chart/model/chart.h"
#include "framework/base/colour.h"

namespace {

// Option bit of a curve whose colour the user set: a ramp keeps that colour and uses it as the end
// of a stretch.
constexpr uint32_t kColourFixed = 0x4000000;

bool sameColour(const ColourRecord& a, const ColourRecord& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.black == b.black;
}

// Hue runs on a scale where red is 0, green 85 and blue 170, not in degrees; the expected hues
// below use it.
int16_t hueOf(const ColourRecord& c) {
    int16_t h = 0, s = 0, v = 0;
    rgbToHsv(c, &h, &s, &v);
    return h;
}

// A chart whose curves all have a grey solid fill on a white background.
std::unique_ptr<Chart> makeRampChart() {
    auto chart = std::make_unique<Chart>();
    for (ChartCurve& c : chart->slots) {
        c.fill2.kind = 1;
        // The black part 7 makes an untouched curve easy to tell from one that a ramp has
        // coloured.
        c.fill2.colour = {128, 128, 128, 7};
        c.fill2.background = {255, 255, 255, 0};
        c.fill2.angle = 0;
    }
    return chart;
}

// Modes 0 and 1 blend the components, mode 5 the hue. The black part is blended directly in either
// case: halfway from 0 to 100 is 50.
TEST(ColourInterpolation, ComponentsOrHueSaturationAndValue) {
    const ColourRecord red{255, 0, 0, 0}, blue{0, 0, 255, 100};
    struct Case {
        double t;
        int16_t mode;
        ColourRecord expected;
    };
    const Case cases[] = {
        {0.0, 0, red},
        {1.0, 0, blue},
        {0.5, 0, {127, 0, 128, 50}}, // halves round away from zero: 255 - 128, 0 + 128
        {0.5, 1, {127, 0, 128, 50}},
        {0.0, 5, red},
        {1.0, 5, blue},
        // Hue 0 to 170 without wrap-around: halfway is hue 85, green.
        {0.5, 5, {0, 255, 0, 50}},
    };
    for (const Case& c : cases) {
        ColourRecord out{};
        interpolateColour(&out, red, blue, c.t, c.mode);
        EXPECT_TRUE(sameColour(out, c.expected)) << "t " << c.t << " mode " << c.mode << ": " << out.red << " "
                                                 << out.green << " " << out.blue << " " << out.black;
    }
}

TEST(ColourRamp, AFreshRampRunsFromBlueToRedInHue) {
    auto chart = makeRampChart();
    // The first curve gets its own background and kind, so the loop below can show that the ramp
    // copies both to the later curves.
    chart->slots[1].fill2.background = {10, 20, 30, 40};
    chart->slots[1].fill2.kind = 5;
    ASSERT_EQ(interpolateCurveColours(chart.get(), 1, 5, 1), 1);
    EXPECT_TRUE(sameColour(chart->slots[1].fill2.colour, {0, 0, 255, 0}));
    EXPECT_TRUE(sameColour(chart->slots[5].fill2.colour, {255, 0, 0, 0}));
    int16_t previous = hueOf(chart->slots[1].fill2.colour);
    EXPECT_EQ(previous, 170);
    for (int n = 2; n <= 5; ++n) {
        const FillStyleEntry& f = chart->slots[n].fill2;
        const int16_t hue = hueOf(f.colour);
        // Strictly falling hues show that the ramp goes from 170 down to 0 without repeating a
        // colour or turning back.
        EXPECT_LT(hue, previous) << "curve " << n;
        previous = hue;
        EXPECT_TRUE(sameColour(f.background, {10, 20, 30, 40})) << "curve " << n;
        EXPECT_EQ(f.kind, 5) << "curve " << n;
    }
    // The curves behind the ramp keep their colours.
    EXPECT_TRUE(sameColour(chart->slots[6].fill2.colour, {128, 128, 128, 7}));
}

TEST(ColourRamp, ALastCurveBeyond31ActsAs31) {
    auto limited = makeRampChart(), beyond = makeRampChart();
    interpolateCurveColours(limited.get(), 1, 31, 1);
    interpolateCurveColours(beyond.get(), 1, 40, 1);
    // The loop takes in the slots behind 31 too, so a ramp that wrote past its limit would show up
    // as a difference.
    for (int n = 1; n < kChartSlotCount; ++n)
        EXPECT_TRUE(sameColour(limited->slots[n].fill2.colour, beyond->slots[n].fill2.colour)) << "curve " << n;
    EXPECT_TRUE(sameColour(beyond->slots[31].fill2.colour, {255, 0, 0, 0}));
    EXPECT_TRUE(sameColour(beyond->slots[32].fill2.colour, {128, 128, 128, 7}));
}

// With two curves there is no step between the ends, and both end colours must still be set.
TEST(ColourRamp, ATwoCurveRampStillEndsInRed) {
    auto chart = makeRampChart();
    interpolateCurveColours(chart.get(), 1, 2, 1);
    EXPECT_TRUE(sameColour(chart->slots[1].fill2.colour, {0, 0, 255, 0}));
    EXPECT_TRUE(sameColour(chart->slots[2].fill2.colour, {255, 0, 0, 0}));
}

TEST(ColourRamp, StretchesRunBetweenTheCurvesTheUserColoured) {
    auto chart = makeRampChart();
    chart->slots[1].fill2.colour = {0, 0, 255, 0};
    chart->slots[4].fill2.colour = {0, 255, 0, 0};
    chart->slots[4].options |= kColourFixed;
    chart->slots[7].fill2.colour = {255, 0, 0, 0};
    // A copy by value, so the colours can be compared after the chart itself has been through the
    // call.
    const auto before = *chart;

    // Without the chart's ramp switch nothing changes.
    interpolateCurveColours(chart.get(), 1, 7, 0);
    for (int n = 1; n <= 7; ++n) EXPECT_TRUE(sameColour(chart->slots[n].fill2.colour, before.slots[n].fill2.colour));

    chart->stateFlags |= chartstate::colourRamps;
    interpolateCurveColours(chart.get(), 1, 7, 0);
    // Curve 4 splits the ramp into two stretches of three steps. From 170 to 85 each step is 28.3,
    // giving 141.7 and 113.3; from 85 to 0 the hues are 56.7 and 28.3. The tolerance of 1 covers
    // the rounding on the way through RGB and back.
    const int16_t expectedHues[] = {170, 142, 113, 85, 57, 28, 0};
    for (int n = 1; n <= 7; ++n) EXPECT_NEAR(hueOf(chart->slots[n].fill2.colour), expectedHues[n - 1], 1) << n;
    // The fixed curve keeps its colour exactly.
    EXPECT_TRUE(sameColour(chart->slots[4].fill2.colour, {0, 255, 0, 0}));
}

TEST(ColourRamp, TheAttributeRampGradesTheAngleAndTakesTheFirstKind) {
    auto chart = makeRampChart();
    FillStyleEntry from{}, to{};
    from.kind = 4;
    from.angle = 0;
    from.colour = {255, 0, 0, 0};
    to.kind = 1;
    to.angle = 90;
    to.colour = {255, 0, 0, 200};
    // Slots 2 to 5 make three steps, so slot 3 is a third of the way: angle 90 / 3 = 30 and black
    // 200 / 3 = 66.7, rounded to 67. Slot 5 takes the full end values, but its kind still comes
    // from the first style.
    interpolateAttributeColours(chart.get(), 2, 5, from, to);
    EXPECT_EQ(chart->slots[3].fill2.angle, 30);
    EXPECT_EQ(chart->slots[4].fill2.angle, 60);
    EXPECT_EQ(chart->slots[5].fill2.angle, 90);
    EXPECT_EQ(chart->slots[3].fill2.colour.black, 67);
    for (int n = 3; n <= 5; ++n) EXPECT_EQ(chart->slots[n].fill2.kind, 4);
    EXPECT_EQ(chart->slots[2].fill2.kind, 1) << "the first slot is an end, not graded";

    // Fewer than two steps: nothing.
    auto untouched = makeRampChart();
    // From 2 to 3 is a single step, so even the last slot keeps its colour.
    interpolateAttributeColours(untouched.get(), 2, 3, from, to);
    EXPECT_TRUE(sameColour(untouched->slots[3].fill2.colour, {128, 128, 128, 7}));
}

} // namespace
