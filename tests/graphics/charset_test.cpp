// Code page 850 <-> Windows tables, checked byte for byte against iconv.
#include <map>

#include <gtest/gtest.h>

#include "graphics/charset.h"
#include "tests/support/iconvbytes.h"

namespace {

// One byte through iconv; -1 when iconv has no mapping.
int iconvByte(const char* from, const char* to, uint8_t b) {
    std::string out;
    if (!iconvBytes(from, to, std::string(1, static_cast<char>(b)), out) || out.size() != 1) return -1;
    return static_cast<uint8_t>(out[0]);
}

// Rows where the program's tables leave the published correspondence on
// purpose: Windows typographic characters parked in box-drawing positions,
// characters without a place as spaces.
const std::map<uint8_t, uint8_t> kCp850ToWindowsRows = {
    {0xB0, 0x82}, {0xB1, 0x84}, {0xB2, 0x85}, {0xB3, 0x80}, {0xB4, 0x86}, {0xB9, 0x89}, {0xBA, 0x8B}, {0xBB, 0x91},
    {0xBC, 0x92}, {0xBF, 0x8A}, {0xC0, 0x93}, {0xC1, 0x94}, {0xC2, 0x96}, {0xC3, 0x98}, {0xC4, 0x97}, {0xC5, 0x9B},
    {0xC8, 0x87}, {0xC9, 0x8C}, {0xCA, 0x99}, {0xCB, 0x9A}, {0xCC, 0x9F}, {0xCD, 0x88}, {0xCE, 0x9C}, {0xD5, 0xA0},
    {0xD9, 0x20}, {0xDA, 0x20}, {0xDB, 0x20}, {0xDC, 0x20}, {0xDF, 0x20}, {0xF2, 0x20}, {0xFE, 0x95}, {0xFF, 0xFF},
};
const std::map<uint8_t, uint8_t> kWindowsToCp850Rows = {
    {0x80, 0xB3}, {0x81, 0x20}, {0x82, 0xB0}, {0x84, 0xB1}, {0x85, 0xB2}, {0x86, 0xB4}, {0x87, 0xC8},
    {0x88, 0xCD}, {0x89, 0xB9}, {0x8A, 0xBF}, {0x8B, 0xBA}, {0x8C, 0xC9}, {0x8D, 0x20}, {0x8E, 0x20},
    {0x8F, 0x20}, {0x90, 0x20}, {0x91, 0xBB}, {0x92, 0xBC}, {0x93, 0xC0}, {0x94, 0xC1}, {0x95, 0x3F},
    {0x96, 0xC2}, {0x97, 0xC4}, {0x98, 0xC3}, {0x99, 0xCA}, {0x9A, 0xCB}, {0x9B, 0xC5}, {0x9C, 0xCE},
    {0x9D, 0x20}, {0x9E, 0x20}, {0x9F, 0xCC}, {0xA0, 0xD5}, {0xFF, 0xFF},
};

} // namespace

TEST(Charset, Cp850ToWindowsMatchesIconvOutsideTheParkedRows) {
    for (int b = 0; b < 256; ++b) {
        auto c = static_cast<uint8_t>(b);
        auto row = kCp850ToWindowsRows.find(c);
        if (row != kCp850ToWindowsRows.end()) {
            EXPECT_EQ(convertCharToAnsi(c), row->second) << std::hex << b;
            continue;
        }
        int expected = b == 0 ? 0 : iconvByte("CP850", "CP1252", c);
        ASSERT_NE(expected, -1) << "no published mapping for " << std::hex << b;
        EXPECT_EQ(convertCharToAnsi(c), expected) << std::hex << b;
    }
}

TEST(Charset, WindowsToCp850MatchesIconvOutsideTheParkedRows) {
    for (int b = 0; b < 256; ++b) {
        auto c = static_cast<uint8_t>(b);
        auto row = kWindowsToCp850Rows.find(c);
        if (row != kWindowsToCp850Rows.end()) {
            EXPECT_EQ(convertCharFromAnsi(c), row->second) << std::hex << b;
            continue;
        }
        int expected = b == 0 ? 0 : iconvByte("CP1252", "CP850", c);
        ASSERT_NE(expected, -1) << "no published mapping for " << std::hex << b;
        EXPECT_EQ(convertCharFromAnsi(c), expected) << std::hex << b;
    }
}

// Small thorn is 0xE7 in code page 850 and 0xFE in Windows, capital thorn
// 0xE8 and 0xDE.
TEST(Charset, ThornsMapToTheirOwnLetters) {
    EXPECT_EQ(convertCharToAnsi(0xE7), 0xFE);
    EXPECT_EQ(convertCharToAnsi(0xE8), 0xDE);
    EXPECT_EQ(convertCharFromAnsi(0xFE), 0xE7);
    EXPECT_EQ(convertCharFromAnsi(0xDE), 0xE8);
    EXPECT_EQ(iconvByte("CP850", "CP1252", 0xE7), 0xFE);
    EXPECT_EQ(iconvByte("CP850", "CP1252", 0xE8), 0xDE);
}

TEST(Charset, WindowsTextSurvivesARoundTrip) {
    // Every Windows byte but those without a place in code page 850 (mapped
    // to a space or, for the bullet, a question mark) comes back unchanged.
    const std::string lost = "\x81\x8D\x8E\x8F\x90\x95\x9D\x9E";
    for (int b = 1; b < 256; ++b) {
        auto c = static_cast<uint8_t>(b);
        if (lost.find(static_cast<char>(c)) != std::string::npos) continue;
        EXPECT_EQ(convertCharToAnsi(convertCharFromAnsi(c)), c) << std::hex << b;
    }
    char text[] = "\x93Quoted\x94 \x96 dash \x85 \x80 5";
    const std::string original = text;
    char* end = convertAnsiToCp850(text);
    EXPECT_EQ(*end, 0);
    EXPECT_EQ(end - text, static_cast<long>(original.size()));
    EXPECT_NE(std::string(text), original);
    convertTextToAnsi(text);
    EXPECT_EQ(std::string(text), original);
}

TEST(Charset, LowBytesPassUnchanged) {
    for (int b = 0; b < 0x80; ++b) {
        EXPECT_EQ(convertCharToAnsi(static_cast<uint8_t>(b)), b);
        EXPECT_EQ(convertCharFromAnsi(static_cast<uint8_t>(b)), b);
    }
}
