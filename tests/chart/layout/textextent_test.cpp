// Measuring chart texts: empty texts, the tags that never count, the
// style's overrides, agreement with the text engine's own layout, wrapping
// and failures.
#include <gtest/gtest.h>

#include <cstring>

#include "chart/layout/textextent.h"
#include "framework/base/memory.h"
#include "outputfixture.h"
#include "tests/support/allocfail.h"
#include "text/editormarkup.h"
#include "text/textformat.h"
#include "textfixture.h"

namespace {

// Checks measureTextExtent with the fixture's artificial font, whose advance depends only on font
// id and size, so expected widths can be worked out by hand. Most tests go through measure(),
// which asks for an unwrapped size; the wrapping, allocation and failure tests call the function
// directly because they need an incoming width, a counter or a zero result. Where hand numbers
// would not be enough, measureMarkup of the text engine gives the reference. The allocation hooks
// are global, so tests that set them switch them off again before going on.
class TextExtentTest : public ChartTextTest {
protected:
    ChartPtr chart = makeChart(1, 1);

    // Both sizes start at -1 so that a call that leaves them untouched cannot pass for a measured
    // 0. A failing ASSERT leaves only this helper; the calling test runs on.
    void measure(const char* text, const ChartTextStyle& style, int32_t* w, int32_t* h) {
        *w = -1;
        *h = -1;
        ASSERT_EQ(measureTextExtent(chart.get(), text, &style, w, h, 1), 1) << text;
    }
};

TEST_F(TextExtentTest, EmptyTextsMeasureNothing) {
    int32_t w, h;
    measure("", textStyle(), &w, &h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    measure(nullptr, textStyle(), &w, &h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    // Tags alone are no text either.
    measure("/al/il{500}", textStyle(), &w, &h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
}

TEST_F(TextExtentTest, SizesAgreeWithTheEnginesLayout) {
    const ChartTextStyle style = textStyle(0, 12000);
    // The literal is split after \xDF because a hex escape takes every hex digit that follows, and
    // the e would become part of it.
    for (const char* text : {"abc",
                             "Gr\xF6\xDF"
                             "e",
                             "a//b", "x/p{24000}yz", "two\nlines"}) {
        int32_t w, h;
        measure(text, style, &w, &h);
        TextFormat format{};
        charStyleToFormat(&format, &style.charStyle);
        int32_t ew = 0, eh = 0;
        ASSERT_EQ(measureMarkup(&vgc, text, &format, &ew, &eh, 0), 1);
        EXPECT_EQ(w, ew) << text;
        EXPECT_EQ(h, eh) << text;
        EXPECT_GT(w, 0);
        EXPECT_GT(h, 0);
    }
    int32_t w, h;
    measure("abc", style, &w, &h);
    // Font 0 at 12000 advances 1 x 120 units a character, so "abc" is 360 wide.
    EXPECT_EQ(w, 3 * testCharAdvance(0, 12000));
    int32_t w2, h2;
    measure("two\nlines", style, &w2, &h2);
    EXPECT_GT(h2, h);
}

TEST_F(TextExtentTest, OverridesLeaveTagsOutAlignmentAndIndentsNeverCount) {
    int32_t plainW, plainH, w, h;
    measure("abcd", textStyle(), &plainW, &plainH);
    // A font tag counts unless the style's font wins (0x20).
    measure("/fo{Arial Wide}abcd", textStyle(), &w, &h);
    // The named face has font id 1 and so twice the advance of font 0: 800 instead of 400 for four
    // characters.
    EXPECT_EQ(w, 2 * plainW);
    measure("/fo{Arial Wide}abcd", textStyle(0, 10000, 0x20), &w, &h);
    EXPECT_EQ(w, plainW);
    EXPECT_EQ(h, plainH);
    // Likewise a size tag with 0x40.
    measure("/p{20000}abcd", textStyle(), &w, &h);
    EXPECT_EQ(w, 2 * plainW);
    measure("/p{20000}abcd", textStyle(0, 10000, 0x40), &w, &h);
    EXPECT_EQ(w, plainW);
    // Alignment, indent, spacing and line spacing tags never change the size.
    for (const char* text : {"/ar abcd", "/ac/il{90000}/ir{5000}/if{3000}abcd", "/sb{50000}/sa{50000}/l{90000}abcd"}) {
        measure(text, textStyle(), &w, &h);
        // "/ar abcd": the blank after the tag is text.
        const int32_t expected = std::strchr(text, ' ') ? plainW + plainW / 4 : plainW;
        // plainW covers four characters, so a quarter of it is one advance: the blank makes 400
        // into 500.
        EXPECT_EQ(w, expected) << text;
        EXPECT_EQ(h, plainH) << text;
    }
}

// Global: allocations counted by the test's memory table.
int gAllocations = 0;
// The hook answers true each time, so it counts requests without refusing one.
constexpr MemoryOps kCountingOps = {.mayAllocate = [](int64_t) {
    ++gAllocations;
    return true;
}};

TEST_F(TextExtentTest, OnlyTextsWithTagsAreCopied) {
    const ChartTextStyle style = textStyle();
    TextFormat format{};
    charStyleToFormat(&format, &style.charStyle);
    for (const char* text : {"abcd efgh", "a//b", "x/p{20000}y"}) {
        int32_t w = 0, h = 0;
        setMemoryOps(&kCountingOps);
        gAllocations = 0;
        // The engine alone gives the baseline, and the counter is zeroed before the second
        // measurement so the two counts can be compared.
        ASSERT_EQ(measureMarkup(&vgc, text, &format, &w, &h, 0), 1);
        const int engine = gAllocations;
        gAllocations = 0;
        ASSERT_EQ(measureTextExtent(chart.get(), text, &style, &w, &h, 1), 1);
        const int measured = gAllocations;
        setMemoryOps(nullptr);
        // Any slash counts, so "a//b" is expected to cost one extra allocation just as
        // "x/p{20000}y" does.
        EXPECT_EQ(measured, engine + (std::strchr(text, '/') ? 1 : 0)) << text;
    }
}

TEST_F(TextExtentTest, WrappedTextsTakeTheIncomingWidth) {
    int32_t w = 0, h = 0;
    measure("aaaa bbbb cccc", textStyle(), &w, &h);
    const int32_t oneLine = h;
    // Five advances are 500 units: one word of 400 fits, two with their blank need 900. Each word
    // gets its own line, hence more than two line heights.
    w = 5 * testCharAdvance(0, 10000);
    const ChartTextStyle style = textStyle();
    ASSERT_EQ(measureTextExtent(chart.get(), "aaaa bbbb cccc", &style, &w, &h, 0), 1);
    EXPECT_GT(h, 2 * oneLine);
}

TEST_F(TextExtentTest, FailuresGiveZero) {
    int32_t w = 0, h = 0;
    const ChartTextStyle style = textStyle();
    bool sawFailure = false;
    // Fails the first allocation, then the second and so on, until a run finishes without reaching
    // the failing one; that run must succeed.
    for (int n = 1; n < 60; ++n) {
        failAllocation(n);
        const int16_t ok = measureTextExtent(chart.get(), "a/p{12000}b/al", &style, &w, &h, 1);
        const bool failed = allocationFailed();
        failAllocation(0);
        if (!failed) {
            EXPECT_EQ(ok, 1);
            break;
        }
        sawFailure = true;
        EXPECT_EQ(ok, 0) << n;
    }
    EXPECT_TRUE(sawFailure);
    // Without any context there is nothing to measure on.
    withoutContext();
    // The fixture's TearDown puts the screen context back after this.
    EXPECT_EQ(measureTextExtent(chart.get(), "abc", &style, &w, &h, 1), 0);
}

} // namespace
