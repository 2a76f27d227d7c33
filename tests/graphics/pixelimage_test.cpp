// The software image operations that drawing falls back on: step masks,
// resampling of columns and rows at every depth, rotation by quarter turns
// and run-length unpacking.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/base/memory.h"
#include "graphics/pixelimage.h"

namespace {

std::string maskBits(int32_t n, int32_t m) {
    const int32_t count = std::max(n, m);
    // Exactly the size the mask is defined to take, so that a write beyond it shows.
    std::vector<uint8_t> mask(static_cast<size_t>((count + 31) / 8), 0xEE);
    makeStepMask(n, m, mask.data());
    std::string bits;
    for (int32_t i = 0; i < count; ++i) bits += (mask[static_cast<size_t>(i / 8)] >> (7 - i % 8)) & 1 ? '1' : '0';
    return bits;
}

// An image of one depth whose pixels the test reads and writes by index.
struct TestImage {
    std::vector<uint8_t> data;
    PixelImage image{};

    TestImage(uint16_t bits, int32_t width, int32_t height, int32_t rowsOfRoom = 0) {
        image.version = kImageVersion;
        image.bitsPerPixel = bits;
        image.resolution = 92;
        image.width = width;
        image.height = height;
        image.bytesPerRow = static_cast<int32_t>((int64_t{width} * bits + 31) / 32 * 4);
        data.assign(static_cast<size_t>(image.bytesPerRow) * static_cast<size_t>(std::max(height, rowsOfRoom)), 0);
        image.data = data.data();
        image.dataBytes = static_cast<int32_t>(data.size());
    }
};

uint32_t pixelAt(const PixelImage& im, int32_t row, int32_t col) {
    const uint8_t* r = im.data + int64_t{row} * im.bytesPerRow;
    switch (im.bitsPerPixel) {
        case 1: return (r[col / 8] >> (7 - col % 8)) & 1;
        case 4: return col % 2 ? r[col / 2] & 0x0F : r[col / 2] >> 4;
        case 8: return r[col];
        case 16: return r[2 * col] | (r[2 * col + 1] << 8);
        default: return r[3 * col] | (r[3 * col + 1] << 8) | (uint32_t{r[3 * col + 2]} << 16);
    }
}

void setPixelAt(PixelImage& im, int32_t row, int32_t col, uint32_t v) {
    uint8_t* r = im.data + int64_t{row} * im.bytesPerRow;
    switch (im.bitsPerPixel) {
        case 1:
            if (v & 1)
                r[col / 8] = static_cast<uint8_t>(r[col / 8] | (0x80 >> (col % 8)));
            else
                r[col / 8] = static_cast<uint8_t>(r[col / 8] & ~(0x80 >> (col % 8)));
            break;
        case 4:
            r[col / 2] =
                static_cast<uint8_t>(col % 2 ? (r[col / 2] & 0xF0) | (v & 0x0F) : (r[col / 2] & 0x0F) | (v << 4));
            break;
        case 8: r[col] = static_cast<uint8_t>(v); break;
        case 16:
            r[2 * col] = static_cast<uint8_t>(v);
            r[2 * col + 1] = static_cast<uint8_t>(v >> 8);
            break;
        default:
            r[3 * col] = static_cast<uint8_t>(v);
            r[3 * col + 1] = static_cast<uint8_t>(v >> 8);
            r[3 * col + 2] = static_cast<uint8_t>(v >> 16);
    }
}

// A value for pixel (row, col) that the depth can hold, different for
// neighbours wherever the depth allows.
uint32_t valueFor(uint16_t bits, int32_t row, int32_t col) {
    const uint32_t v = static_cast<uint32_t>(row * 7 + col + 1);
    switch (bits) {
        case 1: return v & 1;
        case 4: return v & 0x0F;
        case 8: return v * 17 & 0xFF;
        case 16: return v * 0x0101 + 0x1000;
        default: return v * 0x010203 + 0x400000;
    }
}

const uint16_t kDepths[] = {1, 4, 8, 16, 24};

} // namespace

TEST(StepMask, MarksWhereTheSmallerSideAdvances) {
    struct Case {
        int32_t n, m;
        const char* bits;
    };
    const Case cases[] = {
        {3, 5, "10101"}, {5, 3, "10101"}, {4, 4, "1111"}, {1, 4, "0100"}, {2, 8, "01000100"}, {8, 2, "01000100"},
    };
    for (const Case& c : cases) EXPECT_EQ(maskBits(c.n, c.m), c.bits) << c.n << " onto " << c.m;
    // The smaller side advances once for each of its steps, over every size
    // pair, and the mask never reaches past its bytes.
    for (int32_t n = 1; n <= 70; ++n)
        for (int32_t m = 1; m <= 70; ++m) {
            const std::string bits = maskBits(n, m);
            EXPECT_EQ(std::count(bits.begin(), bits.end(), '1'), std::min(n, m)) << n << " onto " << m;
        }
}

TEST(ScaleImage, ThreeColumnsToFiveAndBackAtEveryDepth) {
    for (uint16_t bits : kDepths) {
        TestImage src(bits, 3, 1);
        for (int32_t c = 0; c < 3; ++c) setPixelAt(src.image, 0, c, valueFor(bits, 0, c));
        TestImage wide(bits, 5, 1);
        ASSERT_EQ(scaleImage(&wide.image, &src.image, 5, 1), 1);
        EXPECT_EQ(wide.image.width, 5);
        const int32_t fromColumn[5] = {0, 0, 1, 1, 2};
        for (int32_t c = 0; c < 5; ++c)
            EXPECT_EQ(pixelAt(wide.image, 0, c), valueFor(bits, 0, fromColumn[c])) << bits << " bits, column " << c;
        TestImage narrow(bits, 3, 1);
        ASSERT_EQ(scaleImage(&narrow.image, &wide.image, 3, 1), 1);
        EXPECT_EQ(narrow.image.width, 3);
        for (int32_t c = 0; c < 3; ++c)
            EXPECT_EQ(pixelAt(narrow.image, 0, c), valueFor(bits, 0, c)) << bits << " bits, column " << c;
    }
}

TEST(ScaleImage, RowsFollowTheSameStepsInPlace) {
    for (uint16_t bits : kDepths) {
        TestImage src(bits, 4, 3);
        for (int32_t r = 0; r < 3; ++r)
            for (int32_t c = 0; c < 4; ++c) setPixelAt(src.image, r, c, valueFor(bits, r, c));
        // Enlarging: the destination holds the larger row count.
        TestImage tall(bits, 4, 5);
        ASSERT_EQ(scaleImage(&tall.image, &src.image, 4, 5), 1);
        EXPECT_EQ(tall.image.height, 5);
        const int32_t fromRow[5] = {0, 0, 1, 1, 2};
        for (int32_t r = 0; r < 5; ++r)
            for (int32_t c = 0; c < 4; ++c)
                EXPECT_EQ(pixelAt(tall.image, r, c), valueFor(bits, fromRow[r], c)) << bits << " bits, row " << r;
        // Reducing both ways: 5 rows to 3 and 4 columns to 2 (columns 0 and 2 of
        // the source: the mask of 4 onto 2 is 1010).
        TestImage small(bits, 2, 3, 5);
        ASSERT_EQ(scaleImage(&small.image, &tall.image, 2, 3), 1);
        EXPECT_EQ(small.image.width, 2);
        EXPECT_EQ(small.image.height, 3);
        for (int32_t r = 0; r < 3; ++r)
            for (int32_t c = 0; c < 2; ++c)
                EXPECT_EQ(pixelAt(small.image, r, c), valueFor(bits, r, 2 * c)) << bits << " bits, row " << r;
    }
}

TEST(RotateImage, QuarterTurnsMovePixelsAsTheRuleSays) {
    for (uint16_t bits : kDepths) {
        TestImage src(bits, 5, 3); // 5 wide, 3 high
        for (int32_t r = 0; r < 3; ++r)
            for (int32_t c = 0; c < 5; ++c) setPixelAt(src.image, r, c, valueFor(bits, r, c));
        // 900: source row i, column j lands in row (width - 1 - j), column i.
        PixelImage quarter = src.image;
        ASSERT_EQ(rotateImage(&quarter, &src.image, 900), 1);
        EXPECT_EQ(quarter.width, 3);
        EXPECT_EQ(quarter.height, 5);
        EXPECT_EQ(quarter.bytesPerRow % 4, 0);
        EXPECT_GE(quarter.bytesPerRow, (3 * bits + 7) / 8);
        for (int32_t i = 0; i < 3; ++i)
            for (int32_t j = 0; j < 5; ++j)
                EXPECT_EQ(pixelAt(quarter, 4 - j, i), valueFor(bits, i, j)) << bits << " bits at " << i << "," << j;
        // 2700: row i, column j lands in row j, column (height - 1 - i).
        PixelImage threeQuarters = src.image;
        ASSERT_EQ(rotateImage(&threeQuarters, &src.image, 2700), 1);
        EXPECT_EQ(threeQuarters.width, 3);
        EXPECT_EQ(threeQuarters.height, 5);
        for (int32_t i = 0; i < 3; ++i)
            for (int32_t j = 0; j < 5; ++j)
                EXPECT_EQ(pixelAt(threeQuarters, j, 2 - i), valueFor(bits, i, j))
                    << bits << " bits at " << i << "," << j;
        // 1800 into a record without data: a new block, rows and pixels reversed.
        PixelImage half = src.image;
        half.data = nullptr;
        ASSERT_EQ(rotateImage(&half, &src.image, 1800), 1);
        ASSERT_NE(half.data, nullptr);
        for (int32_t i = 0; i < 3; ++i)
            for (int32_t j = 0; j < 5; ++j)
                EXPECT_EQ(pixelAt(half, 2 - i, 4 - j), valueFor(bits, i, j)) << bits << " bits at " << i << "," << j;
        // 1800 in place, when the records share their data, gives the same.
        TestImage shared = src;
        shared.image.data = shared.data.data();
        PixelImage inPlace = shared.image;
        ASSERT_EQ(rotateImage(&inPlace, &shared.image, 1800), 1);
        EXPECT_EQ(inPlace.data, shared.data.data());
        for (int32_t i = 0; i < 3; ++i)
            for (int32_t j = 0; j < 5; ++j) EXPECT_EQ(pixelAt(inPlace, i, j), pixelAt(half, i, j)) << bits << " bits";
        // The source is left as it was.
        for (int32_t i = 0; i < 3; ++i)
            for (int32_t j = 0; j < 5; ++j) EXPECT_EQ(pixelAt(src.image, i, j), valueFor(bits, i, j));
        freeMem(quarter.data);
        freeMem(threeQuarters.data);
        freeMem(half.data);
    }
    // Any other angle copies the record unchanged.
    TestImage src(8, 5, 3);
    PixelImage other{};
    ASSERT_EQ(rotateImage(&other, &src.image, 450), 1);
    EXPECT_EQ(other.data, src.image.data);
    EXPECT_EQ(other.width, 5);
    EXPECT_EQ(other.height, 3);
}

TEST(UnpackImage, RunLengthCases) {
    struct Case {
        const char* name;
        std::vector<uint8_t> packed;
        std::vector<uint8_t> rows; // the unpacked rows (new blocks are zero-filled)
    };
    const Case cases[] = {
        {"a run of three", {0xC3, 0x41, 0x07, 0x08}, {0x41, 0x41, 0x41, 0x07, 0x08, 0, 0, 0}},
        {"a count of 0 gives one copy", {0xC0, 0x41}, {0x41, 0, 0, 0, 0, 0, 0, 0}},
        {"a repeated byte of 192 or more", {0xC2, 0xC5, 0xBF}, {0xC5, 0xC5, 0xBF, 0, 0, 0, 0, 0}},
        {"a run past the rows stops at their end",
         {0x01, 0xFF, 0x09, 0x02},
         {0x01, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09}},
        {"a count without its byte ends the data", {0x05, 0xC4}, {0x05, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> packed = c.packed;
        PixelImage src{};
        src.version = kImageVersion;
        src.encoding = 1;
        src.bitsPerPixel = 8;
        src.resolution = 92;
        src.width = 4;
        src.height = 2;
        src.bytesPerRow = 4;
        src.data = packed.data();
        src.dataBytes = static_cast<int32_t>(packed.size());
        PixelImage out{};
        ASSERT_EQ(unpackImage(&out, &src), 1) << c.name;
        EXPECT_EQ(out.encoding, 0) << c.name;
        EXPECT_EQ(out.dataBytes, 8) << c.name;
        EXPECT_EQ(out.width, 4);
        EXPECT_EQ(out.bitsPerPixel, 8);
        ASSERT_NE(out.data, packed.data());
        EXPECT_EQ(std::vector<uint8_t>(out.data, out.data + 8), c.rows) << c.name;
        freeMem(out.data);
    }
}
