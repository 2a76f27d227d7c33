// Line breaking, indents, tabs, alignment, spacing, scripts and mixed
// fonts, measured with installed fonts; positions and hit testing.
#include "platform/gpi/font.h"
#include "tests/text/text_fixture.h"
#include "text/textmeasure.h"
#include "text/textruns.h"

namespace layout_test {

namespace {

// Lays out short texts and checks where lines break, where columns fall, how tall lines are and
// which text offset a point hits. Most tests use a monospaced 12 pt font, so expected positions
// are multiples of kAdvance and heights are multiples of kLine; other fonts and sizes are measured
// with advanceOf and heightOf. A test makes an editor, appends text and reads the lines back,
// relying on append to lay the text out. Flags changed after that need a call to layoutEditorText
// before the lines are read.
constexpr int32_t kAdvance = 2540; // Nimbus Mono at 12 pt: 0.6 em of 4233.3 page units
constexpr int32_t kLine = 5292;    // its ascender and descender

class LayoutTest : public TextEditorTest {
protected:
    // Mono 12 pt, `columns` characters to a line, word wrap unless told.
    TextEditor* columnsEditor(int32_t columns, const std::string& text, const TextFormat* paragraph = nullptr) {
        // The width is an exact multiple of the advance, so the given number of characters fits
        // with nothing to spare and the next one overflows.
        TextEditor* e = makeEditor(kMono, 12000, columns * kAdvance);
        append(e, text, paragraph);
        return e;
    }
    // Lengths count the spaces and newlines that end a line, so they add up to the length of the
    // text: "ab\ncd" gives 3 and 2.
    std::vector<int32_t> lineLengths(const TextEditor* e) {
        std::vector<int32_t> out;
        for (int32_t i = 0; i < getLineCount(e); ++i) out.push_back(getEditorLine(e, i)->length);
        return out;
    }
    TextFormat mono() const { return format(kMono, 12000); }
    // Returns the advance in page units. Sizes are thousandths of a point, 72000 to the inch
    // against 25400 page units, so 12000 becomes 4233.3.
    int32_t advanceOf(int16_t font, int32_t size, char c) {
        gpi::CharBox box;
        gpi::measureOutlineChar(testFontMatch(font), size * 25400.0 / 72000.0, uint8_t(c), &box);
        return box.advance;
    }
    // Ascender plus descender at the same scale as advanceOf, which is the height a line takes
    // from its font when no larger line spacing applies.
    int32_t heightOf(int16_t font, int32_t size) {
        gpi::OutlineMetrics m;
        gpi::measureOutlineFont(testFontMatch(font), size * 25400.0 / 72000.0, &m);
        return m.maxAscender + m.maxDescender;
    }
};

TEST_F(LayoutTest, LinesBreakAtTheWrapWidth) {
    struct Case {
        const char* text;
        int32_t flags; // kEditorWrap, kEditorWordWrap
        std::vector<int32_t> lengths;
    } cases[] = {
        {"abcdefghijklmno", kEditorWrap | kEditorWordWrap, {10, 5}}, // one long word: before the overflow
        {"aaaa bbbbbb cc", kEditorWrap | kEditorWordWrap, {5, 9}},   // after the last space
        {"aaaa bbbbbb cc", kEditorWrap, {10, 4}},                    // without word wrap: at the character
        {"0123456789 abc", kEditorWrap | kEditorWordWrap, {11, 3}},  // an overflowing space stays
        {"0123456789 \nab", kEditorWrap | kEditorWordWrap, {12, 2}}, // and the newline after it
        {"aaa-bbbbbbbbb", kEditorWrap | kEditorWordWrap, {4, 9}},    // a hyphen breaks too
        {"ab\ncd", kEditorWrap | kEditorWordWrap, {3, 2}},
        {"ab\n", kEditorWrap | kEditorWordWrap, {3, 0}}, // the empty last line
    };
    for (const auto& c : cases) {
        TextEditor* e = columnsEditor(10, c.text);
        // Both wrap bits are cleared before the case's own are set, so a case without
        // kEditorWordWrap really runs without it. The text was laid out under the old flags, hence
        // the explicit layout that follows.
        e->flags = (e->flags & ~(kEditorWrap | kEditorWordWrap)) | c.flags;
        ASSERT_EQ(layoutEditorText(e), 1);
        EXPECT_EQ(lineLengths(e), c.lengths) << c.text;
    }
}

TEST_F(LayoutTest, ACharacterWiderThanTheBoxStillMakesALine) {
    // The box is 1000 units wide and a character 2540, so none fits. Each line must still take one
    // character, or the layout would never get past the first.
    TextEditor* e = makeEditor(kMono, 12000, 1000);
    append(e, "abc");
    EXPECT_EQ(lineLengths(e), (std::vector<int32_t>{1, 1, 1}));
}

TEST_F(LayoutTest, WithoutWrappingTheWidthGrowsToTheLongestLine) {
    TextEditor* e = makeEditor(kMono, 12000, 0);
    // A wrap width of 0 makes an editor that does not wrap. The first line has 17 characters
    // counting its newline, but the newline adds no width, so the extent is 16 advances, or 40640.
    append(e, "0123456789012345\nabc");
    EXPECT_EQ(lineLengths(e), (std::vector<int32_t>{17, 3}));
    EXPECT_EQ(e->wrapWidth, 16 * kAdvance);
    int32_t width, height;
    getEditorExtent(e, &width, &height);
    EXPECT_EQ(width, 16 * kAdvance);
    EXPECT_EQ(height, 2 * kLine);
}

TEST_F(LayoutTest, TabStops) {
    struct Case {
        const char* name;
        std::vector<TabStop> stops;
        const char* text;
        // Columns count the tab as one character, so in "a\tb" column 2 is the left edge of "b",
        // just after the tab.
        int32_t column; // column whose x is checked
        int32_t x;
    } cases[] = {
        {"default width", {}, "a\tb", 2, 4 * kAdvance},
        {"default after a wide start", {}, "abcde\tb", 6, 8 * kAdvance},
        {"beyond the last stop", {{5000, kTabLeft, 0}}, "abc\td", 4, 4 * kAdvance},
        {"left stop", {{20000, kTabLeft, 0}}, "a\tb", 2, 20000},
        {"right stop", {{30000, kTabRight, 0}}, "a\tbcd", 2, 30000 - 3 * kAdvance},
        {"right stop end", {{30000, kTabRight, 0}}, "a\tbcd", 5, 30000},
        {"centred stop", {{30000, kTabCentre, 0}}, "a\tbc", 2, 30000 - kAdvance},
        {"decimal stop", {{30000, kTabDecimal, '.'}}, "a\t12.5", 4, 30000},
        {"decimal comma", {{30000, kTabDecimal, 0}}, "a\t12,5", 4, 30000},
        {"a stop left of x is passed", {{1000, kTabRight, 0}, {20000, kTabLeft, 0}}, "ab\tc", 3, 20000},
    };
    for (const auto& c : cases) {
        TextFormat paragraph = mono();
        paragraph.tabCount = int16_t(c.stops.size());
        for (size_t i = 0; i < c.stops.size(); ++i) paragraph.tabs[i] = c.stops[i];
        // Forty columns are 101600 units, wide enough that no case wraps. Without a usable stop,
        // tabs go to multiples of four advances (10160): "abcde" ends at 12700, so its tab reaches
        // 20320. A right stop at 30000 puts the start of "bcd" at 30000 - 7620 = 22380, and a
        // decimal stop puts the left edge of the point or comma at 30000.
        TextEditor* e = columnsEditor(40, c.text, &paragraph);
        EXPECT_EQ(getColumnX(e, 0, c.column, nullptr), c.x) << c.name;
    }
}

TEST_F(LayoutTest, SixteenTabStops) {
    TextFormat paragraph = mono();
    paragraph.tabCount = kMaxTabStops;
    for (int i = 0; i < kMaxTabStops; ++i) paragraph.tabs[i] = TabStop{5000 * (i + 1), kTabLeft, 0};
    // One tab more than there are stops, so the last tab has to fall back to the default width.
    std::string text(17, '\t');
    text += "x";
    TextEditor* e = makeEditor(kMono, 12000, 0);
    append(e, text, &paragraph);
    for (int i = 1; i <= 16; ++i) EXPECT_EQ(getColumnX(e, 0, i, nullptr), 5000 * i) << i;
    // The 17th tab goes on to the next multiple of the default width.
    EXPECT_EQ(getColumnX(e, 0, 17, nullptr), 8 * 4 * kAdvance);
}

TEST_F(LayoutTest, LeftRightAndFirstLineIndents) {
    TextFormat paragraph = mono();
    paragraph.leftIndent = 2 * kAdvance;
    paragraph.firstIndent = kAdvance;
    paragraph.rightIndent = 2 * kAdvance;
    TextEditor* e = columnsEditor(20, std::string(40, 'x'), &paragraph);
    // First line: 20 - 3 - 2 = 15 characters; then 20 - 2 - 2 = 16.
    EXPECT_EQ(lineLengths(e), (std::vector<int32_t>{15, 16, 9}));
    EXPECT_EQ(getColumnX(e, 0, 0, nullptr), 3 * kAdvance);
    EXPECT_EQ(getColumnX(e, 1, 0, nullptr), 2 * kAdvance);
    EXPECT_EQ(getColumnX(e, 2, 0, nullptr), 2 * kAdvance);
}

TEST_F(LayoutTest, FourAlignments) {
    const int32_t wrap = 20 * kAdvance;
    struct Case {
        int16_t alignment;
        int32_t startX;
    } cases[] = {
        {kAlignLeft, 0},
        {kAlignRight, wrap - 4 * kAdvance - 1},
        {kAlignCentre, (wrap - 4 * kAdvance) / 2},
        {kAlignJustify, 0}, // a paragraph's last line is not stretched
    };
    for (auto c : cases) {
        TextFormat paragraph = mono();
        paragraph.alignment = c.alignment;
        TextEditor* e = columnsEditor(20, "abcd", &paragraph);
        EXPECT_EQ(getColumnX(e, 0, 0, nullptr), c.startX) << c.alignment;
        EXPECT_EQ(getColumnX(e, 0, 4, nullptr), c.startX + 4 * kAdvance) << c.alignment;
    }
}

TEST_F(LayoutTest, JustifiedLinesSpreadTheSpareWidthOverTheSpaces) {
    TextFormat paragraph = mono();
    paragraph.alignment = kAlignJustify;
    TextEditor* e = columnsEditor(20, "aa bb cc dd eeeee ffff", &paragraph);
    ASSERT_EQ(lineLengths(e), (std::vector<int32_t>{18, 4}));
    // 17 characters of ink, 4 spaces among them, 3 columns to spare.
    int32_t spare = 3 * kAdvance;
    EXPECT_EQ(getColumnX(e, 0, 3, nullptr), 3 * kAdvance + spare / 4);
    EXPECT_EQ(getColumnX(e, 0, 12, nullptr), 12 * kAdvance + spare);
    EXPECT_EQ(getColumnX(e, 1, 2, nullptr), 2 * kAdvance);
}

TEST_F(LayoutTest, LineSpacingAndSpaceBeforeAndAfter) {
    TextFormat paragraph = mono();
    // This is above the font's own 5292, so it sets the line height and the space before and after
    // is added to it.
    paragraph.lineSpacing = 10000;
    paragraph.spaceBefore = 2000;
    paragraph.spaceAfter = 3000;
    TextEditor* e = columnsEditor(10, "ab\n0123456789xy", &paragraph);
    ASSERT_EQ(getLineCount(e), 3);
    EXPECT_EQ(getEditorLine(e, 0)->height, 10000 + 2000 + 3000); // first and last line of its paragraph
    EXPECT_EQ(getEditorLine(e, 1)->height, 10000 + 2000);        // first line, wrapped
    EXPECT_EQ(getEditorLine(e, 2)->height, 10000);               // neither
    EXPECT_EQ(getEditorLine(e, 1)->top, 15000);
    EXPECT_EQ(getEditorLine(e, 2)->top, 27000);
    // A line spacing below the font's height gives the font's height.
    TextFormat tight = mono();
    tight.lineSpacing = 100;
    TextEditor* t = columnsEditor(10, "ab", &tight);
    EXPECT_EQ(getEditorLine(t, 0)->height, kLine);
}

TEST_F(LayoutTest, SuperscriptIsMeasuredTwoThirdsAsLarge) {
    TextFormat super = mono();
    super.charFlags = kCharSuperscript;
    TextFormat sub = mono();
    sub.charFlags = kCharSubscript;
    TextEditor* e = columnsEditor(40, "a");
    append(e, "b", &super);
    append(e, "c", &sub);
    // Two thirds of 12000 is 8000. The advance is measured at that size, not scaled from kAdvance,
    // so the expected value is rounded the same way as any other character's.
    int32_t small = advanceOf(kMono, 8000, 'b');
    EXPECT_EQ(getColumnX(e, 0, 2, nullptr), kAdvance + small);
    EXPECT_EQ(getColumnX(e, 0, 3, nullptr), kAdvance + 2 * small);
}

TEST_F(LayoutTest, MixedFontsAndSizesOnOneLine) {
    TextEditor* e = makeEditor(kMono, 12000, 0);
    TextFormat sans = format(kSans, 24000), roman = format(kRoman, 8000);
    append(e, "aa");
    append(e, "BW", &sans);
    append(e, "cc", &roman);
    ASSERT_EQ(getLineCount(e), 1);
    // The expected x is a running sum of single advances, each in its own run's font and size, so
    // the test also requires that nothing is added or taken away where runs meet.
    int32_t x = 2 * kAdvance;
    EXPECT_EQ(getColumnX(e, 0, 2, nullptr), x);
    x += advanceOf(kSans, 24000, 'B') + advanceOf(kSans, 24000, 'W');
    EXPECT_EQ(getColumnX(e, 0, 4, nullptr), x);
    x += 2 * advanceOf(kRoman, 8000, 'c');
    EXPECT_EQ(getColumnX(e, 0, 6, nullptr), x);
    // The tallest font sets the line's height.
    EXPECT_EQ(getEditorLine(e, 0)->height, heightOf(kSans, 24000));
}

TEST_F(LayoutTest, AGrowingEditorAsksForABiggerBox) {
    struct Case {
        int16_t alignment;
        int32_t flags;
        // A code for the expected left edge, not a coordinate: 0 means it stays, -1 that it moves
        // left by half the growth, -2 by all of it.
        int32_t x;
    } cases[] = {
        {kAlignLeft, 0, 0}, {kAlignCentre, 0, -1}, {kAlignRight, 0, -2}, {kAlignRight, kEditorGrowKeepLeft, 0}};
    for (auto c : cases) {
        // The host is shared by all cases, so old requests are dropped; otherwise back() could
        // return the box of an earlier case.
        host.resized.clear();
        TextEditor* e = makeEditor(kMono, 12000, 0);
        // The box starts at 10 columns by 3 lines, while the text needs 16 by 4, so it must grow
        // in both directions.
        e->textRect = Rect{1000, 1000, 10 * kAdvance, 3 * kLine};
        e->baseFormat.alignment = c.alignment;
        e->flags |= kEditorAutoGrow | c.flags;
        setEditorActive(e, 1);
        append(e, "0123456789012345\nab\ncd\nef");
        ASSERT_FALSE(host.resized.empty());
        const Rect& box = host.resized.back();
        EXPECT_EQ(box.w, 16 * kAdvance);
        EXPECT_EQ(box.h, 4 * kLine);
        int32_t grown = 6 * kAdvance;
        // The growth is 15240 units: a centred box moves from 1000 to -6620 and a right-aligned
        // one to -14240, its right edge staying put. With kEditorGrowKeepLeft the right-aligned
        // box keeps x at 1000.
        int32_t expected = c.x == 0 ? 1000 : c.x == -1 ? 1000 - grown / 2 : 1000 - grown;
        EXPECT_EQ(box.x, expected) << c.alignment;
        EXPECT_TRUE(e->state & kStateOutgrown);
    }
}

TEST_F(LayoutTest, HitTestingGivesLineAndColumn) {
    TextEditor* e = columnsEditor(10, "0123456789abcdefghij\nxy");
    const Rect& t = e->textRect;
    struct Case {
        int32_t x, y;
        int16_t hit;
        int32_t offset;
    } cases[] = {
        {t.x + 3 * kAdvance + 100, t.y + kLine + 10, 1, 13},            // left half of "d"
        {t.x + 3 * kAdvance + kAdvance - 100, t.y + kLine + 10, 1, 14}, // right half: the next column
        {t.x + 30 * kAdvance, t.y + 2 * kLine + 10, 1, 23},             // far right of "xy": its end
        {t.x - 1, t.y + 5, 1, 0},                                       // the 2-unit margin counts
        {t.x + kAdvance, t.y + 40 * kLine, 1, 22},                      // below the text: the last line
        {t.x - 10, t.y, 0, -1},                                         // outside
    };
    for (const auto& c : cases) {
        int32_t line = -1, column = -1;
        ASSERT_EQ(hitTestEditor(e, c.x, c.y, &line, &column), c.hit) << c.x << "," << c.y;
        // A miss gives no position to convert, so the -1 in its row is never compared.
        if (!c.hit) continue;
        TextPos pos;
        makeTextPos(e, line, column, &pos);
        EXPECT_EQ(pos.offset, c.offset) << c.x << "," << c.y;
    }
}

TEST_F(LayoutTest, PositionsAtTheEndOfAWrappedLine) {
    TextEditor* e = columnsEditor(10, "0123456789abc");
    TextPos pos;
    makeTextPos(e, 0, 10, &pos);
    EXPECT_EQ(pos.offset, 10);
    EXPECT_EQ(pos.atLineEnd, 1);
    int32_t line, column;
    getLineAndColumn(e, &pos, &line, &column);
    EXPECT_EQ(std::make_pair(line, column), std::make_pair(0, 10));
    pos.atLineEnd = 0;
    getLineAndColumn(e, &pos, &line, &column);
    EXPECT_EQ(std::make_pair(line, column), std::make_pair(1, 0));
    EXPECT_EQ(isParagraphEnd(e, 0), 0);
    EXPECT_EQ(isParagraphEnd(e, 1), 1);
    EXPECT_EQ(findLineAtY(e, kLine + 1), 1);
    // A y below the text gives the line count, here 2, one past the last valid index.
    EXPECT_EQ(findLineAtY(e, 10 * kLine), 2);
}

TEST_F(LayoutTest, EditsRelayoutOnlyWhatTheyTouchAndMatchAFullLayout) {
    std::string text;
    // A newline follows every seventh word (6, 13, 20 and 27) and a space the others, so the text
    // has both paragraph ends and wrapped lines.
    for (int i = 0; i < 30; ++i) text += "word" + std::to_string(i) + (i % 7 == 6 ? "\n" : " ");
    TextEditor* e = columnsEditor(12, text);
    // The edits build on one another, so each offset refers to the text as the previous edit left
    // it.
    const std::vector<std::pair<int32_t, std::string>> edits = {{5, "INSERTED TEXT "}, {40, "\n"}, {0, "x"}};
    for (const auto& [at, s] : edits) {
        setEditorCaret(e, at, 1, 0);
        insertEditorChars(e, s.data(), int32_t(s.size()), nullptr);
        // The lines left by the edit itself are copied first, because the full layout that follows
        // replaces them in e->lines. Both results must then agree line for line.
        std::vector<EditorLine> incremental(static_cast<EditorLine*>(e->lines.data),
                                            static_cast<EditorLine*>(e->lines.data) + e->lines.count);
        layoutEditorText(e);
        // The counts must match before the loop, which indexes the copy by the new line count.
        ASSERT_EQ(int32_t(incremental.size()), e->lines.count);
        for (int32_t i = 0; i < e->lines.count; ++i) {
            EXPECT_EQ(incremental[size_t(i)].start, getEditorLine(e, i)->start) << i;
            EXPECT_EQ(incremental[size_t(i)].top, getEditorLine(e, i)->top) << i;
        }
    }
    // Deletion gets the same comparison, on the text that the three insertions produced.
    deleteEditorText(e, 3, 60);
    std::vector<EditorLine> incremental(static_cast<EditorLine*>(e->lines.data),
                                        static_cast<EditorLine*>(e->lines.data) + e->lines.count);
    layoutEditorText(e);
    ASSERT_EQ(int32_t(incremental.size()), e->lines.count);
    for (int32_t i = 0; i < e->lines.count; ++i) EXPECT_EQ(incremental[size_t(i)].start, getEditorLine(e, i)->start);
}

} // namespace

} // namespace layout_test
