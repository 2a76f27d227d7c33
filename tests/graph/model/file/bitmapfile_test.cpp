// Bitmaps in graph files: 24-bit and 8-bit palette images round-trip pixel
// for pixel with placement, turn and name; the record carries its true
// length, so that a reader without the class skips it; the reader ignores
// that length, also a negative one; the oldest records give corners.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "graph/model/elementdispatch.h"
#include "graph/model/elements/bitmapelement.h"
#include "tests/graph/model/file/graphfile_fixture.h"
#include "tests/graph/model/file/qgfbytes.h"
#include "tests/graph/model/file/testimage.h"

using namespace graphtest;

namespace {

// Installs the bitmap class for each test and takes it out again afterwards. The registration
// lives outside the fixture object, so without the removal it would reach into tests that run
// later in the same process.
class BitmapFileTest : public GraphFileTest {
protected:
    void SetUp() override {
        GraphFileTest::SetUp();
        installElementClass(elementtype::bitmap, &kBitmapClass);
    }
    void TearDown() override {
        installElementClass(elementtype::bitmap, nullptr);
        GraphFileTest::TearDown();
    }
};

BitmapElement* asBitmap(GraphElement* e) { return reinterpret_cast<BitmapElement*>(e); }

// The last argument is the resolution, which the round-trip test expects back as 150.
PixelImage makeImage(uint16_t bits, int32_t width, int32_t height) { return makeTestImage(bits, width, height, 150); }

GraphElement* addBitmap(TestDocument& t, const PixelImage& image, int16_t rotation, const char* name) {
    // The box is 12000 wide and 9000 high before the turn; the rotation is in tenths of a degree.
    BitmapParams p{-2000, 3000, 12000, 9000, rotation, image, name};
    return kBitmapClass.create(&t.d, &p);
}

// A bitmap's data in the current layout: placement, turn, image record, name.
Bytes bitmapData(const std::string& name = "") {
    Bytes b;
    b.coord(100).coord(200).coord(3000).coord(4000).le16(1800);
    // The image record announces 8 bytes of pixels, 24 bits per pixel, rows of 4 bytes, width 1,
    // height 2 and no palette. One pixel takes 3 bytes and is padded to 4, so two rows give the 8
    // bytes.
    b.le32(8).le16(101).le16(0).le16(24).le16(96).le32(4).le32(1).le32(2).le16(0);
    // The length is passed explicitly because the pixels contain zero bytes, at which a plain
    // literal would end.
    b.raw(std::string("\x01\x02\x03\x00\x04\x05\x06\x00", 8));
    return b.raw(name);
}

// The count is written as given and not derived from the records, so the caller must keep the two
// in step.
Bytes fileOf(int64_t fileVersion, const Bytes& records, int count) {
    return magic().chunk(7, version(fileVersion)).chunk(11, Bytes{}.le32(count).raw(records.s));
}

TEST_F(BitmapFileTest, TrueColourAndPaletteImagesRoundTripPixelForPixel) {
    TestDocument t;
    // Both widths give rows that need padding to four bytes: 37 pixels of 3 bytes are 111, and 41
    // palette pixels are 41.
    ASSERT_NE(addBitmap(t, makeImage(24, 37, 23), 900, "Foto \x94"), nullptr);
    ASSERT_NE(addBitmap(t, makeImage(8, 41, 19), 2700, nullptr), nullptr);
    const std::string bytes = save(&t.d);
    TestDocument copy;
    ASSERT_EQ(load(&copy.d, bytes), 1);
    ASSERT_EQ(copy.count(), 2);
    for (int32_t i = 1; i <= 2; ++i) {
        BitmapElement* a = asBitmap(t.at(i));
        BitmapElement* b = asBitmap(copy.at(i));
        ASSERT_EQ(b->header.type, elementtype::bitmap);
        EXPECT_EQ(b->placement.x, -2000);
        EXPECT_EQ(b->placement.y, 3000);
        EXPECT_EQ(b->placement.w, 12000);
        EXPECT_EQ(b->placement.h, 9000);
        EXPECT_EQ(b->rotation, a->rotation);
        // Quarter turns of 900 and 2700 swap the sides of the bounding box, so its width is the
        // placement's height.
        EXPECT_EQ(b->header.bounds.w, 9000);
        EXPECT_EQ(b->image.bitsPerPixel, a->image.bitsPerPixel);
        EXPECT_EQ(b->image.width, a->image.width);
        EXPECT_EQ(b->image.height, a->image.height);
        EXPECT_EQ(b->image.resolution, 150);
        ASSERT_EQ(b->image.dataBytes, a->image.dataBytes);
        // The copy must hold pixels of its own; a shared pointer would make the comparison below
        // meaningless.
        EXPECT_NE(b->image.data, a->image.data);
        EXPECT_EQ(std::memcmp(b->image.data, a->image.data, size_t(a->image.dataBytes)), 0) << i;
        ASSERT_EQ(b->image.paletteBytes, a->image.paletteBytes);
        if (a->image.paletteBytes > 0) {
            EXPECT_EQ(std::memcmp(b->image.palette, a->image.palette, a->image.paletteBytes), 0) << i;
        }
    }
    EXPECT_STREQ(bitmapName(asBitmap(copy.at(1))), "Foto \x94");
    // A full palette of 256 entries at 4 bytes each.
    EXPECT_EQ(asBitmap(copy.at(2))->image.paletteBytes, 1024);
    EXPECT_EQ(save(&copy.d, "AGAIN.QGF"), save(&t.d, "FIRST.QGF"));
}

TEST_F(BitmapFileTest, TheRecordLengthIsTrueAndAReaderWithoutTheClassSkipsIt) {
    std::string bytes;
    {
        // The inner scope destroys the document while the bitmap class is still installed; only
        // the bytes outlive it.
        TestDocument t;
        ASSERT_NE(addBitmap(t, makeImage(8, 9, 5), 0, "abc"), nullptr);
        t.rect(0, 0, 500, 500, "after");
        bytes = save(&t.d);
    }
    // With no class for the type, the reader can only step over the record by its length. A wrong
    // length would make it start the following rectangle at the wrong byte.
    installElementClass(elementtype::bitmap, nullptr);
    TestDocument copy;
    ASSERT_EQ(load(&copy.d, bytes), 1);
    ASSERT_EQ(copy.count(), 1);
    EXPECT_EQ(copy.at(1)->type, elementtype::rectangle);
    EXPECT_STREQ(rectangleName(reinterpret_cast<RectElement*>(copy.at(1))), "after");
}

TEST_F(BitmapFileTest, TheReaderIgnoresTheRecordLength) {
    // The lengths are zero, negative, too short and far beyond the end of the file; the same
    // record must be read each time.
    for (int64_t length : {int64_t{0}, int64_t{-1}, int64_t{-100000}, int64_t{5}, int64_t{1} << 30}) {
        Bytes data = bitmapData("Name");
        Bytes record;
        // The element header is written by hand so that the length can be false: type 11, flags
        // 0x40, name length 4, no group, then the length.
        record.u8(11).u8(0x40).le16(4).le16(0).le32(length).raw(data.s);
        // The rectangle behind the bitmap shows that the reader stopped exactly at the end of the
        // bitmap's real data.
        record.raw(element(2, rectData(0, 0, 10, 10)).s);
        TestDocument t;
        ASSERT_EQ(load(&t.d, fileOf(0x60002, record, 2).s), 1) << length;
        ASSERT_EQ(t.count(), 2) << length;
        BitmapElement* b = asBitmap(t.at(1));
        EXPECT_EQ(b->rotation, 1800);
        EXPECT_EQ(b->placement.w, 3000);
        EXPECT_EQ(b->image.width, 1);
        // Byte 4 is the first byte of the second row, after three colour bytes and one of padding.
        EXPECT_EQ(b->image.data[4], 4);
        EXPECT_EQ(b->header.flags, elementflag::notPrinted);
        EXPECT_STREQ(bitmapName(b), "Name");
        EXPECT_EQ(t.at(2)->type, elementtype::rectangle) << length;
    }
}

TEST_F(BitmapFileTest, OldRecordsGiveCornersAndDamagedImagesFailCleanly) {
    // Before 0x40401: corners, no turn, a short header without name length.
    Bytes data;
    // Coordinates of this version are rescaled on reading: 9213 becomes 10000, 18425 becomes 20000
    // and 9212 becomes 9999. The corners are inclusive, so the width is 20000 - 10000 + 1 = 10001
    // and the height 9999 - 0 + 1 = 10000.
    data.coord(9213).coord(0).coord(18425).coord(9212);
    data.le32(8).le16(101).le16(0).le16(24).le16(96).le32(4).le32(1).le32(2).le16(0);
    data.raw(std::string(8, '\x07'));
    Bytes list;
    // The older element header has fewer fields than the one written by hand above. Its length of
    // -7 is ignored as well.
    list.le32(1).u8(11).le16(0).le32(-7).raw(data.s);
    TestDocument t;
    ASSERT_EQ(load(&t.d, magic().chunk(7, version(0x40400)).chunk(11, list).s), 1);
    ASSERT_EQ(t.count(), 1);
    BitmapElement* b = asBitmap(t.at(1));
    EXPECT_EQ(b->rotation, 0);
    EXPECT_EQ(b->placement.x, 10000);
    EXPECT_EQ(b->placement.w, 20000 - 10000 + 1);
    EXPECT_EQ(b->placement.h, 9999 + 1);
    // An image whose rows do not fit its data fails the file, leaking nothing.
    Bytes bad;
    bad.coord(0).coord(0).coord(10).coord(10).le16(0);
    // Two rows of 4 bytes need 8, but the record announces and holds only 4.
    bad.le32(4).le16(101).le16(0).le16(24).le16(96).le32(4).le32(1).le32(2).le16(0).raw("\x01\x02\x03\x04");
    TestDocument u;
    EXPECT_EQ(load(&u.d, fileOf(0x60002, element(11, bad), 1).s), 0);
    // The failed element must not stay behind in the document.
    EXPECT_EQ(u.count(), 0);
}

} // namespace
