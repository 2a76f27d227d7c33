// Attribute setters, dash masks by style, the hatch pattern table, label
// colours and the unpacking of stored line attributes.
#include <gtest/gtest.h>

#include "graphics/attributes.h"
#include "graphics/draw.h"
#include "tests/graphics/vgc_fixture.h"

namespace {

using AttributesTest = RecordingVgcTest;

TEST_F(AttributesTest, ColoursAreClampedExceptOnPostScriptAndEps) {
    struct Case {
        DeviceKind kind;
        int16_t expectedRed;
        int16_t expectedBlue;
    };
    const Case cases[] = {{kDeviceScreen, 255, 0},
                          {kDevicePostScript, 300, -5},
                          {kDeviceEps, 300, -5},
                          {kDeviceGem, 255, 0},
                          {kDevicePrinter, 255, 0}};
    for (const Case& c : cases) {
        Vgc* vgc = open(c.kind, kRecordingDriver);
        ASSERT_NE(vgc, nullptr);
        LineAttr line = kDefaultLineAttr;
        // One colour tries both ends of the range 0 to 255: where clamping applies, 300 comes back
        // as 255 and -5 as 0.
        line.colour = {300, 20, -5, 400};
        setLineAttr(vgc, line);
        EXPECT_EQ(vgc->line.colour.red, c.expectedRed) << c.kind;
        EXPECT_EQ(vgc->line.colour.blue, c.expectedBlue);
        EXPECT_EQ(vgc->line.colour.black, 400); // the black share is never clamped
        FillAttr fill = kDefaultFillAttr;
        fill.colour = {300, 20, -5, 0};
        fill.background = {300, 20, -5, 0};
        setFillAttr(vgc, fill);
        EXPECT_EQ(vgc->fill.colour.red, c.expectedRed);
        EXPECT_EQ(vgc->fill.background.red, 300); // the background is copied as it is
        EXPECT_EQ(vgc->fill.background.blue, -5);
        TextAttr text = kDefaultTextAttr;
        text.colour = {300, 20, -5, 0};
        setTextAttr(vgc, text);
        EXPECT_EQ(vgc->text.colour.red, c.expectedRed);
    }
}

// The style is written straight into the context, past setLineAttr, so the mask that the driver
// sees is the one drawPolyline settles as it strokes.
TEST_F(AttributesTest, EveryStrokeSetsTheDashMaskFromTheStyle) {
    Vgc* vgc = openMapped(kDevicePostScript, kRecordingDriver);
    struct Case {
        int16_t style;
        uint16_t callerMask;
        uint16_t expected;
    };
    // Styles 1 to 6 replace the caller's mask with their own, while 7 and the out-of-table styles
    // 0 and 40 keep it. Style 3 starts from 0x5555, the opposite dots, so a mask left alone would
    // fail.
    const Case cases[] = {{1, 0x1234, 0xFFFF}, {2, 0x1234, 0xFCFC}, {3, 0x5555, 0xAAAA}, {4, 0, 0xFAFA},
                          {5, 0, 0xF0F0},      {6, 0, 0xEAEA},      {7, 0x5555, 0x5555}, {7, 0xAAAA, 0xAAAA},
                          {0, 0x0F0F, 0x0F0F}, {40, 0x1111, 0x1111}};
    const Point line[2] = {{0, 0}, {25400, 0}};
    for (const Case& c : cases) {
        recorder.clear();
        vgc->line = kDefaultLineAttr;
        vgc->line.style = c.style;
        vgc->line.dashMask = c.callerMask;
        drawPolyline(vgc, 2, line);
        ASSERT_EQ(recorder.calls.size(), 1u);
        EXPECT_EQ(recorder.calls[0].line.dashMask, c.expected) << "style " << c.style;
    }
}

TEST(FillPatternTest, RowsOfThePatternTable) {
    struct Case {
        int16_t index;
        uint8_t flags;
        int16_t angle;
        int16_t spacing;
    };
    // Rows 6 to 11 repeat the angles and flags of rows 0 to 5 with spacing 80 instead of 120. An
    // index outside 0 to 11, here 12 and -1, falls back to row 0.
    const Case cases[] = {{0, 1, 0, 120},  {1, 1, 90, 120}, {2, 1, 45, 120}, {3, 1, 135, 120},
                          {4, 4, 0, 120},  {5, 4, 45, 120}, {6, 1, 0, 80},   {9, 1, 135, 80},
                          {11, 4, 45, 80}, {12, 1, 0, 120}, {-1, 1, 0, 120}};
    for (const Case& c : cases) {
        FillAttr fill = kDefaultFillAttr;
        fill.kind = kFillHatch;
        fill.flags = 0xFF;
        fill.angle = 77;
        setFillPattern(&fill, c.index);
        // The row replaces only the bits of 0x2F: from 0xFF the bits 0xD0 survive, so row 4 gives
        // 0xD4.
        EXPECT_EQ(fill.flags, 0xD0 | c.flags) << c.index;
        EXPECT_EQ(fill.angle, c.angle);
        EXPECT_EQ(fill.spacing, c.spacing);
        EXPECT_EQ(fill.width1, 6);
        EXPECT_EQ(fill.width2, 6);
        EXPECT_EQ(fill.style1, 1);
        EXPECT_EQ(fill.style2, 1);
    }
}

TEST(FillPatternTest, PatternFillsKeepTheirAngle) {
    FillAttr fill = kDefaultFillAttr;
    fill.kind = kFillPattern;
    fill.angle = 30;
    // Row 2 has the angle 45, which only a hatch fill takes over.
    setFillPattern(&fill, 2);
    EXPECT_EQ(fill.angle, 30);
}

TEST(FillPatternTest, IndexIsTheInverseOfTheTable) {
    // Rows 0 and 4 share angle 0 and spacing 120, so the lookup has to compare the flags as well.
    for (int16_t index = 0; index < 12; ++index) {
        FillAttr fill = kDefaultFillAttr;
        fill.kind = kFillHatch;
        fill.flags = 0;
        setFillPattern(&fill, index);
        EXPECT_EQ(getFillPatternIndex(fill), index);
    }
    FillAttr odd = kDefaultFillAttr;
    // No row has the spacing 33. The lookup then gives 0, which a caller can't tell from a true
    // match of row 0.
    odd.spacing = 33;
    odd.angle = 90;
    EXPECT_EQ(getFillPatternIndex(odd), 0);
}

TEST(LabelColourTest, WhiteTextOnDarkColours) {
    struct Case {
        int16_t r, g, b;
        int16_t white;
    };
    // A plain brightness threshold can't meet these rows: magenta is red with blue added, yet it
    // takes white text where red does not.
    const Case cases[] = {
        {255, 255, 255, 0}, // white
        {0, 0, 0, 1},       // black
        {255, 0, 0, 0},     // red, full value
        {128, 0, 0, 1},     // dark red
        {255, 255, 0, 0},   // yellow
        {0, 255, 255, 0},   // cyan
        {0, 0, 255, 1},     // blue
        {255, 0, 255, 1},   // magenta
        {128, 128, 255, 0}, // pale blue
        {0, 0, 200, 1},     // blue below full value
    };
    for (const Case& c : cases) EXPECT_EQ(needsWhiteText(c.r, c.g, c.b, 0), c.white) << c.r << "," << c.g << "," << c.b;
}

// A stored line has no mask: unpacking gives it its style's, so that the
// mask of a stroke drawn before (the dots of style 3 or 7) never dots it.
TEST(PackedLineTest, UnpacksEndJoinStyleAndTheMaskOfTheStyle) {
    // Bits 0 and 1 hold the end, bits 2 and 3 the join, and the style starts at bit 4. The top bit
    // is set to show that it doesn't leak into the style.
    const PackedLineAttr packed = {{10, 20, 30, 40}, 150, static_cast<uint16_t>(2 | (1 << 2) | (6 << 4) | 0x8000)};
    LineAttr line = kDefaultLineAttr;
    line.dashMask = 0x1234;
    unpackLineAttributes(&line, &packed);
    EXPECT_EQ(line.colour.red, 10);
    EXPECT_EQ(line.colour.black, 40);
    EXPECT_EQ(line.width, 150);
    EXPECT_EQ(line.lineEnd, 2);
    EXPECT_EQ(line.lineJoin, 1);
    EXPECT_EQ(line.style, 6);
    EXPECT_EQ(line.dashMask, 0xEAEA);
    // 0x07F0 sets bits 4 to 10, so the style reads as 127, which has no mask of its own and
    // unpacks as solid.
    const PackedLineAttr widest = {{0, 0, 0, 0}, 0, 0x07F0};
    for (const uint16_t before : {0xAAAA, 0x5555, 0x1234}) {
        line.dashMask = before;
        unpackLineAttributes(&line, &widest);
        EXPECT_EQ(line.style, 127);
        EXPECT_EQ(line.lineEnd, 0);
        EXPECT_EQ(line.dashMask, 0xFFFF) << before;
        const PackedLineAttr seven = {{0, 0, 0, 0}, 0, 7 << 4};
        // The unpacking above left 0xFFFF in the mask. Without this reset the check for style 7
        // would pass even if unpacking never touched the mask.
        line.dashMask = before;
        unpackLineAttributes(&line, &seven);
        EXPECT_EQ(line.dashMask, 0xFFFF) << before;
        EXPECT_EQ(getDrawnLineStyle(line), 1) << before;
    }
}

} // namespace
