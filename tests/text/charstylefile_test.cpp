// CharStyle stream records: the full record written and read back, the
// record without code page, the older three-byte colour record, and files
// that end early.
#include <gtest/gtest.h>

#include <string>

#include "framework/files/streamfile.h"
#include "tests/framework/scratch_dir.h"
#include "tests/text/font_fixture.h"
#include "text/charstylefile.h"

namespace {

// Pins down the bytes of stored text styles by comparing files with records put together by hand.
// writeBytesFile replaces the scratch file and readBack reads a style from the same path,
// returning the reader's own result so that tests can expect failure. le16 and le32 build the
// numbers of the expected records, low byte first.
class CharStyleFileTest : public TextFontTest {
protected:
    ScratchDir dir;
    std::string path = dir.file("style.bin");

    void writeBytesFile(const std::string& bytes) { dir.write("style.bin", bytes); }
    int16_t readBack(CharStyle* style, int16_t withCodePage) {
        StreamFile s{};
        EXPECT_TRUE(openStream(&s, path.c_str(), 'r'));
        const int16_t ok = readCharStyle(&s, style, withCodePage);
        closeStream(&s);
        return ok;
    }
};

// 10500 is 0x2904 and gives the bytes 04 29; -1 gives FF FF.
std::string le16(int v) { return std::string{char(v & 0xFF), char((v >> 8) & 0xFF)}; }
std::string le32(int32_t v) { return le16(v & 0xFFFF) + le16((v >> 16) & 0xFFFF); }

} // namespace

TEST_F(CharStyleFileTest, FullRecordRoundTrips) {
    const CharStyle style{kTimes, 10500, kCharUnderline, ColourRecord{1, 2, 3, 4}, kAlignRight, 4445};
    StreamFile s{};
    ASSERT_TRUE(createStream(&s, path.c_str()));
    ASSERT_TRUE(writeCharStyle(&s, &style));
    ASSERT_TRUE(closeStream(&s));
    const std::string bytes = dir.read("style.bin");
    // 38 bytes: the name with its closing zero, -1 in the code page's place, size, flags, four
    // colour parts of 16 bits each, alignment and a 32-bit line spacing.
    EXPECT_EQ(bytes, std::string("Times New Roman") + '\0' + le16(-1) + le32(10500) + le16(1) + le16(1) + le16(2) +
                         le16(3) + le16(4) + le16(4) + le32(4445));
    CharStyle back{};
    ASSERT_EQ(readBack(&back, 1), 1);
    EXPECT_EQ(back.font, kTimes);
    EXPECT_EQ(back.size, 10500);
    EXPECT_EQ(back.charFlags, kCharUnderline);
    EXPECT_EQ(back.colour.blue, 3);
    EXPECT_EQ(back.colour.black, 4);
    EXPECT_EQ(back.alignment, kAlignRight);
    EXPECT_EQ(back.lineSpacing, 4445);
    // Every shorter file fails.
    for (size_t n = 0; n < bytes.size(); ++n) {
        writeBytesFile(bytes.substr(0, n));
        EXPECT_EQ(readBack(&back, 1), 0) << n;
    }
}

TEST_F(CharStyleFileTest, RecordWithoutCodePageAndOlderColours) {
    // Here the size follows the name's closing zero directly.
    writeBytesFile(std::string("Helvetica") + '\0' + le32(9000) + le16(2) + le16(10) + le16(20) + le16(30) + le16(0) +
                   le16(2) + le32(100));
    CharStyle style{};
    ASSERT_EQ(readBack(&style, 0), 1);
    EXPECT_EQ(style.font, kHelvetica);
    EXPECT_EQ(style.charFlags, kCharSuperscript);
    EXPECT_EQ(style.colour.green, 20);
    EXPECT_EQ(style.lineSpacing, 100);

    // One byte for each of red, green and blue, and none for black. No byte of the three is zero,
    // so the literal is appended whole.
    writeBytesFile(std::string("Arial Bold") + '\0' + le32(8000) + le16(0) + "\xFF\x80\x01" + le16(4) + le32(7));
    StreamFile s{};
    ASSERT_TRUE(openStream(&s, path.c_str(), 'r'));
    ASSERT_EQ(readCharStyleRgb(&s, &style), 1);
    closeStream(&s);
    EXPECT_EQ(style.font, kArialBold);
    EXPECT_EQ(style.size, 8000);
    EXPECT_EQ(style.colour.red, 255);
    EXPECT_EQ(style.colour.green, 128);
    EXPECT_EQ(style.colour.blue, 1);
    EXPECT_EQ(style.colour.black, 0);
    EXPECT_EQ(style.alignment, kAlignRight);
    EXPECT_EQ(style.lineSpacing, 7);
}

TEST_F(CharStyleFileTest, OverlongFaceNameFails) {
    // The rest of the record is complete, so the 200-character name is what makes the read fail.
    writeBytesFile(std::string(200, 'x') + '\0' + le16(-1) + le32(1) + le16(0) + std::string(8, '\0') + le16(1) +
                   le32(0));
    CharStyle style{};
    EXPECT_EQ(readBack(&style, 1), 0);
}
