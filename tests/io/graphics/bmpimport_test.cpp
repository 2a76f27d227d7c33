// The BMP reader on the fixtures of tests/fixtures/io/graphics: pictures
// written by ImageMagick and netpbm and, for what no tool writes, by
// makebmp.py; each decoding compared with ImageMagick's pixel for pixel
// (the .rgb files beside them), the sizes and resolutions the elements get,
// and damaged files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/base/memory.h"
#include "framework/files/streamfile.h"
#include "graph/model/elementlist.h"
#include "graph/model/elements/bitmapelement.h"
#include "graph/model/recordlist.h"
#include "graphics/imagefile.h"
#include "io/graphics/bmpimport.h"
#include "resources/stringids.h"
#include "tests/framework/scratch_dir.h"
#include "tests/graph/editor/editing_fixture.h"
#include "tests/support/allocfail.h"
#include "tests/support/messagebox_double.h"

namespace bmpimport_test {

std::string fixture(const std::string& name) {
    return (std::filesystem::path(QAVO_FIXTURES) / "io" / "graphics" / name).string();
}

std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A picture read by the reader alone (no document), with its error state.
struct ReadPicture {
    PixelImage* image = nullptr;
    int16_t error = 0;
    ReadPicture() = default;
    ReadPicture(const ReadPicture&) = delete;
    ReadPicture& operator=(const ReadPicture&) = delete;
    ~ReadPicture() {
        if (image) {
            freeImageData(image);
            freeMem(image);
        }
    }
};

void readPicture(const std::string& path, ReadPicture* out) {
    StreamFile stream{};
    ASSERT_EQ(openStream(&stream, path.c_str(), 'r'), 1) << path;
    BitmapReader reader;
    reader.stream = &stream;
    out->image = readBitmap(&reader);
    out->error = reader.error;
    closeStream(&stream);
}

// The picture as red, green, blue bytes, top row first, as ImageMagick's
// "rgb:" output holds it (the picture's rows are stored bottom-up).
std::string rgbOf(const PixelImage& image) {
    std::string out;
    for (int32_t y = image.height - 1; y >= 0; --y) {
        const uint8_t* row = image.data + int64_t{y} * image.bytesPerRow;
        for (int32_t x = 0; x < image.width; ++x) {
            uint32_t bgr = 0;
            switch (image.bitsPerPixel) {
                case 24: bgr = row[3 * x] | (row[3 * x + 1] << 8) | (row[3 * x + 2] << 16); break;
                case 8: bgr = static_cast<uint32_t>(image.palette[row[x]]); break;
                case 4: bgr = static_cast<uint32_t>(image.palette[x % 2 ? row[x / 2] & 15 : row[x / 2] >> 4]); break;
                case 1: bgr = static_cast<uint32_t>(image.palette[(row[x / 8] >> (7 - x % 8)) & 1]); break;
                default: ADD_FAILURE() << "depth " << image.bitsPerPixel; return out;
            }
            out += static_cast<char>((bgr >> 16) & 255);
            out += static_cast<char>((bgr >> 8) & 255);
            out += static_cast<char>(bgr & 255);
        }
    }
    return out;
}

TEST(BitmapReader, DecodesEveryFixtureAsImageMagickDoes) {
    struct Case {
        const char* name;
        int32_t width, height;
        uint16_t depth;
        int16_t dpi;
    };
    const Case cases[] = {
        {"im_pal8", 13, 7, 4, 92},   // ImageMagick BMP3:, 8 colours
        {"im_rle8", 13, 7, 8, 92},   // -compress RLE: lines end before the padded row
        {"im_rgb24", 13, 7, 24, 92}, //
        {"im_bmp2", 13, 7, 4, 92},   // BMP2: the 12-byte core header, 3-byte palette
        {"im_mono", 13, 7, 1, 92},   //
        {"pbm_os2", 13, 7, 4, 92},   // netpbm ppmtobmp -os2
        {"pbm_4bit", 13, 7, 4, 92},  //
        {"rle4", 7, 3, 4, 96},       // runs from mid-byte and an absolute run
        {"rle8delta", 6, 4, 8, 96},  // a delta: the pixels passed over are index 0
        {"rle8width6", 6, 2, 8, 96}, // lines of 6 pixels in rows of 8 bytes
        {"topdown", 2, 2, 24, 96},   // negative height: rows stored top first
        {"depth32", 2, 1, 24, 96},   // 32 bits converted to 24
        {"depth16", 2, 1, 24, 96},   // 5-5-5 converted to 24
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReadPicture picture;
        readPicture(fixture(std::string(c.name) + ".bmp"), &picture);
        ASSERT_NE(picture.image, nullptr) << "error " << picture.error;
        const PixelImage& image = *picture.image;
        EXPECT_EQ(image.width, c.width);
        EXPECT_EQ(image.height, c.height);
        EXPECT_EQ(image.bitsPerPixel, c.depth);
        EXPECT_EQ(image.resolution, c.dpi);
        EXPECT_EQ(image.bytesPerRow, (c.width * c.depth + 31) / 32 * 4);
        EXPECT_EQ(isImageUsable(image), 1);
        EXPECT_EQ(rgbOf(image), fileBytes(fixture(std::string(c.name) + ".rgb")));
    }
}

// The headers of 108 and 124 bytes as ImageMagick writes them by default
// (and as GIMP does), at 4, 16 (5-6-5 and 5-5-5 masks), 24 and 32 bits
// (alpha left out), and BI_BITFIELDS masks after a 40-byte header: each
// compared with Pillow's decoding, every colour within one level (Pillow
// scales 5- and 6-bit colours down, the reader to the nearest level).
TEST(BitmapReader, VersionFourAndFiveHeadersAndColourMasksDecodeAsPillowDoes) {
    struct Case {
        const char* name;
        int32_t width, height;
        uint16_t depth;
    };
    const Case cases[] = {
        {"im5_rgb24", 13, 7, 24},  {"im5_rgb565", 13, 7, 24}, {"im5_rgb555", 13, 7, 24},
        {"im5_argb32", 13, 7, 24}, {"im5_pal4", 13, 7, 4},    {"im4_rgb24", 13, 7, 24},
        {"im4_rgb565", 13, 7, 24}, {"im4_argb32", 13, 7, 24}, {"bitfields40", 5, 3, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReadPicture picture;
        readPicture(fixture(std::string(c.name) + ".bmp"), &picture);
        ASSERT_NE(picture.image, nullptr) << "error " << picture.error;
        const PixelImage& image = *picture.image;
        EXPECT_EQ(image.width, c.width);
        EXPECT_EQ(image.height, c.height);
        EXPECT_EQ(image.bitsPerPixel, c.depth);
        const std::string got = rgbOf(image), want = fileBytes(fixture(std::string(c.name) + ".rgb"));
        ASSERT_EQ(got.size(), want.size());
        int32_t off = 0;
        for (size_t i = 0; i < got.size(); ++i)
            if (std::abs(static_cast<uint8_t>(got[i]) - static_cast<uint8_t>(want[i])) > 1) ++off;
        EXPECT_EQ(off, 0);
    }
}

TEST(BitmapReader, PalettesAndArrays) {
    ReadPicture mono;
    readPicture(fixture("im_mono.bmp"), &mono);
    ASSERT_NE(mono.image, nullptr);
    EXPECT_EQ(mono.image->paletteBytes, 8); // 2 entries
    ReadPicture rgb;
    readPicture(fixture("im_rgb24.bmp"), &rgb);
    ASSERT_NE(rgb.image, nullptr);
    EXPECT_EQ(rgb.image->palette, nullptr);
    EXPECT_EQ(rgb.image->paletteBytes, 0);
    // A bitmap array gives its first bitmap, 3 x 2 (the second is 1 x 1).
    ReadPicture array;
    readPicture(fixture("array.bmp"), &array);
    ASSERT_NE(array.image, nullptr);
    EXPECT_EQ(array.image->width, 3);
    EXPECT_EQ(array.image->height, 2);
    EXPECT_EQ(static_cast<uint8_t>(array.image->data[4]), 0x40); // top row, stored last
    EXPECT_EQ(static_cast<uint8_t>(array.image->data[0]), 0xA0);
}

// ImageMagick and netpbm misread the 64-byte OS/2 2.x header; its rows
// hold the indices 10 × row + column, the bottom row first.
TEST(BitmapReader, Os2InfoHeaderOf64Bytes) {
    ReadPicture picture;
    readPicture(fixture("os2header64.bmp"), &picture);
    ASSERT_NE(picture.image, nullptr);
    const PixelImage& image = *picture.image;
    EXPECT_EQ(image.width, 5);
    EXPECT_EQ(image.height, 3);
    EXPECT_EQ(image.resolution, 92); // 0 pels per metre
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 5; ++x) EXPECT_EQ(image.data[y * image.bytesPerRow + x], y * 10 + x);
}

TEST(BitmapReader, Rle4RunFromMidByteFillsTheLowNibbleFirst) {
    ReadPicture picture;
    readPicture(fixture("rle4.bmp"), &picture);
    ASSERT_NE(picture.image, nullptr);
    // The bottom row (first in the picture): 1, then a run of 3 of 0x34.
    const uint8_t* bottom = picture.image->data;
    EXPECT_EQ(bottom[0], 0x13);
    EXPECT_EQ(bottom[1], 0x43);
    EXPECT_EQ(bottom[2], 0x00);
}

// A minimal Windows bitmap: a 40-byte header, `bits` per pixel, zero rows.
std::string windowsBitmap(int32_t width, int32_t height, int16_t bits, int32_t pelsPerMeter, int32_t used = 0) {
    auto le = [](std::string& s, uint32_t v, int n) {
        for (int i = 0; i < n; ++i) s += static_cast<char>((v >> (8 * i)) & 255);
    };
    const int32_t paletteBytes = bits <= 8 ? 4 << bits : 0;
    const int32_t rowBytes = (width * bits + 31) / 32 * 4;
    const int32_t offset = 14 + 40 + paletteBytes;
    std::string s = "BM";
    le(s, static_cast<uint32_t>(offset + rowBytes * height), 4);
    le(s, 0, 4);
    le(s, static_cast<uint32_t>(offset), 4);
    le(s, 40, 4);
    le(s, static_cast<uint32_t>(width), 4);
    le(s, static_cast<uint32_t>(height), 4);
    le(s, 1, 2);
    le(s, static_cast<uint32_t>(bits), 2);
    le(s, 0, 4);
    le(s, 0, 4);
    le(s, static_cast<uint32_t>(pelsPerMeter), 4);
    le(s, static_cast<uint32_t>(pelsPerMeter), 4);
    le(s, static_cast<uint32_t>(used), 4);
    le(s, 0, 4);
    s += std::string(static_cast<size_t>(paletteBytes + rowBytes * height), '\0');
    return s;
}

class BitmapImportTest : public EditingTest {
protected:
    void SetUp() override {
        EditingTest::SetUp();
        clearShownMessages();
    }
    void TearDown() override {
        failAllocation(0);
        clearShownMessages();
        EditingTest::TearDown();
    }
    int16_t importFile(const std::string& path) {
        StreamFile stream{};
        if (!openStream(&stream, path.c_str(), 'r')) return -99;
        const int16_t result = importBitmapFile(d, &stream, path.c_str(), 0);
        closeStream(&stream);
        return result;
    }
    BitmapElement* lastBitmap() {
        GraphElement* e = count() ? at(count()) : nullptr;
        return e && e->type == elementtype::bitmap ? reinterpret_cast<BitmapElement*>(e) : nullptr;
    }
    ScratchDir dir;
};

TEST_F(BitmapImportTest, ElementSizeFollowsTheResolution) {
    struct Case {
        int32_t width, height, pelsPerMeter;
        int16_t dpi;
        int32_t micronsW, micronsH;
    };
    const Case cases[] = {
        {100, 50, 3780, 96, 26458, 13229},
        {92, 92, 0, 92, 25400, 25400}, // no resolution: 3622 pels per metre
        {10, 10, 1, 92, 2761, 2761},   // rounds to no dpi: 92
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pelsPerMeter);
        const std::string path = dir.write("p.bmp", windowsBitmap(c.width, c.height, 24, c.pelsPerMeter));
        ASSERT_EQ(importFile(path), 1);
        BitmapElement* b = lastBitmap();
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->image.resolution, c.dpi);
        EXPECT_EQ(b->placement.x, 0);
        EXPECT_EQ(b->placement.y, 0);
        EXPECT_EQ(b->placement.w, c.micronsW);
        EXPECT_EQ(b->placement.h, c.micronsH);
    }
    EXPECT_TRUE(shownMessages().empty());
}

TEST_F(BitmapImportTest, OneBitPictureHasTwoEntriesWhateverTheHeaderSays) {
    const std::string path = dir.write("mono.bmp", windowsBitmap(9, 2, 1, 3780, 0));
    ASSERT_EQ(importFile(path), 1);
    ASSERT_NE(lastBitmap(), nullptr);
    EXPECT_EQ(lastBitmap()->image.paletteBytes, 8);
}

// Files the reader refuses: its answer, the message it shows (0 for none) and
// the text that message carries.
TEST_F(BitmapImportTest, RefusedFilesAddNothing) {
    struct Case {
        const char* name;
        int16_t result;
        StringId message;
        const char* detail;
    };
    const Case cases[] = {
        {"header20.bmp", -1, 0, ""}, // no layout has 20 bytes
        {"compression3.bmp", -2, ids::grapheditor::bitmapUnsupported, "compression = 3"},
        {"embeddedjpeg.bmp", -2, ids::grapheditor::bitmapUnsupported, "BMP with embedded JPEG is not supported"},
        {"embeddedpng.bmp", -2, ids::grapheditor::bitmapUnsupported, "BMP with embedded PNG is not supported"},
        {"rle8overrun.bmp", -2, ids::grapheditor::bitmapUnsupported, "cbLineWidth = 4"},
        {"truncated.bmp", -1, 0, ""},    // rows missing: no partial picture
        {"shortpalette.bmp", -1, 0, ""}, // palette past the end
        {"hugeclaim.bmp", -2, ids::grapheditor::bitmapUnsupported, "too large"},
        {"overflow.bmp", -2, ids::grapheditor::bitmapUnsupported, "too large"},
        {"im_rgb24.rgb", 0, 0, ""}, // not a bitmap file at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearShownMessages();
        EXPECT_EQ(importFile(fixture(c.name)), c.result);
        EXPECT_EQ(count(), 0);
        if (!c.message) {
            EXPECT_TRUE(shownMessages().empty());
            continue;
        }
        ASSERT_EQ(shownMessages().size(), 1u);
        EXPECT_EQ(shownMessages()[0].id, c.message);
        ASSERT_FALSE(shownMessages()[0].args.empty());
        EXPECT_NE(shownMessages()[0].args[0].find(c.detail), std::string::npos) << shownMessages()[0].args[0];
    }
}

TEST_F(BitmapImportTest, Rle24AndArraysImport) {
    ASSERT_EQ(importFile(fixture("rle24.bmp")), 1);
    BitmapElement* b = lastBitmap();
    ASSERT_NE(b, nullptr);
    // The top row (stored last) is the file's second line: absolute 1..9,
    // then 40 50 60.
    const uint8_t* top = b->image.data + b->image.bytesPerRow;
    const uint8_t expectedTop[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 40, 50, 60};
    EXPECT_EQ(std::memcmp(top, expectedTop, sizeof expectedTop), 0);
    const uint8_t* bottom = b->image.data;
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(bottom[3 * x], 10);
        EXPECT_EQ(bottom[3 * x + 1], 20);
        EXPECT_EQ(bottom[3 * x + 2], 30);
    }
}

TEST_F(BitmapImportTest, AllocationFailuresLeaveNothingBehind) {
    for (const char* name : {"im_rle8.bmp", "im_rgb24.bmp", "im_mono.bmp"}) {
        const int32_t before = count();
        for (int32_t n = 1;; ++n) {
            SCOPED_TRACE(std::string(name) + " allocation " + std::to_string(n));
            clearShownMessages();
            failAllocation(n);
            const int16_t result = importFile(fixture(name));
            const bool failed = allocationFailed();
            failAllocation(0);
            if (!failed) {
                ASSERT_EQ(result, 1);
                break;
            }
            EXPECT_EQ(result, -2);
            EXPECT_EQ(count(), before);
            EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::graph::outOfMemory});
        }
    }
}

} // namespace bmpimport_test
