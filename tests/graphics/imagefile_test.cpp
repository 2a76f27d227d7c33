// Image records in files: round trips, the older layout, and records whose
// sizes do not fit together.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/base/memory.h"
#include "graphics/imagefile.h"
#include "tests/framework/scratch_dir.h"

namespace {

// Little-endian bytes of a hand-made record.
struct Bytes {
    std::string b;
    // Keeps the low 16 bits of v, low byte first, so 101 becomes 0x65 0x00. Each append returns
    // the object itself, which lets a case spell out a whole record as one chained expression in
    // field order.
    Bytes& u16(int v) {
        b += static_cast<char>(v & 0xFF);
        b += static_cast<char>((v >> 8) & 0xFF);
        return *this;
    }
    // Takes 64 bits so that a signed or unsigned 32-bit value can be passed without a cast, then
    // keeps the low four bytes: -2147483648 becomes 00 00 00 80.
    Bytes& u32(int64_t v) {
        for (int i = 0; i < 4; ++i) b += static_cast<char>((v >> (8 * i)) & 0xFF);
        return *this;
    }
    // A literal passed here turns into a string that stops at its first zero byte. Data with zero
    // bytes in it needs a std::string built with its length.
    Bytes& raw(const std::string& s) {
        b += s;
        return *this;
    }
};

// Reads one record from the start of the file and hands back the stream's status with it. With a
// null into, a non-null result belongs to the caller, who releases its blocks with freeImageData
// and then the record itself with freeMem.
PixelImage* readFile(const std::string& path, PixelImage* into, StreamStatus* status) {
    StreamFile s;
    EXPECT_TRUE(openStream(&s, path.c_str(), 'r'));
    PixelImage* im = readImage(&s, into);
    *status = s.status;
    closeStream(&s);
    return im;
}

// Builds a record whose data and palette are blocks from allocMem. The record is returned by
// value, so the caller's copy owns them and must pass it to freeImageData once.
PixelImage makeImage(uint16_t bits, int16_t encoding, int32_t w, int32_t h, int paletteEntries) {
    PixelImage im{};
    im.version = kImageVersion;
    im.encoding = encoding;
    im.bitsPerPixel = bits;
    im.resolution = 92;
    im.width = w;
    im.height = h;
    // Rounds a row up to whole groups of 4 bytes: 13 pixels of 24 bits are 312 bits, (312 + 31) /
    // 32 = 10 groups, 40 bytes. The product is formed in 64 bits so that a large width cannot
    // overflow it.
    im.bytesPerRow = static_cast<int32_t>((int64_t{w} * bits + 31) / 32 * 4);
    // Packed data has no size that follows from the rows, but it must be able to describe them. At
    // 8 bits, 13 x 5 pixels take 5 rows of 16 = 80 bytes, and the two pairs in 5 bytes can
    // describe 2 * 63 = 126.
    im.dataBytes = encoding == 1 ? 5 : im.bytesPerRow * h;
    im.data = static_cast<uint8_t*>(allocMem(im.dataBytes));
    // The step of 7 makes neighbouring bytes differ, and the values repeat only after 256 bytes,
    // so shifted or swapped data shows in a comparison.
    for (int32_t i = 0; i < im.dataBytes; ++i) im.data[i] = static_cast<uint8_t>(i * 7 + 1);
    if (paletteEntries) {
        im.paletteBytes = static_cast<uint16_t>(4 * paletteEntries);
        im.palette = static_cast<int32_t*>(allocMem(im.paletteBytes));
        // In a palette of 256 the last entry is 255 * 0x10203 = 0x10100FD, which reaches into the
        // fourth byte, so a reader that kept only 24 bits of an entry would be noticed.
        for (int i = 0; i < paletteEntries; ++i) im.palette[i] = 0x10203 * i;
    }
    return im;
}

} // namespace

TEST(ImageFile, RecordsRoundTripFieldForField) {
    ScratchDir dir;
    // Covers each depth, and the encodings 0, 1 and 255. The 16 and 24 bit images are given a
    // palette on purpose, to see that it does not come back.
    struct Case {
        uint16_t bits;
        int16_t encoding;
        int palette;
    } cases[] = {{1, 0, 2}, {4, 255, 16}, {8, 0, 256}, {8, 1, 3}, {16, 0, 4}, {24, 0, 2}};
    for (const Case& c : cases) {
        PixelImage im = makeImage(c.bits, c.encoding, 13, 5, c.palette);
        const std::string path = dir.file("img");
        StreamFile s;
        ASSERT_TRUE(createStream(&s, path.c_str()));
        ASSERT_EQ(writeImage(&s, &im), 1);
        ASSERT_EQ(writeImage(&s, &im), 1); // two in a row: the reader stops at the record's end
        closeStream(&s);
        ASSERT_TRUE(openStream(&s, path.c_str(), 'r'));
        // The second round starts where the first one stopped. A palette or data byte left unread
        // by the first would shift the fields of the second.
        for (int round = 0; round < 2; ++round) {
            PixelImage* back = readImage(&s, nullptr);
            ASSERT_NE(back, nullptr) << c.bits;
            EXPECT_EQ(back->version, 101);
            EXPECT_EQ(back->encoding, c.encoding);
            EXPECT_EQ(back->bitsPerPixel, c.bits);
            EXPECT_EQ(back->resolution, 92);
            EXPECT_EQ(back->bytesPerRow, im.bytesPerRow);
            EXPECT_EQ(back->width, 13);
            EXPECT_EQ(back->height, 5);
            EXPECT_EQ(back->dataBytes, im.dataBytes);
            EXPECT_EQ(std::memcmp(back->data, im.data, static_cast<size_t>(im.dataBytes)), 0);
            if (c.bits > 8) {
                EXPECT_EQ(back->paletteBytes, 0); // dropped above 8 bits
                EXPECT_EQ(back->palette, nullptr);
            } else {
                ASSERT_EQ(back->paletteBytes, im.paletteBytes);
                EXPECT_EQ(std::memcmp(back->palette, im.palette, im.paletteBytes), 0);
            }
            // The blocks go first, because their pointers are stored in the record that freeMem
            // then releases. The image on the stack further down needs only freeImageData.
            freeImageData(back);
            freeMem(back);
        }
        closeStream(&s);
        freeImageData(&im);
    }
}

TEST(ImageFile, OlderLayoutTakesTheWidthFromTheRowSize) {
    ScratchDir dir;
    // Version 100, 1 bit, 4 bytes per row, 2 rows, a palette of 2 entries.
    Bytes b;
    // The size of 32 does not count itself: it covers the eight 16-bit fields (16 bytes), the
    // palette (8) and the pixels (2 rows of 4 bytes, 8). The last fields are the depth 1, the
    // resolution 72, the row size 4, the height 2 and the palette size 8.
    b.u32(16 + 8 + 8).u16(100).u16(0).u16(0).u16(1).u16(72).u16(4).u16(2).u16(8);
    b.u32(0x000000).u32(0xFFFFFF).raw("ABCDEFGH");
    StreamStatus status = -1;
    PixelImage* im = readFile(dir.write("old", b.b), nullptr, &status);
    ASSERT_NE(im, nullptr);
    EXPECT_EQ(im->version, 100);
    // The record holds no width, so it is worked out from the row: 4 bytes * 8 bits / 1 bit per
    // pixel = 32.
    EXPECT_EQ(im->width, 32);
    EXPECT_EQ(im->height, 2);
    EXPECT_EQ(im->bytesPerRow, 4);
    EXPECT_EQ(im->resolution, 72);
    EXPECT_EQ(im->dataBytes, 8);
    EXPECT_EQ(im->palette[1], 0xFFFFFF);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(im->data), 8), "ABCDEFGH");
    freeImageData(im);
    freeMem(im);
}

TEST(ImageFile, RecordsWhoseSizesDoNotFitAreRefused) {
    ScratchDir dir;
    // Builds the 26 header bytes of a version 101 record without encoding. Unlike the older
    // layout, its size field counts the pixel data alone; palette and pixels are appended by the
    // case.
    auto current = [](int64_t dataBytes, int bits, int64_t stride, int64_t w, int64_t h, int palette) {
        Bytes b;
        b.u32(dataBytes).u16(101).u16(0).u16(bits).u16(92).u32(stride).u32(w).u32(h).u16(palette);
        return b;
    };
    // A case should fail for the reason it names. The two bad palettes therefore come with all
    // their bytes present (16 + 8 = 24 and 6 + 8 = 14), so that the end of the file is not what
    // stops the reader. The last record's 4260881 pairs could describe 268435503 bytes, more than
    // the 268435460 its rows need, which leaves the size limit to refuse it.
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        // The older reader divided by the bits per pixel: 0 must not crash it.
        {"older record of 0 bits", Bytes().u32(16).u16(100).u16(0).u16(0).u16(0).u16(72).u16(4).u16(2).u16(0).b},
        {"older record with negative data size",
         Bytes().u32(4).u16(100).u16(0).u16(0).u16(8).u16(72).u16(4).u16(1).u16(0).b},
        // size - 16 - palette bytes leaves 32 bits: 21 bytes once overflowed it.
        {"older record of the smallest size",
         Bytes().u32(-2147483647 - 1).u16(100).u16(0).u16(0).u16(8).u16(72).u16(4).u16(1).u16(4).raw("p").b},
        {"unknown depth", current(8, 3, 4, 2, 2, 0).raw("12345678").b},
        {"negative width", current(8, 8, 4, -2, 2, 0).raw("12345678").b},
        {"rows narrower than the width", current(8, 24, 4, 2, 2, 0).raw("12345678").b},
        {"fewer data than rows", current(4, 8, 4, 4, 2, 0).raw("1234").b},
        {"data past the end of the file", current(0x7FFFFFF0, 8, 4, 4, 2, 0).raw("12345678").b},
        {"palette past the end of the file", current(8, 8, 4, 4, 2, 1024).raw("12345678").b},
        {"palette larger than the depth allows", current(8, 1, 4, 4, 2, 16).raw(std::string(24, 'p')).b},
        {"palette of a broken entry", current(8, 8, 4, 4, 2, 6).raw(std::string(14, 'p')).b},
        {"cut short in the header", Bytes().u32(8).u16(101).u16(0).b},
        // 28 bytes claiming 32768 x 65535 run-length pixels: 2 GB once unpacked.
        {"run-length rows the data cannot describe",
         Bytes().u32(2).u16(101).u16(1).u16(8).u16(92).u32(32768).u32(32768).u32(65535).u16(0).raw("\xFF\x41").b},
        // One pair describes at most 63 bytes: 16 rows of 4 are one too many.
        {"run-length rows one byte past the data",
         Bytes().u32(2).u16(101).u16(1).u16(8).u16(92).u32(4).u32(4).u32(16).u16(0).raw("\xFF\x41").b},
        // 2^28 + 4 bytes of rows, which the data could describe, exceed a sane image.
        {"run-length rows beyond the largest image",
         Bytes().u32(8521762).u16(101).u16(1).u16(8).u16(92).u32(4).u32(4).u32(67108865).u16(0).b +
             std::string(8521762, '\x01')},
    };
    for (const Case& c : cases) {
        StreamStatus status = -1;
        EXPECT_EQ(readFile(dir.write("bad", c.bytes), nullptr, &status), nullptr) << c.what;
        EXPECT_EQ(status, kStreamReadFailed) << c.what;
        // Into a caller's record: null, with nothing left allocated in it.
        PixelImage into{};
        EXPECT_EQ(readFile(dir.write("bad", c.bytes), &into, &status), nullptr) << c.what;
        EXPECT_EQ(into.palette, nullptr);
        EXPECT_EQ(into.data, nullptr);
    }
}

TEST(ImageFile, RunLengthRowsThatTheDataCanDescribeAreRead) {
    ScratchDir dir;
    // 15 rows of 4 bytes from one pair that repeats 0x41 63 times.
    Bytes b;
    b.u32(2).u16(101).u16(1).u16(8).u16(92).u32(4).u32(4).u32(15).u16(0).raw("\xFF\x41");
    StreamStatus status = -1;
    PixelImage* im = readFile(dir.write("rle", b.b), nullptr, &status);
    ASSERT_NE(im, nullptr);
    ASSERT_EQ(isImageUsable(*im), 1);
    PixelImage raw{};
    // The rows need 15 * 4 = 60 bytes and the pair offers 63, so the run is cut off at the end of
    // the rows. The unpacked block is new and is freed apart from im.
    ASSERT_EQ(unpackImage(&raw, im), 1);
    EXPECT_EQ(raw.dataBytes, 60);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(raw.data), 60), std::string(60, 'A'));
    freeMem(raw.data);
    // One row more than the data holds: the record built in memory is refused
    // for drawing and unpacking alike.
    im->height = 16;
    // 16 rows of 4 bytes are 64, one more than the single pair can give.
    EXPECT_EQ(isImageUsable(*im), 0);
    EXPECT_EQ(unpackImage(&raw, im), 0);
    im->height = 65535;
    // 32768 * 65535 = 2147450880 still fits in a signed 32-bit number, so the product does not
    // turn negative and a check of its sign alone would let it through.
    im->bytesPerRow = im->width = 32768;
    EXPECT_EQ(isImageUsable(*im), 0);
    EXPECT_EQ(unpackImage(&raw, im), 0);
    freeImageData(im);
    freeMem(im);
}

TEST(ImageFile, WriteFailureIsReported) {
    ScratchDir dir;
    PixelImage im = makeImage(8, 0, 4, 4, 2);
    // The file has to exist, even if empty, for opening it to read to succeed; the failure under
    // test is then the write, not the open.
    const std::string path = dir.write("ro", "");
    StreamFile s;
    ASSERT_TRUE(openStream(&s, path.c_str(), 'r')); // read only: every write fails
    EXPECT_EQ(writeImage(&s, &im), 0);
    closeStream(&s);
    freeImageData(&im);
}
