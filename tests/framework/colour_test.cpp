// Colour arithmetic: HSV, CMYK, percentages, tints and packing.
#include <gtest/gtest.h>

#include "framework/base/colour.h"

// Hue runs from 0 to 255 for the full circle: green at 120 degrees is 85, blue at 240 is 170, and
// magenta at 300 comes to 212.5, expected as 213. Greys have no hue, so hue and saturation are 0.
TEST(ColourArithmetic, RgbToHsvOfThePrimariesAndAGrey) {
    struct Case {
        ColourRecord colour;
        int16_t hue, saturation, value;
    } cases[] = {
        {{255, 0, 0, 0}, 0, 255, 255},   {{0, 255, 0, 0}, 85, 255, 255}, {{0, 0, 255, 0}, 170, 255, 255},
        {{128, 128, 128, 0}, 0, 0, 128}, {{0, 0, 0, 0}, 0, 0, 0},        {{255, 0, 255, 0}, 213, 255, 255},
    };
    for (const Case& c : cases) {
        int16_t h = -1, s = -1, v = -1;
        rgbToHsv(c.colour, &h, &s, &v);
        EXPECT_EQ(h, c.hue) << c.colour.red << "," << c.colour.green << "," << c.colour.blue;
        EXPECT_EQ(s, c.saturation);
        EXPECT_EQ(v, c.value);
    }
}

TEST(ColourArithmetic, HsvToRgbTakesHue255AsHue0AndKeepsTheBlackShare) {
    // The odd starting values show which fields hsvToRgb writes: red, green and blue are replaced
    // while black keeps its 77.
    ColourRecord a{1, 2, 3, 77}, b{1, 2, 3, 77};
    hsvToRgb(255, 255, 255, &a);
    hsvToRgb(0, 255, 255, &b);
    EXPECT_EQ(a.red, 255);
    EXPECT_EQ(a.green, b.green);
    EXPECT_EQ(a.blue, b.blue);
    EXPECT_EQ(a.black, 77);
    // Round trips of the primaries.
    for (ColourRecord c : {ColourRecord{255, 0, 0, 0}, ColourRecord{0, 255, 0, 0}, ColourRecord{0, 0, 255, 0}}) {
        int16_t h, s, v;
        rgbToHsv(c, &h, &s, &v);
        ColourRecord back{0, 0, 0, 0};
        hsvToRgb(h, s, v, &back);
        EXPECT_EQ(back.red, c.red);
        EXPECT_EQ(back.green, c.green);
        EXPECT_EQ(back.blue, c.blue);
    }
}

TEST(ColourArithmetic, CmykOfBlackAndBack) {
    int16_t c, m, y, k;
    // Pure black goes wholly into k, leaving the three inks at 0 instead of 255.
    colourToCmyk({0, 0, 0, 0}, &c, &m, &y, &k);
    EXPECT_EQ(k, 255);
    EXPECT_EQ(c, 0);
    EXPECT_EQ(m, 0);
    EXPECT_EQ(y, 0);
    colourToCmyk({255, 128, 0, 0}, &c, &m, &y, &k);
    EXPECT_EQ(k, 0);
    EXPECT_EQ(c, 0);
    // Without a black share each ink is the complement of its component: 255 - 128 = 127.
    EXPECT_EQ(m, 127);
    EXPECT_EQ(y, 255);
    ColourRecord out{};
    cmykToColour(0, 127, 255, 0, &out);
    EXPECT_EQ(out.red, 255);
    EXPECT_EQ(out.green, 128);
    EXPECT_EQ(out.blue, 0);
    cmykToColour(10, 20, 30, 40, &out);
    // Ink and black are both taken off: 255 - 10 - 40 = 205. The black share is also stored in the
    // record unchanged.
    EXPECT_EQ(out.red, 205);
    EXPECT_EQ(out.black, 40);
}

TEST(ColourArithmetic, PercentagesOfTheDialogs) {
    EXPECT_EQ(percentToComponent(100), 255);
    // Half of 255 is 127.5 and rounds up to 128; back again, 128 * 100 / 255 is 50.2 and gives 50.
    EXPECT_EQ(percentToComponent(50), 128);
    EXPECT_EQ(percentToComponent(0), 0);
    EXPECT_EQ(componentToPercent(255), 100);
    EXPECT_EQ(componentToPercent(128), 50);
    EXPECT_EQ(componentToPercent(0), 0);
    // One percent is about 2.55 component steps, so rounding cannot merge two percentages and the
    // way back is exact.
    for (int16_t p = 0; p <= 100; ++p) EXPECT_EQ(componentToPercent(percentToComponent(p)), p);
}

TEST(ColourArithmetic, TintsSumsAndPacking) {
    ColourRecord out{};
    tintColour(&out, {100, 0, 255, 0}, 255);
    EXPECT_EQ(out.red, 100);
    EXPECT_EQ(out.blue, 255);
    // Strength 255 keeps the colour and 0 fades it out fully, which takes the black component to
    // 255 along with red.
    tintColour(&out, {100, 0, 255, 0}, 0);
    EXPECT_EQ(out.red, 255);
    EXPECT_EQ(out.black, 255);
    ColourRecord a{200, 10, 0, 255};
    // Sums stop at 255 (200 + 100, 255 + 1), and the differences below stop at 0 (20 - 30, 0 - 1).
    addColours(&a, {100, 10, 0, 1});
    EXPECT_EQ(a.red, 255);
    EXPECT_EQ(a.green, 20);
    EXPECT_EQ(a.black, 255);
    subtractColours(&a, {0, 30, 1, 0});
    EXPECT_EQ(a.green, 0);
    EXPECT_EQ(a.blue, 0);
    uint8_t bytes[4];
    // Packing treats the two ends differently: -5 is raised to 0, but 300 is cut to its low byte,
    // 44, not to 255.
    packColour(bytes, {-5, 300, 128, 255});
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[1], 300 & 0xFF);
    EXPECT_EQ(bytes[2], 128);
    EXPECT_EQ(bytes[3], 255);
    unpackColour(&out, bytes);
    EXPECT_EQ(out.red, 0);
    EXPECT_EQ(out.black, 255);
    // The 99 passed as black is not taken over: out.black held 255 before the call and is 0 after
    // it.
    clampColourRgb(&out, {-1, 5, -7, 99});
    EXPECT_EQ(out.red, 0);
    EXPECT_EQ(out.green, 5);
    EXPECT_EQ(out.blue, 0);
    EXPECT_EQ(out.black, 0);
    EXPECT_EQ(clampColourComponent(-3), 0);
    EXPECT_EQ(clampColourComponent(999), 255);
}
