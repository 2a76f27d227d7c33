// The TIFF reader on the fixtures of tests/fixtures/io/graphics/tiff: pictures
// written by ImageMagick and netpbm and recompressed by tiffcp, CCITT files
// by Pillow, and what no tool writes by maketiff.py; each decoding compared
// with Pillow's (the .rgb files beside them), the colour tables, resolutions
// and sizes the elements get, the checks of the directory and damaged files.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "framework/base/memory.h"
#include "framework/files/streamfile.h"
#include "graph/model/elementlist.h"
#include "graph/model/elements/bitmapelement.h"
#include "graph/model/recordlist.h"
#include "graphics/imagefile.h"
#include "io/graphics/tiffimport.h"
#include "resources/stringids.h"
#include "tests/graph/editor/editing_fixture.h"
#include "tests/support/allocfail.h"
#include "tests/support/messagebox_double.h"

namespace tiffimport_test {

std::string fixture(const std::string& name) {
    return (std::filesystem::path(QAVO_FIXTURES) / "io" / "graphics" / "tiff" / name).string();
}

std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A picture read by the reader alone (no document), with its result.
struct ReadPicture {
    PixelImage* image = nullptr;
    int16_t result = -99;
    ReadPicture() = default;
    ReadPicture(const ReadPicture&) = delete;
    ReadPicture& operator=(const ReadPicture&) = delete;
    ~ReadPicture() {
        if (image) {
            freeImageData(image);
            freeMem(image);
        }
    }
    // Row y from the top.
    const uint8_t* row(int32_t y) const { return image->data + int64_t{image->height - 1 - y} * image->bytesPerRow; }
};

void readPicture(const std::string& name, ReadPicture* out, int64_t maxBytes = kMaxTiffPixelBytes) {
    StreamFile stream{};
    ASSERT_EQ(openStream(&stream, fixture(name).c_str(), 'r'), 1) << name;
    out->result = readTiffFile(&stream, nullptr, &out->image, maxBytes);
    closeStream(&stream);
}

// The picture as red, green, blue bytes, top row first, as Pillow's
// tobytes() gives it.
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

class TiffReaderTest : public ::testing::Test {
protected:
    void SetUp() override { clearShownMessages(); }
    void TearDown() override { clearShownMessages(); }
};

TEST_F(TiffReaderTest, DecodesEveryFixtureAsPillowDoes) {
    struct Case {
        const char* name;
        int32_t width, height;
        uint16_t depth;
    };
    const Case cases[] = {
        {"rgb_none_le", 13, 7, 24},   {"rgb_none_be", 13, 7, 24},
        {"rgb_lzw_le", 13, 7, 24},    {"rgb_lzw_be", 13, 7, 24},
        {"rgb_lzw_r2", 13, 7, 24},    {"rgb_lzw_runs", 160, 96, 24},
        {"gray8_none_r3", 13, 7, 8},  {"gray8_lzw_be", 13, 7, 8},
        {"gray4_lzw", 13, 7, 4},      {"gray4_none", 13, 7, 4},
        {"pal8_lzw_r1", 13, 7, 8},    {"pal4_none_be", 13, 7, 4},
        {"white_packbits", 13, 7, 1}, {"black_packbits_be", 13, 7, 1},
        {"white_none", 13, 7, 1},     {"black_lzw", 13, 7, 1},
        {"two_images", 13, 7, 8},     {"ccitt_seed", 13, 7, 1},
        {"ccitt_w10", 10, 4, 1},      {"ccitt_long", 2600, 3, 1},
        {"nobps", 8, 2, 1},           {"colormap", 8, 1, 1},
        {"rpsabove", 4, 3, 8},        {"rpsabsent", 4, 3, 8},
        {"rps4", 3, 10, 8},           {"rgb1", 1, 1, 24},
        {"packbits128", 16, 2, 1},    {"lzwclear2", 4, 4, 8},
        {"sbyte", 4, 2, 8},           {"size300", 300, 150, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReadPicture picture;
        readPicture(std::string(c.name) + ".tif", &picture);
        ASSERT_EQ(picture.result, 1);
        ASSERT_NE(picture.image, nullptr);
        const PixelImage& image = *picture.image;
        EXPECT_EQ(image.width, c.width);
        EXPECT_EQ(image.height, c.height);
        EXPECT_EQ(image.bitsPerPixel, c.depth);
        // Whole bytes a row, not rounded up any further.
        EXPECT_EQ(image.bytesPerRow, (c.width * c.depth + 7) / 8);
        EXPECT_EQ(isImageUsable(image), 1);
        EXPECT_EQ(rgbOf(image), fileBytes(fixture(std::string(c.name) + ".rgb")));
        EXPECT_TRUE(shownMessages().empty());
    }
}

// CCITT T.4 one-dimensional (Group 3 fax) as libtiff's tiffcp writes it,
// with and without fill bits and over several strips, and as Pillow writes
// it; RGBA pictures composited on white. Each compared with Pillow's
// decoding (RGBA within one level: Pillow rounds its compositing its own
// way).
TEST_F(TiffReaderTest, FaxGroup3AndRgbaPicturesDecodeAsPillowDoes) {
    struct Case {
        const char* name;
        int32_t width, height;
        uint16_t depth;
    };
    const Case cases[] = {
        {"g3_1d", 13, 7, 1},         {"g3_1d_fill", 13, 7, 1},
        {"g3_1d_page", 1728, 40, 1}, {"g3_1d_page_fill", 1728, 40, 1},
        {"pil_group3", 13, 7, 1},    {"pil_group3_page", 1728, 40, 1},
        {"rgba_none", 13, 7, 24},    {"rgba_lzw", 13, 7, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReadPicture picture;
        readPicture(std::string(c.name) + ".tif", &picture);
        ASSERT_EQ(picture.result, 1);
        ASSERT_NE(picture.image, nullptr);
        const PixelImage& image = *picture.image;
        EXPECT_EQ(image.width, c.width);
        EXPECT_EQ(image.height, c.height);
        EXPECT_EQ(image.bitsPerPixel, c.depth);
        EXPECT_EQ(image.bytesPerRow, (c.width * c.depth + 7) / 8);
        EXPECT_EQ(image.dataBytes, image.bytesPerRow * c.height);
        EXPECT_EQ(isImageUsable(image), 1);
        const std::string got = rgbOf(image), want = fileBytes(fixture(std::string(c.name) + ".rgb"));
        ASSERT_EQ(got.size(), want.size());
        int32_t off = 0;
        for (size_t i = 0; i < got.size(); ++i)
            if (std::abs(static_cast<uint8_t>(got[i]) - static_cast<uint8_t>(want[i])) > (c.depth == 24 ? 1 : 0)) ++off;
        EXPECT_EQ(off, 0);
        EXPECT_TRUE(shownMessages().empty());
    }
}

// Both byte orders and every compression give the same picture; a file of
// two images gives the first.
TEST_F(TiffReaderTest, ByteOrdersAndCompressionsGiveTheSamePicture) {
    ReadPicture little, big, lzw;
    readPicture("rgb_none_le.tif", &little);
    readPicture("rgb_none_be.tif", &big);
    readPicture("rgb_lzw_be.tif", &lzw);
    ASSERT_NE(little.image, nullptr);
    ASSERT_NE(big.image, nullptr);
    ASSERT_NE(lzw.image, nullptr);
    const auto bytes = [](const ReadPicture& p) {
        return std::string(reinterpret_cast<const char*>(p.image->data), static_cast<size_t>(p.image->dataBytes));
    };
    EXPECT_EQ(bytes(little), bytes(big));
    EXPECT_EQ(bytes(little), bytes(lzw));
    ReadPicture two, grey;
    readPicture("two_images.tif", &two);
    readPicture("gray8_none_r3.tif", &grey);
    ASSERT_NE(two.image, nullptr);
    ASSERT_NE(grey.image, nullptr);
    EXPECT_EQ(bytes(two), bytes(grey));
}

TEST_F(TiffReaderTest, ColourTables) {
    struct Case {
        const char* name;
        std::vector<int32_t> entries; // blue, green, red as one number
    };
    std::vector<int32_t> greys;
    for (int32_t i = 0; i < 16; ++i) greys.push_back(i * 17 * 0x010101);
    const Case cases[] = {
        {"white_none.tif", {0xFFFFFF, 0}},      // WhiteIsZero: white, black
        {"black_lzw.tif", {0, 0xFFFFFF}},       // BlackIsZero: black, white
        {"gray4_none.tif", greys},              // 0, 17, ..., 255
        {"colormap.tif", {0xFF0000, 0x12FF80}}, // high bytes: 0xFFFF 255, 0x1234 0x12
        {"nobps.tif", {0, 0xFFFFFF}},           // no BitsPerSample: one bit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReadPicture picture;
        readPicture(c.name, &picture);
        ASSERT_NE(picture.image, nullptr);
        ASSERT_EQ(picture.image->paletteBytes, c.entries.size() * 4);
        EXPECT_EQ(std::vector<int32_t>(picture.image->palette, picture.image->palette + c.entries.size()), c.entries);
    }
    ReadPicture rgb;
    readPicture("rgb1.tif", &rgb);
    ASSERT_NE(rgb.image, nullptr);
    EXPECT_EQ(rgb.image->palette, nullptr);
    // A pixel stored red 10, green 20, blue 30 is held blue first.
    EXPECT_EQ(std::vector<int>(rgb.image->data, rgb.image->data + 3), (std::vector<int>{30, 20, 10}));
}

TEST_F(TiffReaderTest, Resolutions) {
    struct Case {
        const char* name;
        int16_t dpi;
    };
    const Case cases[] = {
        {"res300in.tif", 300}, // 300/1, unit inch
        {"res118cm.tif", 299}, // 118/1 per centimetre: 299.72 cut
        {"resunit1.tif", 90},  // no unit
        {"resnone.tif", 90},   // no XResolution
        {"reshalf.tif", 92},   // 1/2 is 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReadPicture picture;
        readPicture(c.name, &picture);
        ASSERT_NE(picture.image, nullptr);
        EXPECT_EQ(picture.image->resolution, c.dpi);
    }
}

// Rows as the strips hold them: the strips of 4, 4 and 2 rows, the 2-byte
// rows of a 10-pixel CCITT picture with their six unused bits 0, an
// end-of-line code at a row's start, PackBits' -128 skipped.
TEST_F(TiffReaderTest, RowsOfEveryDecoder) {
    ReadPicture strips;
    readPicture("rps4.tif", &strips);
    ASSERT_NE(strips.image, nullptr);
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 3; ++x) EXPECT_EQ(strips.row(y)[x], y * 3 + x) << y << " " << x;

    ReadPicture ten;
    readPicture("ccitt_w10.tif", &ten);
    ASSERT_NE(ten.image, nullptr);
    EXPECT_EQ(ten.image->bytesPerRow, 2);
    for (int32_t y = 0; y < 4; ++y) EXPECT_EQ(ten.row(y)[1] & 0x3F, 0) << y;

    ReadPicture eol;
    readPicture("ccitteol.tif", &eol);
    ASSERT_NE(eol.image, nullptr);
    // WhiteIsZero: white 0, black 1.
    EXPECT_EQ(eol.row(0)[0], 0x00);
    EXPECT_EQ(eol.row(0)[1], 0x00);
    EXPECT_EQ(eol.row(1)[0], 0x1E);
    EXPECT_EQ(eol.row(1)[1], 0x00);

    ReadPicture packed;
    readPicture("packbits128.tif", &packed);
    ASSERT_NE(packed.image, nullptr);
    EXPECT_EQ(packed.row(0)[0], 0xAA);
    EXPECT_EQ(packed.row(0)[1], 0x55);
    EXPECT_EQ(packed.row(1)[0], 0x0F);
    EXPECT_EQ(packed.row(1)[1], 0x0F);
}

// What damaged strips give: codes that run out keep what was decoded (the
// rest zero), a run past its row is cut there, a table that fills without
// Clear takes no more entries and a Clear after a Clear is one Clear.
TEST_F(TiffReaderTest, DamagedStripsAreReadAsFarAsTheyGo) {
    ReadPicture full;
    readPicture("lzwfull.tif", &full);
    ASSERT_EQ(full.result, 1);
    ASSERT_NE(full.image, nullptr);
    for (int32_t x = 0; x < 8000; ++x) ASSERT_EQ(full.image->data[x], (x * 13) % 251) << x;

    ReadPicture cut;
    readPicture("lzwshort.tif", &cut);
    ASSERT_EQ(cut.result, 1);
    ASSERT_NE(cut.image, nullptr);
    // Six bytes hold Clear and four codes of 9 bits.
    const uint8_t top[] = {0, 7, 14, 21, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(cut.row(0), top, 4), 0);
    EXPECT_EQ(std::memcmp(cut.row(1), top + 4, 4), 0);

    ReadPicture over;
    readPicture("ccittover.tif", &over);
    ASSERT_EQ(over.result, 1);
    ASSERT_NE(over.image, nullptr);
    EXPECT_EQ(over.row(0)[0], 0x00); // white 20 cut to the row's 10
    EXPECT_EQ(over.row(0)[1], 0x00);
    EXPECT_EQ(over.row(1)[0], 0x30); // white 2, black 2, white cut at 6
    EXPECT_EQ(over.row(1)[1], 0x00);
}

// LZW codes as TIFF writers emit them: most significant bit first, the
// width growing one code early (9 bits up to the 510th entry, then 10, 11
// and 12), a Clear first and, with `clearWhenFull`, whenever the table is
// full (as libtiff writes them); else the full table goes on unchanged.
// `ends` gets, after each code, the bits written and the bytes the codes
// so far decode to.
struct LzwStream {
    std::vector<uint8_t> bytes;
    uint64_t bits = 0;
    void put(uint32_t code, int width) {
        for (int i = width - 1; i >= 0; --i, ++bits) {
            if (bits % 8 == 0) bytes.push_back(0);
            if ((code >> i) & 1) bytes.back() = static_cast<uint8_t>(bytes.back() | (0x80 >> (bits % 8)));
        }
    }
};

std::vector<uint8_t> encodeLzw(const std::vector<uint8_t>& data, bool clearWhenFull,
                               std::vector<std::pair<uint64_t, size_t>>* ends = nullptr) {
    LzwStream s;
    // The code of each string by the code of the string before and its
    // last byte; 0 where there is none.
    std::vector<uint16_t> table(4096 * 256);
    uint32_t nextFree = 258;
    const auto reset = [&] {
        std::fill(table.begin(), table.end(), uint16_t{0});
        nextFree = 258;
    };
    // The width of the next code: the decoder's table is one entry behind
    // (it makes an entry from the string before and the next code's first
    // byte), and grows its width on the 511th, 1023rd and 2047th.
    const auto width = [&] { return nextFree >= 2048 ? 12 : nextFree >= 1024 ? 11 : nextFree >= 512 ? 10 : 9; };
    reset();
    s.put(256, 9);
    size_t done = 0;
    const auto emit = [&](uint32_t code, size_t upTo) {
        s.put(code, width());
        done = upTo;
        if (ends) ends->push_back({s.bits, done});
    };
    if (!data.empty()) {
        uint32_t current = data[0];
        for (size_t i = 1; i < data.size(); ++i) {
            const uint16_t longer = table[current * 256 + data[i]];
            if (longer) {
                current = longer;
                continue;
            }
            emit(current, i);
            if (nextFree < 4096) {
                table[current * 256 + data[i]] = static_cast<uint16_t>(nextFree++);
            } else if (clearWhenFull) {
                s.put(256, 12);
                reset();
            }
            current = data[i];
        }
        emit(current, data.size());
        if (nextFree < 4096) ++nextFree; // the entry the decoder makes from it
    }
    s.put(257, width());
    return s.bytes;
}

void putLe(std::string& s, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) s += static_cast<char>((v >> (8 * i)) & 255);
}

// A little-endian TIFF of 8-bit grey (`samples` 1) or RGB (3) pixels whose
// strips hold the given bytes, LZW compressed.
std::string lzwTiff(uint32_t width, uint32_t height, uint32_t samples, uint32_t rowsPerStrip,
                    const std::vector<std::vector<uint8_t>>& strips) {
    std::string file = "II";
    putLe(file, 42, 2);
    putLe(file, 0, 4); // the directory's place, below
    std::vector<uint32_t> offsets;
    for (const auto& strip : strips) {
        offsets.push_back(static_cast<uint32_t>(file.size()));
        file.append(strip.begin(), strip.end());
    }
    const auto array = [&](const std::vector<uint32_t>& values) {
        const auto at = static_cast<uint32_t>(file.size());
        for (const uint32_t v : values) putLe(file, v, 4);
        return at;
    };
    std::vector<uint32_t> counts;
    for (const auto& strip : strips) counts.push_back(static_cast<uint32_t>(strip.size()));
    const uint32_t offsetsAt = strips.size() > 1 ? array(offsets) : offsets[0];
    const uint32_t countsAt = strips.size() > 1 ? array(counts) : counts[0];
    const auto bitsAt = static_cast<uint32_t>(file.size());
    for (int i = 0; i < 3; ++i) putLe(file, 8, 2);
    if (file.size() % 2) file += '\0';
    const auto directory = static_cast<uint32_t>(file.size());
    file.replace(4, 4,
                 std::string{static_cast<char>(directory & 255), static_cast<char>((directory >> 8) & 255),
                             static_cast<char>((directory >> 16) & 255), static_cast<char>(directory >> 24)});
    const auto n = static_cast<uint32_t>(strips.size());
    const std::vector<std::array<uint32_t, 4>> entries = {
        {256, 4, 1, width},
        {257, 4, 1, height},
        {258, 3, samples, samples == 3 ? bitsAt : 8},
        {259, 3, 1, 5},
        {262, 3, 1, samples == 3 ? 2u : 1u},
        {273, 4, n, offsetsAt},
        {277, 3, 1, samples},
        {278, 4, 1, rowsPerStrip},
        {279, 4, n, countsAt},
    };
    putLe(file, static_cast<uint32_t>(entries.size()), 2);
    for (const auto& e : entries) {
        putLe(file, e[0], 2);
        putLe(file, e[1], 2);
        putLe(file, e[2], 4);
        putLe(file, e[3], 4);
    }
    putLe(file, 0, 4);
    return file;
}

// The picture of a TIFF file made here.
void readMadePicture(const std::string& file, ReadPicture* out) {
    const auto path =
        std::filesystem::temp_directory_path() / ("qavo_tiffimport_" + std::to_string(::getpid()) + ".tif");
    std::ofstream(path, std::ios::binary).write(file.data(), static_cast<std::streamsize>(file.size()));
    StreamFile stream{};
    ASSERT_EQ(openStream(&stream, path.string().c_str(), 'r'), 1);
    out->result = readTiffFile(&stream, nullptr, &out->image, kMaxTiffPixelBytes);
    closeStream(&stream);
    std::filesystem::remove(path);
}

// Pixels whose LZW table fills: each byte a small random step from the one
// three before it, so that strings repeat but keep growing.
std::vector<uint8_t> noisyPixels(size_t n, uint32_t seed) {
    std::vector<uint8_t> out(n);
    for (size_t i = 0; i < n; ++i) {
        seed = seed * 1103515245u + 12345u;
        const uint8_t before = i >= 3 ? out[i - 3] : static_cast<uint8_t>(40 * i);
        out[i] = static_cast<uint8_t>(before + ((seed >> 16) % 3));
    }
    return out;
}

// LZW strips across every change of the code width (511, 1023, 2047), with
// a full table that goes on unchanged or is cleared, over strips of 7 rows
// with a shorter last one: the picture as the pixels were, rows in order,
// red and blue in their places.
TEST_F(TiffReaderTest, LzwCodesOfEveryWidthDecodeToTheirPixels) {
    constexpr uint32_t kWidth = 400, kHeight = 65, kRows = 25;
    for (const bool clearWhenFull : {false, true}) {
        for (const uint32_t samples : {1u, 3u}) {
            SCOPED_TRACE(std::to_string(samples) + (clearWhenFull ? " samples, Clear when full" : " samples"));
            const std::vector<uint8_t> pixels = noisyPixels(size_t{kWidth} * kHeight * samples, samples);
            std::vector<std::vector<uint8_t>> strips;
            size_t fewestCodes = SIZE_MAX;
            for (uint32_t top = 0; top < kHeight; top += kRows) {
                const size_t from = size_t{top} * kWidth * samples;
                const size_t to = std::min<size_t>(pixels.size(), from + size_t{kRows} * kWidth * samples);
                std::vector<std::pair<uint64_t, size_t>> ends;
                strips.push_back(encodeLzw({pixels.begin() + from, pixels.begin() + to}, clearWhenFull, &ends));
                fewestCodes = std::min(fewestCodes, ends.size());
            }
            // Every strip holds more codes than a table has entries: the
            // widths 9 to 12 and a full table all occur in each.
            ASSERT_GT(fewestCodes, 4096u);
            ReadPicture picture;
            readMadePicture(lzwTiff(kWidth, kHeight, samples, kRows, strips), &picture);
            ASSERT_EQ(picture.result, 1);
            ASSERT_NE(picture.image, nullptr);
            // Grey values as red, green and blue alike.
            std::string expected;
            for (const uint8_t p : pixels) expected.append(samples == 3 ? 1 : 3, static_cast<char>(p));
            EXPECT_EQ(rgbOf(*picture.image), expected);
            EXPECT_TRUE(shownMessages().empty());
        }
    }
}

// A strip whose codes stop in the middle of one (the file cut there): the
// whole codes before decoded, the rest of the strip zero, at every place
// the cut can fall in the first two hundred bytes.
TEST_F(TiffReaderTest, LzwStripCutInsideACodeKeepsItsWholeCodes) {
    constexpr uint32_t kWidth = 300;
    const std::vector<uint8_t> pixels = noisyPixels(size_t{kWidth} * 3, 7);
    std::vector<std::pair<uint64_t, size_t>> ends;
    const std::vector<uint8_t> codes = encodeLzw(pixels, false, &ends);
    for (size_t cut = 3; cut < 200; ++cut) {
        SCOPED_TRACE(cut);
        // The bytes that the whole codes within `cut` bytes decode to.
        size_t decoded = 0;
        for (const auto& [bits, done] : ends)
            if (bits <= cut * 8) decoded = done;
        ASSERT_LT(decoded, pixels.size());
        ReadPicture picture;
        readMadePicture(lzwTiff(kWidth, 3, 1, 3, {{codes.begin(), codes.begin() + static_cast<ptrdiff_t>(cut)}}),
                        &picture);
        ASSERT_EQ(picture.result, 1);
        ASSERT_NE(picture.image, nullptr);
        std::vector<uint8_t> rows;
        for (int32_t y = 0; y < 3; ++y) rows.insert(rows.end(), picture.row(y), picture.row(y) + kWidth);
        ASSERT_TRUE(std::equal(pixels.begin(), pixels.begin() + static_cast<ptrdiff_t>(decoded), rows.begin()));
        EXPECT_TRUE(
            std::all_of(rows.begin() + static_cast<ptrdiff_t>(decoded), rows.end(), [](uint8_t b) { return b == 0; }))
            << "decoded " << decoded;
    }
}

// Damaged codes: a first code after Clear beyond the single bytes is
// refused with its message; a code beyond the table's next entry is read
// as that entry (the string before and its first byte), never past the
// table or the strip.
TEST_F(TiffReaderTest, LzwCodesBeyondTheTable) {
    LzwStream first;
    first.put(256, 9);
    first.put(300, 9);
    first.put(257, 9);
    ReadPicture refused;
    readMadePicture(lzwTiff(4, 1, 1, 1, {first.bytes}), &refused);
    EXPECT_EQ(refused.result, -2);
    EXPECT_EQ(refused.image, nullptr);
    ASSERT_EQ(shownMessages().size(), 1u);
    ASSERT_FALSE(shownMessages()[0].args.empty());
    EXPECT_NE(shownMessages()[0].args[0].find("LZW: undefined code 300"), std::string::npos);

    clearShownMessages();
    LzwStream beyond;
    beyond.put(256, 9);
    beyond.put('A', 9);
    beyond.put('B', 9);
    beyond.put(511, 9); // the next entry is 259: "BB"
    beyond.put(257, 9);
    ReadPicture read;
    readMadePicture(lzwTiff(6, 1, 1, 1, {beyond.bytes}), &read);
    ASSERT_EQ(read.result, 1);
    ASSERT_NE(read.image, nullptr);
    const uint8_t row[] = {'A', 'B', 'B', 'B', 0, 0};
    EXPECT_EQ(std::memcmp(read.row(0), row, 6), 0);
    EXPECT_TRUE(shownMessages().empty());
}

// The importer into a document.
class TiffImportTest : public EditingTest {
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
    int16_t importFile(const std::string& name) {
        StreamFile stream{};
        if (!openStream(&stream, fixture(name).c_str(), 'r')) return -99;
        const int16_t result = importTiffFile(d, &stream, fixture(name).c_str(), 0);
        closeStream(&stream);
        return result;
    }
    BitmapElement* lastBitmap() {
        GraphElement* e = count() ? at(count()) : nullptr;
        return e && e->type == elementtype::bitmap ? reinterpret_cast<BitmapElement*>(e) : nullptr;
    }
};

TEST_F(TiffImportTest, ElementSizeFollowsTheResolution) {
    ASSERT_EQ(importFile("size300.tif"), 1);
    BitmapElement* b = lastBitmap();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->placement.x, 0);
    EXPECT_EQ(b->placement.y, 0);
    EXPECT_EQ(b->placement.w, 25400);
    EXPECT_EQ(b->placement.h, 12700);
    // A file without an image: read, no element.
    EXPECT_EQ(importFile("nodir.tif"), 1);
    EXPECT_EQ(count(), 1);
    EXPECT_TRUE(shownMessages().empty());
}

// Files the reader refuses: its answer, the message (0 for none) and the
// text that message carries; nothing is created.
TEST_F(TiffImportTest, RefusedFilesAddNothing) {
    struct Case {
        const char* name;
        int16_t result;
        StringId message;
        const char* detail;
    };
    const StringId problem = ids::tiffimport::cannotImport;
    const Case cases[] = {
        // The checks of the directory, in their order.
        {"check01.tif", -2, ids::tiffimport::noWidth, nullptr},
        {"check02.tif", -2, ids::tiffimport::zeroWidth, nullptr},
        {"check03.tif", -2, ids::tiffimport::noLength, nullptr},
        {"check04.tif", -2, ids::tiffimport::zeroLength, nullptr},
        {"check05.tif", -2, ids::tiffimport::badBitsPerSample, "2"},
        {"check06.tif", -2, problem, "bad bitspersample 8 8 4"},
        {"check07.tif", -2, problem, "bad num samples 2"},
        {"check08.tif", -2, problem, "bad SamplesPerPixel 2"},
        {"check09.tif", -2, problem, "no photometric interpretation"},
        {"check10.tif", -2, problem, "unsupported photometricinterp = 5"},
        {"check11.tif", -2, problem, "no color map in color image"},
        {"check12.tif", -2, problem, "GrayCurve bad data type"},
        {"check13.tif", -2, problem, "CCITT Group 4 fax (T.6)"},
        {"check14.tif", -2, problem, "compression not valid"},
        {"check15.tif", -2, problem, "differencing is not supported"},
        {"check16.tif", -2, problem, "RowsPerStrip = 0"},
        {"check17.tif", -2, problem, "bad num offsets"},
        {"check18.tif", -2, problem, "StripOffsets bad data type"},
        {"check19.tif", -2, problem, "bad num counts"},
        {"check20.tif", -2, problem, "StripByteCounts bad data type"},
        // What tiffcp writes and the reader does not take.
        {"refuse_predictor.tif", -2, problem, "differencing is not supported"},
        {"refuse_g4.tif", -2, problem, "CCITT Group 4 fax (T.6)"},
        {"refuse_g3_2d.tif", -2, problem, "two-dimensional CCITT Group 3 fax"},
        {"refuse_tiled.tif", -2, problem, "stored in tiles"},
        {"refuse_rgb16.tif", -2, ids::tiffimport::badBitsPerSample, "16"},
        {"refuse_gray16.tif", -2, ids::tiffimport::badBitsPerSample, "16"},
        {"refuse_packbits8.tif", -2, problem, "compression not valid"},
        {"refuse_separate.tif", -2, problem, "PlanarConfiguration 2"},
        // Damaged files.
        {"stripoffpast.tif", -1, 0, nullptr},
        {"stripcountpast.tif", -1, 0, nullptr},
        {"dirpast.tif", -1, 0, nullptr},
        {"valuespast.tif", -1, 0, nullptr},
        {"shortmap.tif", -2, problem, "ColorMap of 4 values"},
        {"resden0.tif", -2, problem, "XResolution 300/0"},
        {"widerow.tif", -2, problem, "too large"},
        {"bigimage.tif", -2, problem, "too large"},
        {"nooffsets.tif", -2, problem, "no StripOffsets"},
        {"packbitsover.tif", -2, problem, "UnpackBits: overflow"},
        {"lzwnoclear.tif", -2, problem, "does not begin with a Clear code"},
        // An uncompressed strip shorter than its rows: refused, as libtiff
        // does, never a picture with rows the file does not hold.
        {"shortstrip.tif", -2, problem, "Read error on strip 1; got 5 bytes, expected 8"},
        {"maketiff.py", -2, problem, "Invalid file format"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearShownMessages();
        EXPECT_EQ(importFile(c.name), c.result);
        EXPECT_EQ(count(), 0);
        if (!c.message) {
            EXPECT_TRUE(shownMessages().empty());
            continue;
        }
        ASSERT_EQ(shownMessages().size(), 1u);
        EXPECT_EQ(shownMessages()[0].id, c.message);
        if (!c.detail) continue;
        ASSERT_FALSE(shownMessages()[0].args.empty());
        EXPECT_NE(shownMessages()[0].args[0].find(c.detail), std::string::npos) << shownMessages()[0].args[0];
    }
}

TEST_F(TiffImportTest, AllocationFailuresLeaveNothingBehind) {
    for (const char* name : {"pal8_lzw_r1.tif", "ccitt_seed.tif", "rgb_none_be.tif", "colormap.tif"}) {
        const int32_t before = count();
        for (int32_t n = 1;; ++n) {
            SCOPED_TRACE(std::string(name) + " allocation " + std::to_string(n));
            clearShownMessages();
            failAllocation(n);
            const int16_t result = importFile(name);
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

} // namespace tiffimport_test
