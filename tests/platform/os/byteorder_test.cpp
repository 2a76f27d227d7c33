// Byte order: the values the formats lay out, and reads outside the bytes.
#include <gtest/gtest.h>

#include <limits>

#include "platform/os/byteorder.h"

TEST(ByteOrder, ValuesLieInTheirOrderAndComeBack) {
    std::vector<uint8_t> out;
    os::putLe16(out, 0x1234);
    os::putBe16(out, 0x1234);
    os::putLe32(out, 0x89ABCDEF);
    os::putBe32(out, 0x89ABCDEF);
    // Bytes 0 to 3 hold the two 16-bit forms, 4 to 7 the little-endian and 8 to 11 the big-endian
    // 32-bit form; the offsets used by the stores and reads below rely on this layout.
    const std::vector<uint8_t> expected = {0x34, 0x12, 0x12, 0x34, 0xEF, 0xCD, 0xAB, 0x89, 0x89, 0xAB, 0xCD, 0xEF};
    EXPECT_EQ(out, expected);

    uint8_t stored[12];
    os::storeLe16(stored, 0x1234);
    os::storeBe16(stored + 2, 0x1234);
    os::storeLe32(stored + 4, 0x89ABCDEF);
    os::storeBe32(stored + 8, 0x89ABCDEF);
    EXPECT_EQ(std::vector<uint8_t>(stored, stored + 12), expected);

    os::ByteReader r(out);
    EXPECT_EQ(r.u16(0), 0x1234);
    EXPECT_EQ(r.u16be(2), 0x1234);
    EXPECT_EQ(r.u32(4), 0x89ABCDEFu);
    EXPECT_EQ(r.u32be(8), 0x89ABCDEFu);
    EXPECT_EQ(r.i32(4), static_cast<int32_t>(0x89ABCDEF));
    // Offset 4 holds EF CD, low byte first, which gives 0xCDEF; its top bit is set, so the signed
    // value is negative.
    EXPECT_EQ(r.i16(4), static_cast<int16_t>(0xCDEF));
    EXPECT_EQ(r.u8(11), 0xEF);
}

TEST(ByteOrder, ReadsOutsideTheBytesAreRefused) {
    const uint8_t bytes[6] = {1, 2, 3, 4, 'a', 0};
    const os::ByteReader r(bytes, 5); // the terminator lies outside
    struct Case {
        int64_t pos;
        int64_t n;
        bool inside;
    } cases[] = {
        {0, 5, true},
        {4, 1, true},
        {5, 0, true},
        {5, 1, false},
        {4, 2, false},
        {-1, 1, false},
        {0, -1, false},
        {std::numeric_limits<int64_t>::max(), 1, false},
        {1, std::numeric_limits<int64_t>::max(), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(r.holds(c.pos, c.n), c.inside) << c.pos << " " << c.n;
        if (c.inside) {
            // need() has to throw exactly where holds() answers false, also for the empty range at
            // the end (5, 0).
            EXPECT_NO_THROW(r.need(c.pos, c.n));
        } else {
            EXPECT_THROW(r.need(c.pos, c.n), os::ByteRangeError);
        }
    }
    // Four bytes from offset 2 would end at 6, one past the reader's five.
    EXPECT_THROW(r.u32(2), os::ByteRangeError);
    EXPECT_THROW(r.u16be(4), os::ByteRangeError);
    EXPECT_THROW(r.text(4), os::ByteRangeError); // not terminated inside
    // With six bytes the zero at index 5 is inside and ends the text.
    EXPECT_EQ(os::ByteReader(bytes, 6).text(4), "a");
    const os::ByteReader part = r.part(2, 2);
    EXPECT_EQ(part.u16(0), 0x0403);
    // The part keeps its own bound: offset 2 is refused although the parent has a byte there, at
    // index 4.
    EXPECT_THROW(part.u8(2), os::ByteRangeError);
    EXPECT_THROW(r.part(3, 3), os::ByteRangeError);
}
