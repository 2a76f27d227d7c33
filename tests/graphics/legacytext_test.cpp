// Older text forms and their markup.
#include <cstring>

#include <gtest/gtest.h>

#include "framework/base/memory.h"
#include "graphics/legacytext.h"

namespace {

// The converter returns a block that the caller must free, so the text is copied out first. A null
// result becomes an empty string, which lets the test report it and go on.
std::string markup(const char* legacy) {
    char* m = legacyTextToMarkup(legacy);
    EXPECT_NE(m, nullptr);
    std::string s = m ? m : "";
    freeMem(m);
    return s;
}

// Conversion happens in place. The zeroed buffer terminates the copied text and leaves room beyond
// 1022 characters; old must be shorter than 1100 bytes.
std::string converted(const std::string& old) {
    char buffer[1100] = {};
    std::memcpy(buffer, old.data(), old.size());
    int16_t n = convertLegacyChars(buffer);
    EXPECT_EQ(n, static_cast<int16_t>(std::strlen(buffer)));
    return buffer;
}

} // namespace

TEST(LegacyText, ToMarkup) {
    struct Case {
        const char* legacy;
        const char* expected;
    } cases[] = {
        {"a/b", "a//b"},
        {"x^2", "x/su2/sn"},
        {"H_2O", "H/sd2/snO"},
        {"\x01", "/fc{-1}/fo{Symbol Set}a/fc{}/fo{}"},
        {"\xB0\xC9", "/fc{-1}/fo{Symbol Set}A/fc{}/fo{}/fc{-1}/fo{Symbol Set}Z/fc{}/fo{}"},
        {"", ""},
        // A marker at the end is kept as a character; a raised slash stays escaped.
        {"x^", "x^"},
        {"x_", "x_"},
        {"^/", "/su///sn"},
    };
    for (const Case& c : cases) EXPECT_EQ(markup(c.legacy), c.expected) << c.legacy;
}

TEST(LegacyText, ConvertsTheOldestForm) {
    // The result is not converted again: 0x9E yields 0x02, although 0x02 in the input yields "_2".
    EXPECT_EQ(converted("\x9E"), "\x02");
    EXPECT_EQ(converted("H\x02O"), "H_2O");
    EXPECT_EQ(converted("x\x0A"), "x_0");
    EXPECT_EQ(converted("x\xC4"), "x^2");
    EXPECT_EQ(converted("\xCC\xD5"), "^a^t");
    EXPECT_EQ(converted("\xE0\xEB"), std::string("\x01\x04"));
    EXPECT_EQ(converted("\xE2"), "\xB6");
}

TEST(LegacyText, NeverGrowsPast1022Characters) {
    // Each expansion adds one character to the 1020 given. Two of them reach 1022, so the last two
    // codes shrink to a plain "2".
    std::string old(1016, 'x');
    old += "\x02\x02\x02\x02";
    std::string out = converted(old);
    EXPECT_EQ(out.size(), 1022u);
    EXPECT_EQ(out.substr(1016), "_2_222");
}
