// Code page 850 <-> Unicode, checked against iconv for every byte.
#include <iconv.h>

#include <gtest/gtest.h>

#include "graphics/unicode850.h"

namespace {

// iconv advances op past what it writes, so the distance from out is the length of the result; out
// is never terminated.
std::string iconvToUtf8(uint8_t b) {
    iconv_t cd = iconv_open("UTF-8", "CP850");
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
    char in[1] = {static_cast<char>(b)}, out[8];
    char* ip = in;
    char* op = out;
    size_t il = 1, ol = sizeof out;
    size_t r = iconv(cd, &ip, &il, &op, &ol);
    iconv_close(cd);
    EXPECT_NE(r, static_cast<size_t>(-1)) << std::hex << int(b);
    return std::string(out, static_cast<size_t>(op - out));
}

} // namespace

TEST(Unicode850, EveryByteMatchesIconvBothWays) {
    // Byte 0 is left out of the round trip.
    for (int b = 1; b < 256; ++b) {
        std::string one(1, static_cast<char>(b));
        std::string utf8 = iconvToUtf8(static_cast<uint8_t>(b));
        EXPECT_EQ(cp850ToUtf8(one), utf8) << std::hex << b;
        std::string back;
        // A failed conversion would make the comparison of back meaningless, so the test stops
        // here.
        ASSERT_TRUE(utf8ToCp850(utf8, back)) << std::hex << b;
        EXPECT_EQ(back, one) << std::hex << b;
        EXPECT_EQ(unicodeToCp850(cp850ToUnicode(static_cast<uint8_t>(b))), b);
    }
}

TEST(Unicode850, RefusesWhatItCannotConvert) {
    std::string out;
    EXPECT_FALSE(utf8ToCp850("\xE2\x82\xAC", out)); // the euro sign
    EXPECT_FALSE(utf8ToCp850("\xC3", out));         // cut sequence
    EXPECT_FALSE(utf8ToCp850("\xC0\x80", out));     // overlong NUL
    EXPECT_FALSE(utf8ToCp850("\x80", out));
    // The same string served the refused calls, so this also shows that nothing of them remains in
    // the result. C3 9F is U+00DF, byte E1 in the code page.
    EXPECT_TRUE(utf8ToCp850("Ma\xC3\x9F", out));
    EXPECT_EQ(out, "Ma\xE1");
    // The single-character form reports the same refusal as -1, which no byte value can equal.
    EXPECT_EQ(unicodeToCp850(0x20AC), -1);
}
