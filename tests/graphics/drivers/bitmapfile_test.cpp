// The bitmap file writers, read back by outside programs: libtiff's tiffinfo,
// ImageMagick's identify, netpbm's decoders; the image file by readImage.
#include "graphics/bitmapfile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <sstream>
#include <vector>

#include "framework/base/memory.h"
#include "framework/files/streamfile.h"
#include "graphics/imagefile.h"
#include "graphics/pixelimage.h"
#include "graphics/runlength.h"
#include "platform/os/byteorder.h"
#include "resources/stringids.h"
#include "tests/framework/scratch_dir.h"
#include "tests/graphics/drivers/vector_fixture.h"
#include "tests/support/messagebox_double.h"

namespace {

// A picture as an export hands it over: rows bottom-up, 4-byte aligned.
struct Picture {
    int16_t bits;
    int32_t width, height, bytesPerRow;
    std::vector<uint8_t> data;
    std::vector<int32_t> palette;

    BitmapFileInfo info(int16_t dpiX = 80, int16_t dpiY = 80) {
        return {data.data(), palette.empty() ? nullptr : palette.data(),
                width,       height,
                bytesPerRow, bits,
                dpiX,        dpiY,
                0,           0};
    }
    // The value (index, or 0xRRGGBB for 24 bits) of pixel x of row y from the top.
    uint32_t value(int32_t x, int32_t y) const {
        const uint8_t* row = data.data() + size_t(height - 1 - y) * bytesPerRow;
        if (bits == 24) return row[3 * x + 2] << 16 | row[3 * x + 1] << 8 | row[3 * x];
        const int bit = x * bits;
        return (row[bit / 8] >> (8 - bits - bit % 8)) & ((1 << bits) - 1);
    }
    uint32_t rgb(int32_t x, int32_t y) const {
        const uint32_t v = value(x, y);
        return bits == 24 ? v : uint32_t(palette[v]);
    }
};

// A picture whose pixels follow a pattern with runs and steps, or random bytes.
Picture makePicture(int16_t bits, int32_t width, int32_t height, bool random = false) {
    Picture p{bits, width, height, (bits * width + 31) / 32 * 4, {}, {}};
    p.data.resize(size_t(p.bytesPerRow) * height);
    std::mt19937 gen(bits * 1000 + width);
    for (int32_t row = 0; row < height; ++row) {
        uint8_t* r = p.data.data() + size_t(row) * p.bytesPerRow;
        for (int32_t i = 0; i < (bits * width + 7) / 8; ++i)
            r[i] = random ? uint8_t(gen()) : uint8_t(i < 5 ? 0 : (i / 3 + row * 7) * 29);
    }
    if (bits == 1) p.palette = {0x000000, 0xFFFFFF};
    if (bits == 4 || bits == 8)
        for (int i = 0; i < (1 << bits); ++i)
            p.palette.push_back((i * 37 % 256) << 16 | (i * 91 % 256) << 8 | i * 13 % 256);
    return p;
}

using Writer = int16_t (*)(StreamFile*, const char*, ProgressBox*, BitmapFileInfo*);

class BitmapFileTest : public ::testing::Test {
protected:
    ScratchDir dir;
    void SetUp() override { clearShownMessages(); }
    // Writes the picture with `writer` into `name`; the writer's result.
    int16_t write(Writer writer, const std::string& name, Picture& p, int16_t dpiX = 80, int16_t dpiY = 80) {
        StreamFile s{};
        EXPECT_TRUE(createStream(&s, dir.file(name).c_str()));
        BitmapFileInfo info = p.info(dpiX, dpiY);
        const int16_t result = writer(&s, name.c_str(), nullptr, &info);
        EXPECT_TRUE(closeStream(&s));
        return result;
    }
};

// The pixels netpbm decodes, as 0xRRGGBB from the top-left, row by row.
std::vector<uint32_t> decodeWithNetpbm(const std::string& decoder, const std::string& path, int32_t* w, int32_t* h) {
    const ToolRun run = runTool(decoder + " " + quoted(path) + " 2>/dev/null | ppmtoppm -plain");
    std::istringstream in(run.output);
    std::string magic;
    int maxval = 0;
    in >> magic >> *w >> *h >> maxval;
    std::vector<uint32_t> out;
    if (magic != "P3" || maxval != 255) {
        ADD_FAILURE() << decoder << ": " << run.output.substr(0, 300);
        return out;
    }
    for (int r, g, b; in >> r >> g >> b;) out.push_back(uint32_t(r << 16 | g << 8 | b));
    return out;
}

void expectPixels(const Picture& p, const std::string& decoder, const std::string& path) {
    int32_t w = 0, h = 0;
    const std::vector<uint32_t> got = decodeWithNetpbm(decoder, path, &w, &h);
    ASSERT_EQ(w, p.width);
    ASSERT_EQ(h, p.height);
    ASSERT_EQ(got.size(), size_t(w) * h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            ASSERT_EQ(got[size_t(y) * w + x], p.rgb(x, y)) << decoder << " pixel " << x << "," << y;
}

std::string identify(const std::string& path) {
    const ToolRun run = runTool("identify -format '%m %w %h %z' " + quoted(path));
    EXPECT_EQ(run.status, 0) << run.output;
    return run.output;
}

// Every accepted depth of each writer, read back by identify with its size
// and depth and by netpbm to the exact pixels.
TEST_F(BitmapFileTest, OutsideReadersDecodeEveryDepthExactly) {
    const struct {
        const char* name;
        Writer writer;
        const char* format;
        const char* decoder; // null: identify only
        std::vector<int16_t> depths;
    } writers[] = {
        {"tif", writeTiff, "TIFF", "tifftopnm", {1, 4, 8, 24}},
        {"bmp", writeBmp, "BMP3", "bmptopnm", {1, 4, 8, 24}},
        {"pcx", writePcx, "PCX", "pcxtoppm", {1, 8}},
        {"os2.bmp", writeOs2Bmp, "BMP", nullptr, {1, 4, 8, 24}},
    };
    for (const auto& wr : writers) {
        for (int16_t bits : wr.depths) {
            SCOPED_TRACE(std::string(wr.name) + " " + std::to_string(bits));
            const int32_t width = bits == 1 ? 96 : bits == 4 ? 40 : bits == 8 ? 20 : 12;
            Picture p = makePicture(bits, width, 23);
            const std::string name = "p" + std::to_string(bits) + "." + wr.name;
            ASSERT_EQ(write(wr.writer, name, p), kBitmapWritten);
            EXPECT_EQ(identify(dir.file(name)), std::string(wr.format) + " " + std::to_string(width) + " 23 " +
                                                    std::to_string(bits == 24 ? 8 : bits));
            if (wr.decoder) expectPixels(p, wr.decoder, dir.file(name));
        }
    }
    EXPECT_TRUE(shownMessageIds().empty());
}

// The resolution reaches every reader in its own unit.
TEST_F(BitmapFileTest, ResolutionIsWrittenInEachFormat) {
    Picture p = makePicture(8, 20, 5);
    const struct {
        Writer writer;
        const char* name;
        const char* expected; // identify's %x %y %U
    } cases[] = {
        {writeTiff, "r.tif", "150 75 PixelsPerInch"},
        {writePcx, "r.pcx", "150 75 PixelsPerInch"},
        {writeBmp, "r.bmp", "59.05 29.52 PixelsPerCentimeter"},
        {writeOs2Bmp, "r2.bmp", "59.05 29.52 PixelsPerCentimeter"},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(write(c.writer, c.name, p, 150, 75), kBitmapWritten);
        const ToolRun run = runTool("identify -format '%[fx:round(resolution.x*100)/100] "
                                    "%[fx:round(resolution.y*100)/100] %U' " +
                                    quoted(dir.file(c.name)));
        EXPECT_EQ(run.output, c.expected) << c.name;
    }
    // tiffinfo agrees for the TIFF, in inches.
    const ToolRun info = runTool("tiffinfo " + quoted(dir.file("r.tif")));
    EXPECT_NE(info.output.find("Resolution: 150, 75 pixels/inch"), std::string::npos) << info.output;
    // The PCX header holds the dots per inch, not the picture's size.
    const std::vector<uint8_t> pcx = readFileBytes(dir.file("r.pcx"));
    ASSERT_GE(pcx.size(), 128u);
    EXPECT_EQ(os::loadLe16(&pcx[12]), 150);
    EXPECT_EQ(os::loadLe16(&pcx[14]), 75);
}

// Both BMP writers put the file's own size into the file header.
TEST_F(BitmapFileTest, BmpFileSizeFieldsHoldTheFileSize) {
    for (int16_t bits : {1, 8, 24}) {
        Picture p = makePicture(bits, bits == 1 ? 32 : 8, 9);
        for (auto [writer, name] : {std::pair<Writer, const char*>{writeBmp, "s.bmp"}, {writeOs2Bmp, "s2.bmp"}}) {
            ASSERT_EQ(write(writer, name, p), kBitmapWritten);
            const std::vector<uint8_t> b = readFileBytes(dir.file(name));
            ASSERT_GE(b.size(), 54u);
            EXPECT_EQ(os::loadLe32(&b[2]), b.size()) << name << " " << bits;
            const uint32_t header = writer == writeBmp ? 54 : 78;
            const uint32_t palette = bits <= 8 ? 4u << bits : 0;
            EXPECT_EQ(os::loadLe32(&b[10]), header + palette);
            EXPECT_EQ(b.size(), header + palette + 9u * p.bytesPerRow);
        }
    }
    // Without the file header the Windows writer starts at the information header.
    Picture p = makePicture(24, 4, 2);
    StreamFile s{};
    ASSERT_TRUE(createStream(&s, dir.file("nohead.bmp").c_str()));
    BitmapFileInfo info = p.info();
    info.noFileHeader = 1;
    EXPECT_EQ(writeBmp(&s, "nohead.bmp", nullptr, &info), kBitmapWritten);
    closeStream(&s);
    const std::vector<uint8_t> b = readFileBytes(dir.file("nohead.bmp"));
    ASSERT_EQ(b.size(), 40u + 2 * 12);
    EXPECT_EQ(os::loadLe32(&b[0]), 40u);
}

// The TIFF directory: a 1-bit 128 x 100 picture has two strips of 66 and 34
// rows and 13 entries (rows per strip among them).
TEST_F(BitmapFileTest, TiffStripsAndDirectoryOfAOneBitPicture) {
    Picture p = makePicture(1, 128, 100);
    ASSERT_EQ(write(writeTiff, "strips.tif", p), kBitmapWritten);
    const std::vector<uint8_t> b = readFileBytes(dir.file("strips.tif"));
    ASSERT_GT(b.size(), 200u);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), std::string("II*\0", 4));
    EXPECT_EQ(os::loadLe32(&b[4]), 8u);
    EXPECT_EQ(os::loadLe16(&b[8]), 13);
    std::vector<uint16_t> tags;
    for (int i = 0; i < 13; ++i) tags.push_back(os::loadLe16(&b[10 + 12 * i]));
    EXPECT_EQ(tags, (std::vector<uint16_t>{254, 256, 257, 258, 259, 262, 273, 277, 278, 279, 282, 283, 296}));
    const ToolRun info = runTool("tiffinfo -s " + quoted(dir.file("strips.tif")));
    EXPECT_NE(info.output.find("Rows/Strip: 66"), std::string::npos) << info.output;
    EXPECT_NE(info.output.find("2 Strips:"), std::string::npos) << info.output;
    EXPECT_NE(info.output.find("Compression Scheme: LZW"), std::string::npos) << info.output;
    EXPECT_NE(info.output.find("Photometric Interpretation: min-is-black"), std::string::npos) << info.output;
    EXPECT_EQ(info.output.find("Warning"), std::string::npos) << info.output;
    expectPixels(p, "tifftopnm", dir.file("strips.tif"));
}

// A 24-bit TIFF: three samples, red first, no colour map; 4- and 8-bit
// pictures carry their palette as a colour map.
TEST_F(BitmapFileTest, TiffSamplesAndColourMap) {
    Picture p = makePicture(24, 8, 3);
    // One pure red pixel at the top left: stored blue, green, red.
    uint8_t* top = p.data.data() + size_t(2) * p.bytesPerRow;
    top[0] = 0, top[1] = 0, top[2] = 255;
    ASSERT_EQ(write(writeTiff, "rgb.tif", p), kBitmapWritten);
    ToolRun info = runTool("tiffinfo " + quoted(dir.file("rgb.tif")));
    EXPECT_NE(info.output.find("Samples/Pixel: 3"), std::string::npos) << info.output;
    EXPECT_NE(info.output.find("Photometric Interpretation: RGB color"), std::string::npos) << info.output;
    EXPECT_EQ(info.output.find("Color Map"), std::string::npos) << info.output;
    const std::vector<uint8_t> b = readFileBytes(dir.file("rgb.tif"));
    EXPECT_EQ(os::loadLe16(&b[8]), 13); // one strip: no rows per strip, no colour map
    const ToolRun pixel = runTool("convert " + quoted(dir.file("rgb.tif")) + "'[1x1+0+0]' -depth 8 txt:-");
    EXPECT_NE(pixel.output.find("(255,0,0)"), std::string::npos) << pixel.output;

    Picture q = makePicture(4, 8, 3);
    ASSERT_EQ(write(writeTiff, "map.tif", q), kBitmapWritten);
    info = runTool("tiffinfo " + quoted(dir.file("map.tif")));
    EXPECT_NE(info.output.find("Color Map"), std::string::npos) << info.output;
    EXPECT_NE(info.output.find("Photometric Interpretation: palette color"), std::string::npos) << info.output;
}

// Random rows defeat the dictionary, so each 8000-byte strip passes the
// 4096-entry reset; long runs build long strings. Both decode exactly, and
// the strips end with the end code in the reader's width.
TEST_F(BitmapFileTest, LzwStripsAcrossTheTableResetDecodeExactly) {
    for (bool random : {true, false}) {
        Picture p = makePicture(24, 400, 120, random);
        ASSERT_EQ(write(writeTiff, "lzw.tif", p), kBitmapWritten);
        expectPixels(p, "tifftopnm", dir.file("lzw.tif"));
        const ToolRun info = runTool("tiffinfo -D " + quoted(dir.file("lzw.tif")) + " >/dev/null");
        EXPECT_EQ(info.output, "") << "random " << random;
    }
}

// The shared run-length code.
TEST(RunLength, RunsAndHighBytes) {
    const struct {
        std::vector<uint8_t> in;
        std::vector<uint8_t> out;
    } cases[] = {
        {std::vector<uint8_t>(70, 9), {0xC0 | 63, 9, 0xC0 | 7, 9}},
        {{200}, {0xC1, 200}},
        {{191, 192}, {191, 0xC1, 192}},
        {{5, 5, 6}, {0xC2, 5, 6}},
        {std::vector<uint8_t>(63, 0xFF), {0xFF, 0xFF}},
        {{}, {}},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> out(2 * c.in.size() + 1);
        out.resize(packRunLengthRow(c.in, out.data()));
        EXPECT_EQ(out, c.out);
    }
}

TEST_F(BitmapFileTest, PcxRefusesOtherDepthsAndWritesNothing) {
    for (int16_t bits : {4, 16, 24}) {
        Picture p = makePicture(bits, 8, 2);
        EXPECT_EQ(write(writePcx, "four.pcx", p), kBitmapFailed);
        EXPECT_EQ(std::filesystem::file_size(dir.file("four.pcx")), 0u);
    }
    EXPECT_TRUE(shownMessageIds().empty());
}

// The image file: its record reads back with readImage, the size field
// counts the coded rows only, and the rows unpack to the picture, top first.
TEST_F(BitmapFileTest, ImageFileReadsBackWithItsRows) {
    for (int16_t bits : {1, 8, 24}) {
        SCOPED_TRACE(bits);
        Picture p = makePicture(bits, bits == 1 ? 64 : 20, 17);
        ASSERT_EQ(write(writeImageFile, "pic.img", p, 96, 72), kBitmapWritten);
        StreamFile s{};
        ASSERT_TRUE(openStream(&s, dir.file("pic.img").c_str(), 'r'));
        PixelImage im{};
        ASSERT_NE(readImage(&s, &im), nullptr);
        const int32_t after = tellStream(&s);
        closeStream(&s);
        EXPECT_EQ(after, static_cast<int32_t>(std::filesystem::file_size(dir.file("pic.img"))));
        EXPECT_EQ(im.version, kImageVersion);
        EXPECT_EQ(im.encoding, 1);
        EXPECT_EQ(im.width, p.width);
        EXPECT_EQ(im.height, p.height);
        EXPECT_EQ(im.resolution, 96);
        EXPECT_EQ(im.paletteBytes, bits <= 8 ? 4 << bits : 0);
        // Header (26 bytes) and palette, then exactly the coded rows.
        EXPECT_EQ(im.dataBytes, after - 26 - im.paletteBytes);
        PixelImage raw{};
        ASSERT_TRUE(unpackImage(&raw, &im));
        for (int32_t y = 0; y < p.height; ++y) {
            const uint8_t* want = p.data.data() + size_t(p.height - 1 - y) * p.bytesPerRow;
            ASSERT_TRUE(std::equal(want, want + p.bytesPerRow, raw.data + size_t(y) * raw.bytesPerRow)) << y;
        }
        freeMem(raw.data);
        freeImageData(&im);
    }
}

// A write error is reported once with the file name and answers 0; the
// Windows writer's status says so.
TEST_F(BitmapFileTest, WriteErrorsAreReportedOnce) {
    for (Writer writer : {writeTiff, writeBmp, writePcx, writeImageFile, writeOs2Bmp}) {
        Picture p = makePicture(8, 400, 60);
        StreamFile s{};
        ASSERT_TRUE(openStream(&s, "/dev/full", 'w'));
        std::setvbuf(s.handle, nullptr, _IONBF, 0);
        clearShownMessages();
        BitmapFileInfo info = p.info();
        EXPECT_EQ(writer(&s, "full.out", nullptr, &info), kBitmapFailed);
        closeStream(&s);
        EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::framework::fileNotWritten});
        if (writer == writeBmp) {
            EXPECT_EQ(info.status, kBitmapStatusWriteError);
        }
    }
}

} // namespace
