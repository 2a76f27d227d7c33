// Markup and RTF through a TextEditor: writing its text or selection and
// reading it back into another editor, the start format and format out,
// buffers that are too small, one undo step per RTF document, the missing
// font notice, and the temporary editors that measure, rescale and split.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "framework/base/memory.h"
#include "framework/base/national.h"
#include "framework/base/numfunc.h"
#include "graphics/fontman.h"
#include "resources/stringids.h"
#include "tests/text/font_fixture.h"
#include "tests/text/text_fixture.h"
#include "text/editormarkup.h"
#include "text/editorrtf.h"
#include "text/editorview.h"
#include "text/markupformat.h"
#include "text/markuptext.h"
#include "text/rtfreader.h"
#include "text/textruns.h"

namespace editormarkup_test {

namespace {

// Character sink for the markup and RTF writers. The context must point at a std::string, since
// the cast is unchecked. Characters are added to what the string holds, so a string used twice has
// to be cleared in between.
int16_t appendToString(void* context, char c) {
    static_cast<std::string*>(context)->push_back(c);
    return 1;
}

// Fixture with a font table of its own, helpers that turn an editor into a comparable list of
// runs, and two prepared editors: one rich in formats, one with a selection waiting to be
// replaced.
class EditorMarkupTest : public TextEditorTest {
protected:
    // Index of "Symbol" among the faces appended in SetUp. Inserting a face before it there means
    // changing this number.
    static constexpr int16_t kSymbolFont = 4;

    void SetUp() override {
        TextEditorTest::SetUp();
        const TestFace faces[] = {
            {"Nimbus Mono PS", "Nimbus Mono PS", 400, false, false},
            {"Nimbus Sans", "Nimbus Sans", 400, false, false},
            {"Nimbus Roman", "Nimbus Roman", 400, false, false},
            {"Nimbus Sans Bold", "Nimbus Sans", 700, false, false},
            {"Symbol", "Symbol", 400, false, true},
        };
        // The position in the table becomes the font number, and the RTF reader finds fonts by the
        // names given here, so the "Nimbus" names in the test documents have to match these rows.
        for (const TestFace& f : faces) {
            FontRecord r{};
            std::strcpy(r.faceName, f.face);
            std::strcpy(r.familyName, f.family);
            r.weight = f.weight;
            r.kindFlags = kFontOutline;
            r.symbolFlags = f.symbol ? 1 : 0;
            ASSERT_TRUE(appendArrayItem(&fontTable, &r));
        }
    }
    void TearDown() override {
        TextEditorTest::TearDown();
        // fontTable is global and SetUp appends to it. Without this the next test would add its
        // faces behind the old ones.
        freeArray(&fontTable);
    }

    // Copies the text and format of each run, with the base format, into a list independent of the
    // editor. Format numbers are resolved to the formats themselves, because two editors may
    // number the same format differently.
    static RunList runsOf(const TextEditor* e) {
        RunList list;
        list.baseFormat = e->baseFormat;
        for (int32_t i = 0; i < getRunCount(e); ++i) {
            const TextRun* run = getRun(e, i);
            appendRunList(&list, e->text + run->start, run->length, getFormatEntry(e, run->format)->format);
        }
        return list;
    }
    static uint8_t decimalChar() {
        char s[4] = ".";
        getNationalSetting(national::decimalSeparator, s);
        return static_cast<uint8_t>(s[0]);
    }
    // Runs that change every field markup and RTF carry, in values that
    // survive RTF's units.
    TextEditor* richEditor() {
        TextEditor* e = makeEditor();
        TextFormat f = format(kMono, 12000);
        // At 25400 units to the inch, 635 units are exactly 36 twips. Multiples of 635 therefore
        // come back from RTF without a rounding error, and the runs can be compared for equality.
        f.lineSpacing = 635 * 8;
        // The slash is special in markup, and the braces and backslash are special in RTF, so both
        // writers must escape part of this text.
        append(e, "mono / slash {brace} \\ back\n", &f);
        f.font = kSans;
        // RTF stores sizes in half points, so 9.5 pt becomes 19 and comes back as 9500. A size
        // such as 9300 would not.
        f.size = 9500;
        append(e, "sans", &f);
        f.font = kSansBold;
        f.spaceBefore = 635;
        f.spaceAfter = 1270;
        f.leftIndent = 635 * 20;
        f.rightIndent = 635 * 2;
        // A negative first indent makes a hanging paragraph: the first line starts 2540 to the
        // left of the others, still inside the left indent of 12700.
        f.firstIndent = -635 * 4;
        append(e, "bold\n", &f);
        f.colour = ColourRecord{0, 128, 255, 0};
        f.charFlags = kCharSuperscript | kCharUnderline;
        // The same record is used throughout, so a run keeps what was set before it unless it is
        // changed: this one still has the bold font, the indents and the spacing.
        append(e, "sup", &f);
        f.charFlags = kCharSubscript;
        f.alignment = kAlignCentre;
        append(e, "sub\n", &f);
        f.charFlags = 0;
        f.alignment = kAlignRight;
        f.font = kSymbolFont;
        append(e, "abc\n", &f);
        f.alignment = kAlignJustify;
        f.font = kRoman;
        f.colour = ColourRecord{0, 0, 0, 255};
        append(e, "roman \xe9t\xe9", &f);
        return e;
    }
    // An editor holding "[" middle "]" with "middle" selected.
    TextEditor* editorWithSelection() {
        TextEditor* e = makeEditor(kRoman);
        append(e, "[");
        TextFormat f = format(kSans, 14000);
        append(e, "middle", &f);
        append(e, "]");
        // "middle" takes offsets 1 to 6, between the brackets, so the exclusive end of the
        // selection is 7.
        TextPos anchor{1, 0}, cursor{7, 0};
        setEditorSelection(e, &anchor, &cursor, 1, 0);
        return e;
    }
    // The steps of the host's newest undo entry.
    int32_t newestStepCount() const { return host.undo.empty() ? -1 : host.undo.back().steps->count; }
};

// A document of many runs over a few paragraphs: sizes, fonts, underlining,
// colours, alignment and tab stops change from run to run, and some runs
// repeat the format before them.
std::string manyRunRtf(int runs) {
    std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Nimbus Sans;}{\\f1 Nimbus Roman;}{\\f2 Nimbus Mono PS;}}"
                      "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}";
    for (int i = 0; i < runs; ++i) {
        // Fonts repeat every 3 runs and sizes every 7, from 16 to 28 half points, or 8 to 14 pt.
        // Because 3 and 7 have no common factor, a pairing of font and size comes round again only
        // after 21 runs.
        rtf += "\\f" + std::to_string(i % 3) + "\\fs" + std::to_string(16 + 2 * (i % 7));
        // Underlining is switched on at runs 0, 5, 10 and so on, and off at the run that follows,
        // so it covers one run in five.
        if (i % 5 == 0) rtf += "\\ul";
        if (i % 5 == 1) rtf += "\\ul0";
        rtf += "\\cf" + std::to_string(i % 3);
        // Runs 0, 80, 160 reset the paragraph and justify it. Runs 40, 120, 200 centre it and add
        // a tab stop, which then stays until the next reset.
        if (i % 40 == 0) rtf += i % 80 ? "\\qc\\tx720" : "\\pard\\qj";
        // The space before "w" ends the control word \cf and is not part of the text. Without it
        // the letter would be read as part of that word.
        rtf += " w" + std::to_string(i) + (i % 9 == 0 ? "\\tab" : " ") + "x\\'e9";
        if (i % 13 == 0) rtf += " ";
        if (i % 50 == 49) rtf += "\\par ";
    }
    return rtf + "}";
}

// Line breaks and heights of an editor.
std::vector<EditorLine> linesOf(const TextEditor* e) {
    std::vector<EditorLine> lines;
    // The lines are copied by value, so the result can be compared without further calls on the
    // editor.
    for (int32_t i = 0; i < getLineCount(e); ++i) lines.push_back(*getEditorLine(e, i));
    return lines;
}

void expectSameLines(const TextEditor* a, const TextEditor* b) {
    const std::vector<EditorLine> la = linesOf(a), lb = linesOf(b);
    // Different line counts end the comparison here, so the loop cannot run past the shorter list.
    // The assertion returns from this function alone, and the calling test goes on.
    ASSERT_EQ(la.size(), lb.size());
    for (size_t i = 0; i < la.size(); ++i) {
        EXPECT_EQ(la[i].start, lb[i].start) << "line " << i;
        EXPECT_EQ(la[i].length, lb[i].length) << "line " << i;
        EXPECT_EQ(la[i].height, lb[i].height) << "line " << i;
        EXPECT_EQ(la[i].top, lb[i].top) << "line " << i;
    }
}

} // namespace

TEST_F(EditorMarkupTest, SelfContainedMarkupReadsBackIntoAnotherEditor) {
    TextEditor* e = richEditor();
    const int32_t length = getEditorMarkupLength(e, nullptr, nullptr, 0);
    // The buffer is exactly as long as the markup, with no byte for a closing zero, so the length
    // has to travel with the data.
    std::vector<char> buffer(static_cast<size_t>(length));
    ASSERT_EQ(getEditorMarkup(e, buffer.data(), length, nullptr, nullptr, 0), 1);
    // One character less does not fit.
    EXPECT_EQ(getEditorMarkup(e, buffer.data(), length - 1, nullptr, nullptr, 0), 0);
    // Written again after the call that failed, so that what is loaded below comes from a complete
    // write.
    ASSERT_EQ(getEditorMarkup(e, buffer.data(), length, nullptr, nullptr, 0), 1);

    // The second editor has another font and size on purpose. An attribute missing from the markup
    // would fall back to these and show up in the comparison.
    TextEditor* back = makeEditor(kRoman, 30000);
    ASSERT_EQ(loadEditorMarkup(back, buffer.data(), length, nullptr), 1);
    expectSameRuns(runsOf(e), runsOf(back), true);
}

TEST_F(EditorMarkupTest, MarkupRelativeToTheStartFormat) {
    TextEditor* e = richEditor();
    TextFormat out{};
    std::string markup;
    ASSERT_EQ(writeEditorMarkup(e, &markup, appendToString, &out, nullptr, 0), 1);
    EXPECT_TRUE(sameTextFormat(out, getFormatEntry(e, getRun(e, 0)->format)->format));
    // The first run's format goes into out, so the markup opens directly with text and not with
    // format codes. The slash of the text is doubled to mark it as a character.
    EXPECT_EQ(markup.rfind("mono //", 0), 0u);
    TextEditor* back = makeEditor(kRoman, 30000);
    // The markup alone no longer says how it starts, so the format handed out by the writer must
    // be handed back to the reader.
    ASSERT_EQ(loadEditorMarkup(back, markup.data(), static_cast<int32_t>(markup.size()), &out), 1);
    expectSameRuns(runsOf(e), runsOf(back), true);
    // The start format became the base format of the empty editor.
    EXPECT_TRUE(sameTextFormat(back->baseFormat, out));
}

TEST_F(EditorMarkupTest, SelectionAndEmptyTexts) {
    TextEditor* e = richEditor();
    // The anchor lies behind the cursor, so the writer has to sort the two ends. Offsets 1 to 4 of
    // "mono / slash" are "ono ".
    TextPos anchor{5, 0}, cursor{1, 0};
    setEditorSelection(e, &anchor, &cursor, 1, 0);
    std::string markup;
    ASSERT_EQ(writeEditorMarkup(e, &markup, appendToString, nullptr, nullptr, 1), 1);
    std::string full;
    writeFormatCodes(&full, appendToString, 1, nullptr, &getFormatEntry(e, getRun(e, 0)->format)->format);
    // A selection written without a start format opens with the full codes of its first run, so it
    // can be read on its own.
    EXPECT_EQ(markup, full + "ono ");
    anchor = cursor;
    setEditorSelection(e, &anchor, &cursor, 1, 0);
    // appendToString adds to the string, so the earlier result must go before the empty selection
    // is written. That one gives no codes at all, not even for the format at the caret.
    markup.clear();
    ASSERT_EQ(writeEditorMarkup(e, &markup, appendToString, nullptr, nullptr, 1), 1);
    EXPECT_EQ(markup, "");

    TextEditor* empty = makeEditor();
    TextFormat start = format(kSans, 20000);
    TextFormat out{};
    // An empty text has no first run to take the format from, so the start format passed in is
    // handed back unchanged.
    EXPECT_EQ(getEditorMarkupLength(empty, &out, &start, 0), 0);
    EXPECT_TRUE(sameTextFormat(out, start));
    // Empty markup with a start format: the base format becomes it.
    TextEditor* other = makeEditor();
    ASSERT_EQ(loadEditorMarkup(other, "", 0, &start), 1);
    EXPECT_TRUE(sameTextFormat(other->baseFormat, start));
}

TEST_F(EditorMarkupTest, ReadingReplacesTheSelection) {
    TextEditor* e = makeEditor();
    append(e, "keep REPLACE keep");
    TextPos anchor{5, 0}, cursor{12, 0};
    setEditorSelection(e, &anchor, &cursor, 1, 0);
    // /p{n} sets the size in thousandths of a point. The word goes in at 20000 and the exclamation
    // mark at 12000.
    const char* markup = "/p{20000}new/p{12000}!";
    ASSERT_EQ(loadEditorMarkup(e, markup, static_cast<int32_t>(std::strlen(markup)), nullptr), 1);
    EXPECT_EQ(textOf(e), "keep new! keep");
    TextFormat f;
    getFormatAt(e, 5, &f);
    EXPECT_EQ(f.size, 20000);
    // Four characters went in at offset 5, so the caret ends at 9, after the new text and not at
    // the end of the old.
    EXPECT_EQ(e->cursor.offset, 9);
}

TEST_F(EditorMarkupTest, MeasureScaleAndSplit) {
    const TextFormat start = format(kMono, 12000);
    int32_t width = 0, height = 0;
    ASSERT_EQ(measureMarkup(&vgc, "", &start, &width, &height, 0), 1);
    // Empty markup still has the height of one line, so it is compared with a new editor that
    // holds no text.
    TextEditor* fresh = makeEditor(kMono, 12000, 0);
    int32_t freshWidth = 0, freshHeight = 0;
    getEditorExtent(fresh, &freshWidth, &freshHeight);
    EXPECT_EQ(height, freshHeight);
    int32_t oneWidth = 0, oneHeight = 0;
    ASSERT_EQ(measureMarkup(&vgc, "a\nb", &start, &oneWidth, &oneHeight, 0), 1);
    EXPECT_EQ(oneHeight, 2 * height);
    // The width is read as well as written: a value other than 0 is a given line width and comes
    // back as it was, though "a" is much narrower. The measurements above pass 0.
    int32_t wide = 100000;
    ASSERT_EQ(measureMarkup(&vgc, "a", &start, &wide, &oneHeight, 0), 1);
    EXPECT_EQ(wide, 100000);

    TextFormat scaled = start;
    // scaleMarkupSizes takes the address of the pointer, so it can put another block in its place.
    // The text is therefore on the program's own heap, and whatever the pointer holds afterwards
    // is freed.
    char* markup = static_cast<char*>(allocMem(64));
    std::strcpy(markup, "ab/p{20000}cd");
    ASSERT_EQ(scaleMarkupSizes(&vgc, &scaled, &markup, 1.5), 1);
    EXPECT_EQ(scaled.size, 18000);
    EXPECT_EQ(scaled.lineSpacing, roundToInt(start.lineSpacing * 1.5));
    // Both the start format and the codes inside the markup are scaled: 12000 * 1.5 = 18000 and
    // 20000 * 1.5 = 30000.
    EXPECT_STREQ(markup, "ab/p{30000}cd");
    freeMem(markup);

    char* left = nullptr;
    char* right = nullptr;
    // Of the two points, the last one, in the 14000 run, is where the text is divided, so the
    // first stays in "1.2". The separator itself goes to neither side, and each part opens with
    // the full codes of its own format.
    ASSERT_EQ(splitMarkupAtLast(&vgc, &start, "/p{9000}1.2/p{14000}.5", '.', &left, &right), 1);
    TextFormat nine = start, fourteen = start;
    nine.size = 9000;
    fourteen.size = 14000;
    std::string l, r;
    writeFormatCodes(&l, appendToString, 1, nullptr, &nine);
    writeFormatCodes(&r, appendToString, 1, nullptr, &fourteen);
    EXPECT_EQ(std::string(left), l + "1.2");
    EXPECT_EQ(std::string(right), r + "5");
    freeMem(left);
    freeMem(right);
    ASSERT_EQ(splitMarkupAtLast(&vgc, &start, "12", '.', &left, &right), 1);
    EXPECT_STREQ(left, "");
    // Without a separator the left part is empty and the whole text goes to the right. The
    // fourteen format is start with another size, so swapping 14000 for 12000 in its codes gives
    // the codes of start.
    EXPECT_EQ(std::string(right), r.replace(r.find("14000"), 5, "12000") + "12");
    freeMem(left);
    freeMem(right);
}

TEST_F(EditorMarkupTest, ComposeAndCollect) {
    const TextFormat a = format(kMono, 12000);
    const TextFormat b = format(kSans, 8000);
    char* out = nullptr;
    ASSERT_EQ(composeMarkup(nullptr, &out, &a, "one", &b, "two"), 1);
    std::string expected;
    writeFormatCodes(&expected, appendToString, 1, nullptr, &a);
    expected += "one";
    writeFormatCodes(&expected, appendToString, 1, nullptr, &b);
    expected += "two";
    EXPECT_EQ(std::string(out), expected);
    freeMem(out);
    // With this set to 1 the formats are left out of the result, even though one is passed for
    // "one". The null format for "two" is therefore no obstacle.
    int omit = 1;
    ASSERT_EQ(composeMarkup(&omit, &out, &a, "one", nullptr, "two"), 1);
    EXPECT_STREQ(out, "onetwo");
    freeMem(out);

    TextEditor* e = richEditor();
    DynArray formats;
    initArray(&formats, sizeof(TextFormat));
    ASSERT_EQ(collectRangeFormats(&formats, e, 0), 1);
    // One entry per run, in an array whose elements must have been set up with the size of a
    // TextFormat.
    EXPECT_EQ(formats.count, getRunCount(e));
    freeArray(&formats);
    TextEditor* empty = makeEditor(kSans, 9000);
    initArray(&formats, sizeof(TextFormat));
    ASSERT_EQ(collectRangeFormats(&formats, empty, 0), 1);
    // An empty text has no runs, but the caller still gets one format, the base format of the
    // editor.
    ASSERT_EQ(formats.count, 1);
    EXPECT_EQ(static_cast<TextFormat*>(getArrayItem(&formats, 0))->size, 9000);
    freeArray(&formats);
}

TEST_F(EditorMarkupTest, ScaleEditorSizesRoundsEveryMeasure) {
    TextEditor* e = makeEditor();
    // The values are odd so that halving them leaves a fraction. 5000.5 becomes 5001, 2.5 becomes
    // 3 and -1.5 becomes -2: halves are rounded away from zero.
    TextFormat f = format(kMono, 10001);
    f.tabCount = 1;
    f.tabs[0] = TabStop{-3, kTabLeft, '.'};
    f.firstIndent = 5;
    append(e, "x", &f);
    // Kept as a copy, because the typing format is the one that must come through the scaling
    // unchanged while the base format goes from 12000 to 6000.
    const TextFormat typing = e->typingFormat;
    scaleEditorSizes(e, 0.5);
    const TextFormat& g = getFormatEntry(e, 0)->format;
    EXPECT_EQ(g.size, 5001);
    EXPECT_EQ(g.tabs[0].position, -2);
    EXPECT_EQ(g.firstIndent, 3);
    EXPECT_EQ(e->baseFormat.size, 6000);
    EXPECT_TRUE(sameTextFormat(e->typingFormat, typing));
}

TEST_F(EditorMarkupTest, RtfOfAnEditorReadsBackAsOneUndoStep) {
    TextEditor* e = richEditor();
    const int32_t length = getEditorRtfLength(e, kRtfCrLf);
    std::vector<char> rtf(static_cast<size_t>(length));
    // The length was asked for with the same flag. Line ends written as CR LF take more room, so
    // measuring and writing with different flags would not agree.
    ASSERT_EQ(getEditorRtf(e, rtf.data(), length, kRtfCrLf), 1);
    EXPECT_EQ(getEditorRtf(e, rtf.data(), length - 1, kRtfCrLf), 0);
    ASSERT_EQ(getEditorRtf(e, rtf.data(), length, kRtfCrLf), 1);

    TextEditor* back = makeEditor(kRoman);
    append(back, "[]");
    setEditorCaret(back, 1, 1, 0);
    // Counted before the load, because filling the editor may have left entries of its own. The
    // difference must be 1 however many runs the document has.
    const size_t undoBefore = host.undo.size();
    ASSERT_EQ(loadEditorRtf(back, rtf.data(), length, nullptr), 1);
    EXPECT_EQ(host.undo.size(), undoBefore + 1);
    EXPECT_EQ(textOf(back), "[" + textOf(e) + "]");
    // Undo takes the whole document out again.
    undoLast(back);
    EXPECT_EQ(textOf(back), "[]");
    // Into an empty editor: the same runs.
    TextEditor* fresh = makeEditor(kRoman);
    ASSERT_EQ(loadEditorRtf(fresh, rtf.data(), length, nullptr), 1);
    expectSameRuns(runsOf(e), runsOf(fresh), true);
}

TEST_F(EditorMarkupTest, RtfSelectionAndMissingFonts) {
    TextEditor* e = richEditor();
    TextPos anchor{0, 0}, cursor{4, 0};
    setEditorSelection(e, &anchor, &cursor, 1, 0);
    std::string rtf;
    ASSERT_EQ(writeEditorRtf(e, &rtf, appendToString, kRtfSelection), 1);
    TextEditor* back = makeEditor();
    ASSERT_EQ(loadEditorRtf(back, rtf.data(), static_cast<int32_t>(rtf.size()), nullptr), 1);
    EXPECT_EQ(textOf(back), "mono");

    host.notes.clear();
    TextEditor* other = makeEditor();
    const std::string doc = "{\\rtf1{\\fonttbl{\\f0 Nimbus Sans;}{\\f1 No Such Font;}}\\f1 x\\f0 y}";
    ASSERT_EQ(loadEditorRtf(other, doc.data(), static_cast<int32_t>(doc.size()), nullptr), 1);
    // The notice comes once for the one font that is not in the table, and reading goes on: "y"
    // after it still gets its proper font.
    EXPECT_EQ(std::count(host.notes.begin(), host.notes.end(), kNotifyMissingFont), 1);
    TextFormat y;
    getFormatAt(other, 1, &y);
    EXPECT_EQ(y.font, kSans);

    // A damaged document keeps what came before the damage, as one step, and
    // the editor takes edits afterwards.
    TextEditor* damaged = makeEditor();
    const size_t undoBefore = host.undo.size();
    // "zz" are not hexadecimal digits, so the reader stops there with kRtfBadHex, after "good" has
    // been read.
    const std::string bad = "{\\rtf1 good\\'zz}";
    TextSource source{bad.data(), static_cast<int32_t>(bad.size()), 0};
    EXPECT_EQ(parseRtf(damaged, textCharSource, &source, nullptr), kRtfBadHex);
    EXPECT_EQ(textOf(damaged), "good");
    EXPECT_EQ(host.undo.size(), undoBefore + 1);
    // The change must be closed on the failing path too. If the bit stayed set, later edits would
    // still count as part of this one.
    EXPECT_EQ(damaged->changeState & kChangeOpen, 0);
}

TEST_F(EditorMarkupTest, MarkupFromACharacterSource) {
    TextEditor* e = makeEditor();
    // The length 25 counts the zero and the seven characters after it. The reader must stop at the
    // zero although its source has more to give.
    const std::string markup("/u1under/u0 plain\0ignored", 25);
    TextSource source{markup.data(), static_cast<int32_t>(markup.size()), 0};
    ASSERT_EQ(parseEditorMarkup(e, textCharSource, &source, nullptr), 1);
    EXPECT_EQ(textOf(e), "under plain");
    TextFormat f;
    getFormatAt(e, 0, &f);
    EXPECT_EQ(f.charFlags, kCharUnderline);
    // Offset 6 is the "p" of "plain": five letters and a space come before it, and underlining was
    // switched off ahead of that space.
    getFormatAt(e, 6, &f);
    EXPECT_EQ(f.charFlags, 0);
}

TEST_F(EditorMarkupTest, RtfDocumentGoesInAsOneInsertionEqualToRunByRun) {
    const std::string rtf = manyRunRtf(400);
    // Read the ordinary way: the whole document at once.
    TextEditor* whole = editorWithSelection();
    // Taken while the brackets and "middle" are still there, to compare with what undo brings back
    // at the end.
    const RunList before = runsOf(whole);
    const size_t entries = host.undo.size();
    TextSource source{rtf.data(), static_cast<int32_t>(rtf.size()), 0};
    ASSERT_EQ(parseRtf(whole, textCharSource, &source, nullptr), kRtfOk);
    ASSERT_EQ(host.undo.size(), entries + 1);
    // One entry of two steps: the selection deleted, the document inserted.
    EXPECT_EQ(newestStepCount(), 2);

    // Read run by run through the ordinary insertion.
    TextEditor* byRun = editorWithSelection();
    // The bracket makes one undo entry out of the deletion and the hundreds of insertions that
    // follow. parseRtf did this by itself above, but readRtf with a plain inserter does not.
    bracketEditorChange(byRun, 1, ids::framework::inserting);
    ASSERT_TRUE(deleteEditorSelection(byRun));
    // A source remembers how far it has been read, so the second reading needs a new one that
    // starts at 0.
    TextSource again{rtf.data(), static_cast<int32_t>(rtf.size()), 0};
    TextInserter in = editorInserter(byRun);
    ASSERT_EQ(readRtf(textCharSource, &again, &in, nullptr), kRtfOk);
    bracketEditorChange(byRun, 0, ids::framework::inserting);
    // Each run is a step of its own on this path, against two steps for the whole document. The
    // contents must be equal nevertheless.
    EXPECT_GT(newestStepCount(), 300);

    EXPECT_GT(getRunCount(whole), 300);
    expectSameRuns(runsOf(byRun), runsOf(whole), true);
    expectSameLines(byRun, whole);
    EXPECT_EQ(whole->cursor.offset, byRun->cursor.offset);
    // The caret stands after the inserted text, with just the closing bracket behind it.
    EXPECT_EQ(whole->cursor.offset, whole->length - 1);

    // Undo gives the text, its formats and the selection's text back.
    undoLast(whole);
    expectSameRuns(before, runsOf(whole), true);
}

TEST_F(EditorMarkupTest, MarkupGoesInAsOneInsertionEqualToRunByRun) {
    // The markup of the document above, relative to nothing.
    TextEditor* source = makeEditor();
    // manyRunRtf depends on nothing but its argument, so the two temporary strings are equal, and
    // the one whose data is read lives until the end of the statement.
    ASSERT_EQ(loadEditorRtf(source, manyRunRtf(300).data(), static_cast<int32_t>(manyRunRtf(300).size()), nullptr), 1);
    std::string markup;
    ASSERT_EQ(writeEditorMarkup(source, &markup, appendToString, nullptr, nullptr, 0), 1);

    TextEditor* whole = editorWithSelection();
    // Opened by the caller here, so that the deletion of the selection and the insertion fall into
    // one entry, whose two steps are counted below.
    bracketEditorChange(whole, 1, ids::framework::inserting);
    ASSERT_EQ(loadEditorMarkup(whole, markup.data(), static_cast<int32_t>(markup.size()), nullptr), 1);
    bracketEditorChange(whole, 0, ids::framework::inserting);
    EXPECT_EQ(newestStepCount(), 2);

    TextEditor* byRun = editorWithSelection();
    bracketEditorChange(byRun, 1, ids::framework::inserting);
    // Nothing deletes the selection beforehand, unlike in the RTF comparison. The results can
    // match only because the first insertion takes the place of "middle".
    TextInserter in = editorInserter(byRun);
    bool inserted = false;
    ASSERT_EQ(
        readMarkupText(markup.data(), static_cast<int32_t>(markup.size()), byRun->typingFormat, 0, &in, &inserted), 1);
    bracketEditorChange(byRun, 0, ids::framework::inserting);

    expectSameRuns(runsOf(byRun), runsOf(whole), true);
    expectSameLines(byRun, whole);
    // Position 1 skips the opening bracket, and the length leaves out the closing one.
    EXPECT_EQ(textOf(whole).substr(1, source->length), textOf(source));
}

TEST_F(EditorMarkupTest, LongParagraphOfManyRunsReadsInLinearTime) {
    // One paragraph of 32,000 runs (about 200 KB), then twice that in four
    // paragraphs: a fraction of a second each in the checked build, where
    // one insertion and layout per run took a minute.
    auto document = [](int runs, int paragraphs) {
        std::string rtf = "{\\rtf1{\\fonttbl{\\f0 Nimbus Sans;}{\\f1 Nimbus Roman;}}";
        for (int i = 0; i < runs; ++i) {
            // The font changes with each piece, so neighbours cannot merge and the number of runs
            // equals the argument. The first space ends the control word, the last one is text
            // where a line can break.
            rtf += i % 2 ? "\\f1 ab " : "\\f0 cd ";
            // For 64,000 runs in four parts the step is 16,000, so breaks follow runs 0, 16,000,
            // 32,000 and 48,000, and the first paragraph holds a single run. A break takes the
            // format of the run before it and adds none.
            if (paragraphs > 1 && i % (runs / paragraphs) == 0) rtf += "\\par ";
        }
        return rtf + "}";
    };
    auto timeRead = [this](const std::string& rtf, int32_t* runs) {
        TextEditor* e = makeEditor(kSans, 12000, 254000);
        const auto start = std::chrono::steady_clock::now();
        // EXPECT and not ASSERT, because the lambda returns a value and a fatal assertion needs a
        // function that returns void.
        EXPECT_EQ(loadEditorRtf(e, rtf.data(), static_cast<int32_t>(rtf.size()), nullptr), 1);
        // The clock stops before the runs are counted and before the next document is built, so
        // reading and layout are what is timed.
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        *runs = getRunCount(e);
        return seconds;
    };
    int32_t runs = 0;
    const double single = timeRead(document(32000, 1), &runs);
    EXPECT_EQ(runs, 32000);
    const double twice = timeRead(document(64000, 4), &runs);
    EXPECT_EQ(runs, 64000);
    EXPECT_LT(single, 5.0);
    EXPECT_LT(twice, 10.0);
}

} // namespace editormarkup_test
