/*
 * Checks the bitmap file header byte by byte, with its palette sizes, its resolution and its
 * answer to a failed write, and then has ImageMagick read whole files. For the latter,
 * writePicture writes header, palette and rows through a StreamFile, and runCommand runs the tools
 * in a shell and collects their output. The pel values follow a formula, so the test can work out
 * each expected value again without keeping the picture. The commands identify, convert and od
 * must be installed.
 */
#include "framework/files/bitmapfileheader.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "framework/files/streamfile.h"
#include "tests/framework/scratch_dir.h"

namespace {

struct ToolRun {
    // Stays -1 if the command could not be run or did not exit by itself, for instance when a
    // signal ended it.
    int status = -1;
    std::string output;
};

// The output is read to its end before pclose, since a child with a full pipe would otherwise be
// stuck. In a pipeline the shell's status and the added redirection belong to the last command
// only.
ToolRun runCommand(const std::string& command) {
    ToolRun run;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Each char goes through uint8_t first, because a signed char such as 0xEE would spread its sign
// over the higher bytes. The top byte is widened to unsigned before the shift, which could
// otherwise reach the sign bit of an int.
uint32_t le32(const std::string& b, size_t at) {
    return static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8 | static_cast<uint8_t>(b[at + 2]) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}

// A bitmap file of `width` x `height` pels whose pel (x, y from the top) has
// the colour index (or for 24 bits the grey) (x + 3y) mod 2^bits; the palette
// gives index i the colour (i*37, i*91, i*13) mod 256. Returns the path.
std::string writePicture(const ScratchDir& dir, const std::string& name, int16_t bits, int32_t width, int32_t height,
                         int32_t dpi) {
    // Rows are padded to a multiple of 4 bytes: 5 pels of 24 bits are 120 bits, (120 + 31) / 32 =
    // 4 words, so 16 bytes for 15 bytes of colour.
    const int32_t rowBytes = (bits * width + 31) / 32 * 4;
    Os2BitmapHeader h{.width = width,
                      .height = height,
                      .planes = 1,
                      .bitCount = bits,
                      .imageSize = rowBytes * height,
                      .xPelsPerMeter = pelsPerMeter(dpi),
                      .yPelsPerMeter = pelsPerMeter(dpi),
                      .bitsSize = rowBytes * height};
    StreamFile s;
    const std::string path = dir.file(name);
    EXPECT_TRUE(createStream(&s, path.c_str()));
    EXPECT_TRUE(writeOs2BitmapHeader(&s, h));
    // Entries are stored blue, green, red and a zero byte, with the cast taking each value mod
    // 256: index 10 gives 130, 142, 114. At 24 bits the palette size is 0 and the loop writes
    // nothing.
    for (int32_t i = 0; i < bitmapPaletteSize(bits) / 4; ++i) {
        const uint8_t entry[4] = {uint8_t(i * 13), uint8_t(i * 91), uint8_t(i * 37), 0};
        writeBytes(&s, entry, 4);
    }
    for (int32_t row = height - 1; row >= 0; --row) { // bottom row first
        // Must start as zeros: the smaller depths OR their pels in, and the padding is never set.
        std::vector<uint8_t> bytes(rowBytes, 0);
        for (int32_t x = 0; x < width; ++x) {
            const int v = (x + 3 * row) % (bits == 24 ? 256 : 1 << bits);
            if (bits == 24) {
                bytes[3 * x] = bytes[3 * x + 1] = bytes[3 * x + 2] = uint8_t(v);
            } else {
                const int bit = x * bits;
                // The leftmost pel takes the highest bits. At 4 bits, pel 1 starts at bit 4 and is
                // shifted by 8 - 4 - 4 = 0 into the low half of byte 0; at 1 bit, pel 10 goes into
                // byte 1, shifted by 5.
                bytes[bit / 8] |= uint8_t(v << (8 - bits - bit % 8));
            }
        }
        writeBytes(&s, bytes.data(), rowBytes);
    }
    EXPECT_TRUE(closeStream(&s));
    return path;
}

TEST(BitmapFileHeader, FieldsOfBothHeaders) {
    std::array<uint8_t, kOs2BmpHeaderSize> b{};
    // A filling other than zero, so that a byte the function fails to write shows up, above all in
    // the fields that must be 0.
    b.fill(0xEE);
    storeOs2BitmapHeader(b, {.width = 10,
                             .height = 3,
                             .planes = 1,
                             .bitCount = 8,
                             .imageSize = 0,
                             .xPelsPerMeter = 3149,
                             .yPelsPerMeter = 2834,
                             .bitsSize = 36});
    const std::string s(b.begin(), b.end());
    EXPECT_EQ(s.substr(0, 2), "BM");
    EXPECT_EQ(le32(s, 2), 78u + 1024u + 36u); // the whole file, never 78 or 0
    EXPECT_EQ(le32(s, 6), 0u);
    // The rows start after 78 header bytes and 1024 palette bytes.
    EXPECT_EQ(le32(s, 10), 1102u);
    EXPECT_EQ(le32(s, 14), 64u);
    EXPECT_EQ(le32(s, 18), 10u);
    EXPECT_EQ(le32(s, 22), 3u);
    // Two 16-bit fields read as one number: the planes in the low half, the bit count in the high
    // half.
    EXPECT_EQ(le32(s, 26), 1u | 8u << 16);
    EXPECT_EQ(le32(s, 30), 0u);
    // The image size stays 0 as given, while the file size above counts the 36 bytes of bitsSize:
    // 3 rows of 10 pels, each padded to 12.
    EXPECT_EQ(le32(s, 34), 0u);
    EXPECT_EQ(le32(s, 38), 3149u);
    EXPECT_EQ(le32(s, 42), 2834u);
    for (size_t at = 46; at < 78; ++at) EXPECT_EQ(b[at], 0) << "byte " << at;
}

TEST(BitmapFileHeader, PaletteSizesAndResolution) {
    // Up to 8 bits the palette has 2^bits entries of 4 bytes, so 4 bits give 16 * 4 = 64. The
    // other depths listed have none.
    const struct {
        int16_t bits;
        int32_t palette;
    } cases[] = {{1, 8}, {4, 64}, {8, 1024}, {16, 0}, {24, 0}, {0, 0}, {32, 0}};
    for (const auto& c : cases) EXPECT_EQ(bitmapPaletteSize(c.bits), c.palette) << c.bits;
    // Dots per inch divided by 0.0254 and cut off, not rounded: 72 gives 2834.6 and so 2834.
    EXPECT_EQ(pelsPerMeter(72), 2834);
    EXPECT_EQ(pelsPerMeter(80), 3149);
    EXPECT_EQ(pelsPerMeter(300), 11811);
    EXPECT_EQ(pelsPerMeter(600), 23622);
}

TEST(BitmapFileHeader, WriteFailureAnswersZero) {
    StreamFile s{};
    // On Linux every write to this device fails as if the disk were full.
    const std::string path = "/dev/full";
    ASSERT_TRUE(openStream(&s, path.c_str(), 'w'));
    // Without this the header would only go into the stream's buffer, and the failure would not
    // show until the flush or the close.
    std::setvbuf(s.handle, nullptr, _IONBF, 0);
    EXPECT_EQ(writeOs2BitmapHeader(&s, {.width = 1, .height = 1, .planes = 1, .bitCount = 24}), 0);
    closeStream(&s);
}

// ImageMagick reads the files with their size, depth and resolution, and
// decodes every pel of a 24-bit picture. (It takes the palette of this
// header's layout for 3-byte entries, so palette colours are not compared.)
TEST(BitmapFileHeader, ImageMagickReadsEveryDepth) {
    ScratchDir dir;
    // At each of these widths the row needs padding, so a wrong row length would shift the rows
    // that follow.
    const struct {
        int16_t bits;
        int32_t width, height;
    } cases[] = {{1, 19, 5}, {4, 7, 4}, {8, 10, 3}, {24, 5, 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bits);
        const std::string path =
            writePicture(dir, "p" + std::to_string(c.bits) + ".bmp", c.bits, c.width, c.height, 80);
        const ToolRun info = runCommand("identify -format '%m %w %h %z %x %y' '" + path + "'");
        ASSERT_EQ(info.status, 0) << info.output;
        // The depth is reported per colour channel, hence 8 for a 24-bit picture.
        const std::string expected = "BMP " + std::to_string(c.width) + " " + std::to_string(c.height) + " " +
                                     std::to_string(c.bits == 24 ? 8 : c.bits);
        EXPECT_EQ(info.output.substr(0, expected.size()), expected) << info.output;
        // 80 dots per inch are stored as 3149 per metre, or 31.49 per centimetre. The next check
        // searches on from one character after this match, so both x and y must show the value.
        EXPECT_NE(info.output.find(" 31.4"), std::string::npos) << info.output; // dots per centimetre
        EXPECT_NE(info.output.find(" 31.4", info.output.find(" 31.4") + 1), std::string::npos)
            << info.output; // dots per centimetre
        if (c.bits != 24) continue;
        // The pels come out as raw red, green and blue bytes from the top row down. The -v keeps
        // od from replacing repeated lines with an asterisk, which would end the number loop
        // early.
        const ToolRun rgb = runCommand("convert '" + path + "' -depth 8 rgb:- | od -An -v -tu1");
        ASSERT_EQ(rgb.status, 0) << rgb.output;
        std::vector<int> got;
        std::istringstream in(rgb.output);
        for (int v; in >> v;) got.push_back(v);
        ASSERT_EQ(got.size(), size_t(3 * c.width * c.height));
        for (int32_t y = 0; y < c.height; ++y) {
            for (int32_t x = 0; x < c.width; ++x) {
                const int v = (x + 3 * y) % (c.bits == 24 ? 256 : 1 << c.bits);
                const size_t at = 3 * (y * c.width + x);
                ASSERT_EQ((std::vector<int>{got[at], got[at + 1], got[at + 2]}), (std::vector<int>{v, v, v}))
                    << "pel " << x << "," << y;
            }
        }
    }
}

} // namespace
