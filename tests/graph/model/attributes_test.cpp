/*
 * Pins down the stored form of element attributes and their way into a drawing context. The first
 * tests treat the line, fill and text records as raw bytes, then turn line and fill records into
 * the context's blocks and, for lines, back again. Fill presets are checked as edits of a filled
 * record. The DrawAttributes tests open a context on a recording driver and look at its line, fill
 * and drawMode after setAttributesForDraw.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <vector>

#include "graph/model/element.h"
#include "graph/model/elementgeometry.h"
#include "graphics/attributes.h"
#include "graphics/vgc.h"
#include "tests/graphics/vgc_fixture.h"

namespace {

// Gives nearly every field its own value, so that a copy which swaps or misses one shows up. Style
// has all eight bits set, which lets the preset test see the bits that are cleared, and 30 is none
// of the preset angles.
ElementFillAttr sampleFill() {
    ElementFillAttr fill{};
    fill.kind = 3;
    fill.style = 0xFF;
    fill.spacing = 99;
    fill.colour = {1, 2, 3, 4};
    fill.background = {5, 6, 7, 8};
    fill.angle = 30;
    fill.hatchA = 11;
    fill.hatchB = 12;
    fill.hatchC = 13;
    fill.hatchD = 14;
    return fill;
}

} // namespace

// Graph files, style sets and chart records store these records byte for
// byte: each field lies at its place, little-endian, with no padding.
TEST(ElementAttributes, RecordsKeepTheirStoredByteLayout) {
    // No byte value occurs twice within a record, so a wrong byte order or two swapped fields
    // cannot pass.
    const ColourRecord colour = {0x0102, 0x0304, 0x0506, 0x0708}, background = {0x1112, 0x1314, 0x1516, 0x1718};
    const std::vector<uint8_t> colourBytes = {0x02, 0x01, 0x04, 0x03, 0x06, 0x05, 0x08, 0x07};
    const std::vector<uint8_t> backgroundBytes = {0x12, 0x11, 0x14, 0x13, 0x16, 0x15, 0x18, 0x17};
    // The vector has sizeof record bytes: padding would make it longer than the expected bytes and
    // fail the comparison.
    auto bytesOf = [](const auto& record) {
        std::vector<uint8_t> out(sizeof record);
        std::memcpy(out.data(), &record, sizeof record);
        return out;
    };
    auto join = [](std::initializer_list<std::vector<uint8_t>> parts) {
        std::vector<uint8_t> out;
        for (const std::vector<uint8_t>& p : parts) out.insert(out.end(), p.begin(), p.end());
        return out;
    };

    ElementLineAttr line{};
    line.colour = colour;
    line.width = 0x090A;
    line.packed = 0x0B0C;
    EXPECT_EQ(bytesOf(line), join({colourBytes, {0x0A, 0x09, 0x0C, 0x0B}}));

    ElementFillAttr fill{};
    fill.kind = 0x21;
    fill.style = 0x22;
    fill.spacing = 0x2324;
    fill.colour = colour;
    fill.background = background;
    fill.angle = 0x3132;
    fill.hatchA = 0x3334;
    fill.hatchB = 0x3536;
    // hatchC and hatchD take one byte each, unlike the 16-bit hatchA and hatchB, so the record has
    // 4 + 8 + 8 + 8 = 28 bytes.
    fill.hatchC = 0x37;
    fill.hatchD = 0x38;
    const std::vector<uint8_t> fillBytes = join(
        {{0x21, 0x22, 0x24, 0x23}, colourBytes, backgroundBytes, {0x32, 0x31, 0x34, 0x33, 0x36, 0x35, 0x37, 0x38}});
    EXPECT_EQ(bytesOf(fill), fillBytes);
    // The graphics context's fill block holds the same bytes.
    EXPECT_EQ(bytesOf(toFillAttr(fill)), fillBytes);

    ElementTextAttr text{};
    text.colour = colour;
    // The one 32-bit field. It starts at offset 8, right after the colour, so it needs no padding
    // and the record has 20 bytes.
    text.size = 0x41424344;
    text.fontId = 0x4546;
    text.fontStyle = 0x4748;
    text.angle = 0x494A;
    text.changeMask = 0x4B4C;
    EXPECT_EQ(bytesOf(text),
              join({colourBytes, {0x44, 0x43, 0x42, 0x41, 0x46, 0x45, 0x48, 0x47, 0x4A, 0x49, 0x4C, 0x4B}}));
}

// The low eleven bits of packed hold the two line ends and the style (2 + 2 + 7 bits), bits 11 and
// 12 the mode. The cases reach the largest value of each field: 3, 3, 127 and 3.
TEST(ElementAttributes, LineRecordRoundTripsThroughTheContextBlock) {
    struct Case {
        unsigned start, finish, style, mode;
    };
    const Case cases[] = {{0, 0, 1, 1}, {1, 2, 5, 2}, {2, 1, 127, 0}, {3, 3, 0, 3}, {0, 0, 7, 1}};
    for (const Case& c : cases) {
        ElementLineAttr original = {{10, 20, 30, 40}, 150, linebits::pack(c.start, c.finish, c.style, c.mode)};
        original.packed |= 0xE000; // bits 13-15 are kept as well
        LineAttr block{};
        block.dashMask = 0x5555;
        unpackLineAttributes(&block, &original);
        EXPECT_EQ(block.colour.red, 10);
        EXPECT_EQ(block.width, 150);
        EXPECT_EQ(block.lineEnd, int16_t(c.start));
        EXPECT_EQ(block.lineJoin, int16_t(c.finish));
        EXPECT_EQ(block.style, int16_t(c.style));
        // Packing into the same record gives it back, line mode included.
        ElementLineAttr back = original;
        // Wipes what packing has to rebuild: colour, width and the low eleven bits. The mask
        // 0xF800 leaves the mode and bits 13-15 standing, and packing must not disturb them.
        back.colour = {};
        back.width = 0;
        back.packed &= 0xF800;
        packLineAttributes(&back, block);
        EXPECT_EQ(std::memcmp(&back, &original, sizeof back), 0) << c.style;
        EXPECT_EQ(getLineFields(back).mode, int16_t(c.mode));
    }
}

TEST(ElementAttributes, PackingCutsEachFieldToItsBits) {
    LineAttr block{};
    block.colour = {1, 2, 3, 4};
    block.width = -1;
    block.lineEnd = 5;  // 2 bits: 1
    block.lineJoin = 6; // 2 bits: 2
    block.style = 200;  // 7 bits: 72
    // Starts with mode 1 and the other fields zero. An uncut 200 needs eight bits and would run
    // past the seven of the style into a neighbour.
    ElementLineAttr line = {{}, 0, linebits::pack(0, 0, 0, 1)};
    packLineAttributes(&line, block);
    ElementLineFields f = getLineFields(line);
    EXPECT_EQ(f.startEnd, 1);
    EXPECT_EQ(f.finishEnd, 2);
    EXPECT_EQ(f.style, 72);
    EXPECT_EQ(f.mode, 1);
    EXPECT_EQ(line.width, -1);
    EXPECT_EQ(line.colour.black, 4);
}

TEST(ElementAttributes, FillCopiesFieldByField) {
    const ElementFillAttr source = sampleFill();
    ElementFillAttr copy{};
    // Both copy functions return the destination they were given.
    EXPECT_EQ(copyFillAttributes(&copy, &source), &copy);
    EXPECT_EQ(std::memcmp(&copy, &source, sizeof copy), 0);
    ElementFillAttr stored{};
    EXPECT_EQ(storeFillAttributes(&stored, &source), &stored);
    EXPECT_EQ(std::memcmp(&stored, &source, sizeof stored), 0);
    // The context gets the same 28 bytes.
    FillAttr block = toFillAttr(source);
    // The block has other names for some fields: flags is the record's style, width2 is hatchB and
    // style2 is hatchD.
    EXPECT_EQ(block.flags, 0xFF);
    EXPECT_EQ(block.width2, 12);
    EXPECT_EQ(block.style2, 14);
}

// Presets 0-5 use spacing 120, and 6-11 repeat their angles and style bits at 60. Clearing bits
// 0-3 and 5 of 0xFF leaves 0xD0; adding 1 or 4 gives 0xD1 or 0xD4. An index outside 0-11, such as
// 12 or -1, acts like 0.
TEST(ElementAttributes, FillPresets) {
    struct Case {
        int16_t index;
        uint8_t kind;
        uint8_t style;
        int16_t angle, spacing;
    };
    // Style 0xFF: bits 4, 6 and 7 stay, bits 0-3 and 5 are replaced.
    const Case cases[] = {
        {0, 3, 0xD1, 0, 120},  {1, 3, 0xD1, 90, 120}, {2, 3, 0xD1, 45, 120}, {3, 3, 0xD1, 135, 120},
        {4, 3, 0xD4, 0, 120},  {5, 3, 0xD4, 45, 120}, {6, 3, 0xD1, 0, 60},   {7, 3, 0xD1, 90, 60},
        {8, 3, 0xD1, 45, 60},  {9, 3, 0xD1, 135, 60}, {10, 3, 0xD4, 0, 60},  {11, 3, 0xD4, 45, 60},
        {12, 3, 0xD1, 0, 120}, {-1, 3, 0xD1, 0, 120}, {3, 4, 0xD1, 30, 120}, // a pattern keeps its angle
    };
    for (const Case& c : cases) {
        ElementFillAttr fill = sampleFill();
        // With kind 4 the last case keeps the sample's angle of 30, where index 3 would otherwise
        // set 135.
        fill.kind = c.kind;
        EXPECT_EQ(setFillPreset(&fill, c.index), &fill);
        EXPECT_EQ(fill.style, c.style) << c.index;
        EXPECT_EQ(fill.angle, c.angle) << c.index;
        EXPECT_EQ(fill.spacing, c.spacing) << c.index;
        EXPECT_EQ(fill.hatchA, 6);
        EXPECT_EQ(fill.hatchB, 6);
        EXPECT_EQ(fill.hatchC, 1);
        EXPECT_EQ(fill.hatchD, 1);
        EXPECT_EQ(fill.kind, c.kind);
        EXPECT_EQ(fill.colour.blue, 3);
        EXPECT_EQ(fill.background.black, 8);
    }
}

using DrawAttributes = RecordingVgcTest;

TEST_F(DrawAttributes, ElementRecordsReachTheContext) {
    Vgc* vgc = openMapped(kDeviceGem, kRecordingDriver);
    ASSERT_NE(vgc, nullptr);
    // Starts away from 1, so the 1 expected at the end must come from the call; it equals the mode
    // packed into the line.
    vgc->drawMode = 3;
    const ElementLineAttr line = {{10, 20, 30, 0}, 150, linebits::pack(2, 1, 3, 1)};
    ElementFillAttr fill = sampleFill();
    fill.kind = 1;
    EXPECT_EQ(setAttributesForDraw(vgc, &line, &fill), vgc);
    EXPECT_EQ(vgc->line.colour.green, 20);
    EXPECT_EQ(vgc->line.width, 150);
    EXPECT_EQ(vgc->line.lineEnd, 2);
    EXPECT_EQ(vgc->line.lineJoin, 1);
    EXPECT_EQ(vgc->line.style, 3);
    EXPECT_EQ(vgc->fill.kind, 1);
    EXPECT_EQ(vgc->fill.spacing, 99);
    EXPECT_EQ(vgc->fill.colour.red, 1);
    EXPECT_EQ(vgc->drawMode, 1);
}

TEST_F(DrawAttributes, OutlineViewUsesTheOutlinePenAndKeepsTheFill) {
    Vgc* vgc = openMapped(kDeviceGem, kRecordingDriver);
    ASSERT_NE(vgc, nullptr);
    // The call below gets a fill record too, but must not apply it in outline view.
    const FillAttr before = vgc->fill;
    vgc->outlineView = 1;
    const ElementLineAttr line = {{10, 20, 30, 0}, 150, linebits::pack(2, 1, 3, 1)};
    ElementFillAttr fill = sampleFill();
    setAttributesForDraw(vgc, &line, &fill);
    // These are the values of kOutlineViewPen; the element's own width 150 and style 3 are passed
    // over.
    EXPECT_EQ(vgc->line.width, -1);
    EXPECT_EQ(vgc->line.style, 1);
    EXPECT_EQ(vgc->line.colour.black, 255);
    EXPECT_EQ(std::memcmp(&vgc->fill, &before, sizeof before), 0);
    EXPECT_EQ(vgc->drawMode, 1);
}

TEST_F(DrawAttributes, MissingRecordsLeaveTheirAttributes) {
    Vgc* vgc = openMapped(kDeviceGem, kRecordingDriver);
    ASSERT_NE(vgc, nullptr);
    const LineAttr lineBefore = vgc->line;
    const FillAttr fillBefore = vgc->fill;
    // A null record means that the attribute stays as it is, not that it is reset.
    setAttributesForDraw(vgc, nullptr, nullptr);
    EXPECT_EQ(std::memcmp(&vgc->line, &lineBefore, sizeof lineBefore), 0);
    EXPECT_EQ(std::memcmp(&vgc->fill, &fillBefore, sizeof fillBefore), 0);
}

// In the dash masks 0xFFFF sets all sixteen bits and 0x5555 every second one.
TEST(ElementPens, FixedPensOfOutlineViewAndUnprintedElements) {
    EXPECT_EQ(kOutlineViewPen.width, -1);
    EXPECT_EQ(kOutlineViewPen.style, 1);
    EXPECT_EQ(kOutlineViewPen.dashMask, 0xFFFF);
    EXPECT_EQ(kNotPrintedPen.style, 7);
    EXPECT_EQ(kNotPrintedPen.dashMask, 0x5555);
    EXPECT_EQ(kNotPrintedPen.colour.black, 255);
}
