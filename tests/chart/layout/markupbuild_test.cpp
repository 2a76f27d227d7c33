// Style prefixes, joins under a font block, affixed and suppressed labels,
// tag counts.
#include "chart/layout/markupbuild.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "chart/layout/numbertext.h"
#include "framework/base/memory.h"
#include "framework/base/ownedstring.h"
#include "graphics/fontman.h"
#include "layoutfixture.h"

namespace markupbuild_test {

namespace {

// Copies the text into a string before releasing it, so a test can compare the result in one
// expression and leak nothing. A null pointer becomes "(null)", which keeps it distinct from an
// empty text.
std::string freed(char* text) {
    std::string s = text ? text : "(null)";
    freeMem(text);
    return s;
}

// Font 0 is "Courier", font 1 is "F".
class MarkupBuildTest : public ::testing::Test {
protected:
    // A font's index is its place in the append order, so "Courier" must go in first for the index
    // 0 used below to produce /fo{Courier}.
    void SetUp() override {
        for (const char* face : {"Courier", "F"}) {
            FontRecord r{};
            std::strcpy(r.faceName, face);
            std::strcpy(r.familyName, face);
            r.codePage = 850;
            ASSERT_TRUE(appendArrayItem(&fontTable, &r));
        }
    }
    // fontTable outlives the fixture object. Without this, two more fonts would pile up per test,
    // and index 7, used below as an unknown font, could become a real one.
    void TearDown() override { freeArray(&fontTable); }

    static CharStyle blueStyle(int16_t font) {
        CharStyle s{};
        s.font = font;
        s.size = 12000;
        s.colour = ColourRecord{0, 0, 255, 0};
        s.lineSpacing = 0;
        return s;
    }
    // Uses font 1 and lets the caller vary just the override bits, so differences between joins
    // come from the flags.
    static ChartTextStyle fontBlock(int16_t flags) {
        ChartTextStyle b{};
        b.charStyle = blueStyle(1);
        b.flags = flags;
        return b;
    }
};

// A label format with owned prefix and suffix texts.
struct AffixedFormat {
    NumberLabelFormat format = labelFormat(2);
    // The prefix and suffix are set through setString because the destructor releases them with
    // freeMem. The object owns both, so pass it by reference: a plain copy would hold the same
    // pointers and release them a second time.
    AffixedFormat(const char* prefix, const char* suffix, int16_t flags) {
        setString(&format.prefix, prefix);
        setString(&format.suffix, suffix);
        format.style.charStyle = CharStyle{1, 9000, 0, ColourRecord{1, 2, 3, 4}, 1, 5};
        format.style.flags = flags;
    }
    ~AffixedFormat() {
        freeMem(format.prefix);
        freeMem(format.suffix);
    }
};

} // namespace

TEST_F(MarkupBuildTest, MakeStyledTextPutsTheStyleInFront) {
    char* out = nullptr;
    ASSERT_EQ(makeStyledText(&out, "abc", blueStyle(1)), 1);
    EXPECT_EQ(freed(out), "/fc{-1}/fo{F}/p{12000}/c{0,0,255,0}/l{0}abc");
    ASSERT_EQ(makeStyledText(&out, "abc", blueStyle(0)), 1);
    EXPECT_EQ(freed(out), "/fc{-1}/fo{Courier}/p{12000}/c{0,0,255,0}/l{0}abc");
    // an unknown font has an empty face name; a null text is empty
    ASSERT_EQ(makeStyledText(&out, nullptr, blueStyle(7)), 1);
    EXPECT_EQ(freed(out), "/fc{-1}/fo{}/p{12000}/c{0,0,255,0}/l{0}");
}

TEST_F(MarkupBuildTest, MakeFullStyledTextAddsScriptAndUnderlineAndReplacesTheText) {
    struct Case {
        int16_t flags;
        const char* tags;
    };
    // Bit 0x1 turns /u0 into /u1, 0x2 gives /su and 0x4 gives /sd. With 0x7 both script bits are
    // set and /su wins, so 0x2 takes precedence over 0x4.
    const Case cases[] = {{0, "/sn/u0"}, {0x1, "/sn/u1"}, {0x2, "/su/u0"}, {0x4, "/sd/u0"}, {0x7, "/su/u1"}};
    for (const Case& c : cases) {
        CharStyle s = blueStyle(0);
        s.charFlags = c.flags;
        s.lineSpacing = 300;
        char* out = nullptr;
        setString(&out, "old");
        // the text may be the one that out holds
        ASSERT_EQ(makeFullStyledText(&out, out, s), 1);
        // Here the line spacing tag stands before the colour tag, while makeStyledText writes it
        // last. The trailing "old" shows that the source was read before its buffer was replaced.
        EXPECT_EQ(freed(out), std::string("/fc{-1}/fo{Courier}/p{12000}/l{300}/c{0,0,255,0}") + c.tags + "old");
    }
}

TEST_F(MarkupBuildTest, JoinMarkupTextsFollowsTheOverrideBits) {
    struct Case {
        const char* first;
        const char* second;
        int16_t flags;
        const char* expected;
    };
    // Bit 0x20 drops font tags, 0x40 size tags and 0x80 colour tags, from both texts. With 0x20,
    // "/fo{X}/c{1,2,3,4}a" loses /fo{X} and keeps its colour, and "/fo{Y}b" shrinks to "b". The
    // block's own font, size and colour do not appear in the result.
    const Case cases[] = {
        {"/p{9000}a", "/p{10000}b", 0x40, "ab"},
        {"/p{9000}a", "/p{10000}b", 0, "/p{9000}a/p{10000}b"},
        {"/fo{X}/c{1,2,3,4}a", "/fo{Y}b", 0x20, "/c{1,2,3,4}ab"},
        {"/fo{X}/c{1,2,3,4}a", "/fo{Y}b", 0x80, "/fo{X}a/fo{Y}b"},
        {"/fc{-1}/fo{X}/p{1}/c{1,2,3,4}a", "b", 0xE0, "ab"},
        // spacing, indents and alignment always go; escaped slashes stay
        {"/l{300}/al/sb{5}/il{3}a", "b//c", 0, "ab//c"},
        {"plain", "text", 0xE0, "plaintext"},
        {"a", nullptr, 0, "a"},
        {nullptr, nullptr, 0, ""},
    };
    for (const Case& c : cases) {
        char* out = nullptr;
        ASSERT_EQ(joinMarkupTexts(&out, c.first, c.second, fontBlock(c.flags)), 1);
        // Two null inputs must give an allocated empty string; a null result would show up here as
        // "(null)".
        EXPECT_EQ(freed(out), c.expected) << (c.first ? c.first : "null");
    }
}

TEST_F(MarkupBuildTest, ComposeAffixedLabelWrapsTheTextInPrefixAndSuffix) {
    char out[1024];
    {
        AffixedFormat f("x = ", " cm", 0);
        ASSERT_EQ(composeAffixedLabel(out, sizeof out, "1.50", f.format, f.format.style), 1);
        // the prefix comes first, then the text in the block's style
        // (without its line spacing), then the suffix
        EXPECT_STREQ(out, "x = /fc{-1}/fo{F}/p{9000}/c{1,2,3,4}1.50 cm");
    }
    {
        // With all three override bits set, no style tags are written between prefix and text.
        AffixedFormat f("x = ", " cm", 0xE0);
        ASSERT_EQ(composeAffixedLabel(out, sizeof out, "1.50", f.format, f.format.style), 1);
        EXPECT_STREQ(out, "x = 1.50 cm");
    }
    {
        // Flags are 0 as in the first case, yet no style tags appear: they are written after a
        // prefix, and here it is empty.
        AffixedFormat f("", " cm", 0);
        ASSERT_EQ(composeAffixedLabel(out, sizeof out, "1.50", f.format, f.format.style), 1);
        EXPECT_STREQ(out, "1.50 cm");
    }
    {
        AffixedFormat f("", "", 0);
        ASSERT_EQ(composeAffixedLabel(out, sizeof out, "1.50", f.format, f.format.style), 1);
        EXPECT_STREQ(out, "1.50");
        NumberLabelFormat bare = labelFormat(2); // null prefix and suffix
        ASSERT_EQ(composeAffixedLabel(out, sizeof out, "7", bare, bare.style), 1);
        EXPECT_STREQ(out, "7");
    }
    {
        // a label that does not fit leaves the buffer empty
        AffixedFormat f("x = ", " cm", 0xE0);
        // Room for seven characters and the terminator. "x = 1.50 cm" needs eleven, "1234567" just
        // fits, and "12345678" is one too long.
        char small[8];
        EXPECT_EQ(composeAffixedLabel(small, sizeof small, "1.50", f.format, f.format.style), 0);
        EXPECT_STREQ(small, "");
        ASSERT_EQ(composeAffixedLabel(small, sizeof small, "1234567", labelFormat(2), f.format.style), 1);
        EXPECT_EQ(composeAffixedLabel(small, sizeof small, "12345678", labelFormat(2), f.format.style), 0);
    }
}

TEST_F(MarkupBuildTest, FormatLabelNumberLeavesOutListedLabels) {
    const std::string dot(1, kMultiplicationDot);
    AffixedFormat f("", "", 0);
    // Exponent 3 scales 1500 to 1.5, and one decimal prints it as "1.5", followed by the dot and
    // 10 with a raised 3.
    f.format.decimals = 1;
    f.format.digits = 2;
    f.format.exponent = 3;
    std::vector<char> out(getLabelTextSize(f.format));
    formatLabelNumber(out.data(), static_cast<int32_t>(out.size()), 1500.0, f.format, nullptr);
    EXPECT_EQ(std::string(out.data()), "1.5" + dot + "10/su3/sn");
    // The list holds labels as a user would type them: the dot is matched as *, /su as ^, and /sn
    // is dropped. The label therefore equals the second item and comes back empty.
    formatLabelNumber(out.data(), static_cast<int32_t>(out.size()), 1500.0, f.format, "0#1.5*10^3#");
    EXPECT_STREQ(out.data(), "");
    // The comparison is on text, not value, so "1.50" does not suppress "1.5".
    formatLabelNumber(out.data(), static_cast<int32_t>(out.size()), 1500.0, f.format, "1.50*10^3");
    EXPECT_EQ(std::string(out.data()), "1.5" + dot + "10/su3/sn");
    formatLabelNumber(out.data(), static_cast<int32_t>(out.size()), 1500.0, f.format, "");
    EXPECT_EQ(std::string(out.data()), "1.5" + dot + "10/su3/sn");

    // The list is matched against the number without its suffix: "100" suppresses the label "100
    // m", and the suffix disappears with it.
    AffixedFormat g("", " m", 0);
    g.format.decimals = 0;
    std::vector<char> label(getLabelTextSize(g.format));
    formatLabelNumber(label.data(), static_cast<int32_t>(label.size()), 100.0, g.format, "0#100#");
    EXPECT_STREQ(label.data(), "");
    // group characters are compared as they stand
    formatLabelNumber(label.data(), static_cast<int32_t>(label.size()), 1000.0, g.format, "0#1000");
    EXPECT_STREQ(label.data(), "1,000 m");
    formatLabelNumber(label.data(), static_cast<int32_t>(label.size()), 1000.0, g.format, "0#1,000");
    EXPECT_STREQ(label.data(), "");
}

TEST(IsSuppressedLabel, ReadsTheLabelBackAsTypedAndLooksItUp) {
    const std::string dot(1, kMultiplicationDot);
    EXPECT_EQ(isSuppressedLabel(("1.5" + dot + "10/su3/sn").c_str(), "1.5*10^3"), 1);
    EXPECT_EQ(isSuppressedLabel(("1.5" + dot + "10/su-3/sn").c_str(), "2#1.5*10^-3#"), 1);
    // The item has to match to its end; "1.5*10^3" is just the beginning of this one.
    EXPECT_EQ(isSuppressedLabel(("1.5" + dot + "10/su3/sn").c_str(), "1.5*10^3.0"), 0);
    EXPECT_EQ(isSuppressedLabel("0", ""), 0);
    EXPECT_EQ(isSuppressedLabel("0", nullptr), 0);
    // An escaped slash stays doubled when the label is read back, so the list must spell it "//"
    // too.
    EXPECT_EQ(isSuppressedLabel("1//2", "1//2"), 1);
    EXPECT_EQ(isSuppressedLabel("1//2", "1/2"), 0);
}

TEST(IsInHashList, MatchesWholeItems) {
    struct Case {
        const char* text;
        const char* list;
        int16_t expected;
    };
    // An item of 1023 characters can still match, one of 1024 does not, even when identical. These
    // strings must outlive the table below, which keeps pointers into them.
    const std::string item1023(1023, 'x'), item1024(1024, 'x');
    const std::string list1023 = "1#" + item1023 + "#2", list1024 = "1#" + item1024 + "#2";
    // Two adjacent # marks enclose an empty item, so "" is found in "0##1". A trailing # does not
    // start another item, so "" is missing from "1#2#".
    const Case cases[] = {
        {"100", "0#100#", 1},
        {"100", "0#1000", 0},
        {"100", "", 0},
        {"100", nullptr, 0},
        {"1000", "0#1000", 1},
        {"0", "0", 1},
        {"", "0##1", 1},
        {"abc", "ABC", 0},
        {nullptr, "a", 0},
        {"2", "1#2#", 1},
        {"", "1#2#", 0},
        {item1023.c_str(), list1023.c_str(), 1},
        {item1024.c_str(), list1024.c_str(), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isInHashList(c.text, c.list), c.expected)
            << (c.text ? std::string(c.text).substr(0, 20) : "null") << " in "
            << (c.list ? std::string(c.list).substr(0, 20) : "null");
}

TEST(CountTags, CountsSizeAndFontTagsButNotEscapedSlashes) {
    struct Case {
        const char* text;
        int16_t sizes;
        int16_t fonts;
    };
    // Slashes pair up from the left. In "a///fo{x}" the first two are an escaped slash and the
    // third opens a tag; in "////fo{x}" both pairs are escapes and "fo{x}" is plain text. /fc is
    // not counted as a font tag, and "/fo{A}/f{3}" counts as one.
    const Case cases[] = {
        {"//fo{x}", 0, 0},
        {"/f{3}a/f{4}b", 0, 2},
        {"/fo{A}/f{3}", 0, 1},
        {nullptr, 0, 0},
        {"/p{1}a/p{2}", 2, 0},
        {"//p{1}", 0, 0},
        // an escaped slash followed by a real tag
        {"a///fo{x}///p{2}", 1, 1},
        {"////fo{x}", 0, 0},
        {"/fc{-1}/fo{A}/p{1}x/fo{B}", 1, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(countSizeTags(c.text), c.sizes) << (c.text ? c.text : "null");
        EXPECT_EQ(countFontTags(c.text), c.fonts) << (c.text ? c.text : "null");
    }
    std::string many;
    for (int i = 0; i < 40000; ++i) many += "/p{1}/fo{A}";
    // The counts are 16-bit, so 40000 tags must stop at 32767 instead of wrapping to -25536.
    EXPECT_EQ(countSizeTags(many.c_str()), 32767);
    EXPECT_EQ(countFontTags(many.c_str()), 32767);
}

// Texts of 100,000 characters go through every builder in linear time.
TEST_F(MarkupBuildTest, LongTextsAreBuiltWhole) {
    std::string longText;
    // One piece is 14 characters, 5 of them the size tag, so the text has 140,000 characters and
    // 90,000 once the size tags are stripped.
    for (int i = 0; i < 10000; ++i) longText += "/p{9}ab//cdefg";
    const auto start = std::chrono::steady_clock::now();
    char* out = nullptr;
    ASSERT_EQ(makeStyledText(&out, longText.c_str(), blueStyle(1)), 1);
    EXPECT_EQ(std::strlen(out), longText.size() + std::strlen("/fc{-1}/fo{F}/p{12000}/c{0,0,255,0}/l{0}"));
    freeMem(out);
    ASSERT_EQ(joinMarkupTexts(&out, longText.c_str(), longText.c_str(), fontBlock(0x40)), 1);
    // Bit 0x40 removes the 5-character size tags from both halves and leaves the escaped slashes,
    // which gives 180,000 characters.
    EXPECT_EQ(std::strlen(out), 2 * (longText.size() - 10000 * 5));
    freeMem(out);
    EXPECT_EQ(countSizeTags(longText.c_str()), 10000);
    std::string list;
    for (int i = 0; i < 20000; ++i) list += std::to_string(i) + "#";
    // The wanted item is the last one, so the whole list has to be scanned.
    EXPECT_EQ(isInHashList("19999", list.c_str()), 1);
    EXPECT_EQ(isSuppressedLabel(longText.c_str(), list.c_str()), 0);
    AffixedFormat f(longText.c_str(), longText.c_str(), 0x40);
    std::vector<char> label(getLabelTextSize(f.format));
    formatLabelNumber(label.data(), static_cast<int32_t>(label.size()), 2.0, f.format, nullptr);
    // Prefix and suffix alone give 180,000 characters, and the number must add to that. A label
    // that did not fit would be empty and fail here.
    EXPECT_GT(std::strlen(label.data()), 2 * (longText.size() - 10000 * 5));
    // The limit covers all calls since start and is loose enough for slow machines, while
    // quadratic work on texts this long would be likely to exceed it.
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 5.0);
}

} // namespace markupbuild_test
