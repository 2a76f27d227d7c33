// Code page 850 <-> Unicode, checked against iconv for every byte.
#include <gtest/gtest.h>

#include "platform/os/cp850.h"
#include "tests/support/iconvbytes.h"

namespace {

std::string iconvToUtf8(uint8_t b) {
    std::string out;
    // EXPECT and not ASSERT, because the fatal form only compiles in a function returning void; on
    // failure the caller compares against whatever is in out.
    EXPECT_TRUE(iconvBytes("CP850", "UTF-8", std::string(1, static_cast<char>(b)), out)) << std::hex << int(b);
    return out;
}

} // namespace

TEST(Cp850, EveryByteMatchesIconvBothWays) {
    // The counter is an int, as a uint8_t would wrap to 0 after 255 and the loop would not end.
    for (int b = 1; b < 256; ++b) {
        std::string one(1, static_cast<char>(b));
        std::string utf8 = iconvToUtf8(static_cast<uint8_t>(b));
        EXPECT_EQ(os::cp850ToUtf8(one), utf8) << std::hex << b;
        std::string back;
        ASSERT_TRUE(os::utf8ToCp850(utf8, back)) << std::hex << b;
        EXPECT_EQ(back, one) << std::hex << b;
        EXPECT_EQ(os::unicodeToCp850(os::cp850ToUnicode(static_cast<uint8_t>(b))), b);
    }
    // The literal is split before the e, which is a hex digit and would otherwise be read as part
    // of the \xE1 escape.
    EXPECT_EQ(os::cp850ToUtf8("Gr\x94\xE1"
                              "e"),
              "Gr\xC3\xB6\xC3\x9F"
              "e");
    EXPECT_EQ(os::cp850ToUnicode(0xE1), U'ß');
}

TEST(Cp850, SubstitutesWhatItCannotConvert) {
    struct Case {
        const char* utf8;
        const char* cp850;
        bool exact;
        bool wellFormed;
    };
    // A well-formed character without a counterpart gives one question mark, however long it is:
    // the four bytes F0 9F 98 80 become one. Malformed input gives one for each bad byte, so the
    // surrogate ED A0 80 becomes three.
    const Case cases[] = {
        {"Ma\xC3\x9F", "Ma\xE1", true, true},
        {"", "", true, true},
        {"\xE2\x82\xAC"
         "5",
         "?5", false, true}, // the euro sign
        {"a\xF0\x9F\x98\x80"
         "b",
         "a?b", false, true},             // outside the basic plane
        {"x\xC3", "x?", false, false},    // cut sequence
        {"\xC0\x80", "??", false, false}, // overlong NUL
        {"\x80"
         "a",
         "?a", false, false}, // lone continuation byte
        {"Gr\xF6\xDF"
         "e",
         "Gr??e", false, false},               // Latin-1 bytes, not UTF-8
        {"\xED\xA0\x80", "???", false, false}, // a surrogate
    };
    for (const Case& c : cases) {
        // The preset text shows that the output is replaced and not appended to, even for empty
        // input.
        std::string out = "junk";
        EXPECT_EQ(os::utf8ToCp850(c.utf8, out), c.exact) << c.utf8;
        EXPECT_EQ(out, c.cp850) << c.utf8;
        EXPECT_EQ(os::isWellFormedUtf8(c.utf8), c.wellFormed) << c.utf8;
    }
    // A single character without a counterpart is reported as -1; the question mark only appears
    // when whole strings are converted.
    EXPECT_EQ(os::unicodeToCp850(0x20AC), -1);
    EXPECT_EQ(os::kCp850Substitute, '?');
}

TEST(Cp850, TheScreenShowsControlBytesAsTheirPictures) {
    struct Case {
        const char* cp850;
        const char* utf8;
    };
    const Case cases[] = {
        {" \x07 home", " \xE2\x80\xA2 home"},                                     // the directory mark of file lists
        {"\x18\x19\x1A\x1B", "\xE2\x86\x91\xE2\x86\x93\xE2\x86\x92\xE2\x86\x90"}, // arrows
        {"\x01\x0F\x1F", "\xE2\x98\xBA\xE2\x98\xBC\xE2\x96\xBC"},
        {"a\tb\nc\rd", "a\tb\nc\rd"}, // layout bytes stay what they are
    };
    for (const Case& c : cases) EXPECT_EQ(os::cp850ToScreenUtf8(c.cp850), c.utf8) << c.cp850;
    // From 32 on, the screen form and the plain conversion must agree; the pictures replace
    // control bytes below that.
    for (int b = 32; b < 256; ++b) {
        std::string one(1, static_cast<char>(b));
        EXPECT_EQ(os::cp850ToScreenUtf8(one), os::cp850ToUtf8(one)) << std::hex << b;
    }
}
