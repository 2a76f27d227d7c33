// The editor record, the shared format table and the runs.
#include <cstring>

#include "resources/stringids.h"
#include "tests/text/text_fixture.h"
#include "text/textruns.h"

namespace {

// Runs cover the text without gap, none is empty, every table entry is
// referenced exactly as often as its count says.
void expectConsistent(const TextEditor* editor) {
    // Running end of the runs seen so far. Each run must start exactly there, which rules out gaps
    // and overlaps, and the final value must equal the text length.
    int32_t offset = 0;
    std::vector<int32_t> refs(size_t(editor->formats.count), 0);
    for (int32_t i = 0; i < getRunCount(editor); ++i) {
        const TextRun* run = getRun(editor, i);
        EXPECT_EQ(run->start, offset) << "run " << i;
        EXPECT_GT(run->length, 0) << "run " << i;
        // The bounds are asserted, not just expected, because the index is used on refs right
        // below.
        ASSERT_GE(run->format, 0);
        ASSERT_LT(run->format, editor->formats.count);
        ++refs[size_t(run->format)];
        offset += run->length;
    }
    EXPECT_EQ(offset, editor->length);
    // An entry that no run uses passes here if its count is 0;
    // ChangingAFormatBackAndForthLeavesNoDeadEntry checks separately that none is left over.
    for (int32_t i = 0; i < editor->formats.count; ++i)
        EXPECT_EQ(getFormatEntry(editor, i)->refCount, refs[size_t(i)]) << "entry " << i;
}

using ModelTest = TextEditorTest;

TEST_F(ModelTest, NewEditorHasOneEmptyLineAndItsDefaults) {
    TextEditor* e = makeEditor();
    EXPECT_EQ(e->length, 0);
    EXPECT_EQ(getRunCount(e), 0);
    ASSERT_EQ(getLineCount(e), 1);
    // The larger of the base line spacing (5291) and the font's height (3950 + 1342).
    EXPECT_EQ(getEditorLine(e, 0)->height, 5292);
    EXPECT_EQ(e->cursor.offset, 0);
    EXPECT_EQ(e->marginX, 2);
    EXPECT_EQ(e->growStep, 1000);
    // Integer division: 15240000 / 2880 is 5291.67, cut to 5291.
    EXPECT_EQ(e->baseFormat.lineSpacing, 12000 * 1270 / 2880);
    EXPECT_EQ(e->tabWidth, 4 * 2540); // four "n" of the 12 pt base font
    EXPECT_EQ(e->backgroundActive.kind, kFillSolid);
}

TEST_F(ModelTest, InitialisedFlagsAndWrapWidth) {
    TextEditor e;
    Rect box{10, 20, 1000, 500};
    ASSERT_EQ(initTextEditor(&e, &vgc, &box), 1);
    EXPECT_EQ(e.flags, 0x406);
    EXPECT_EQ(e.wrapWidth, 400);
    // The margin of 2 is taken off on both sides: 10 + 2 = 12 and 1000 - 2 * 2 = 996.
    EXPECT_EQ(e.textRect.x, 12);
    EXPECT_EQ(e.textRect.w, 996);
    EXPECT_EQ(e.baseFormat.size, 12000);
    EXPECT_EQ(e.baseFormat.alignment, kAlignLeft);
    freeTextEditor(&e);
}

TEST_F(ModelTest, EqualFormatsShareOneEntry) {
    TextEditor* e = makeEditor();
    TextFormat a = format(kMono, 12000), b = format(kSans, 10000);
    append(e, "one", &a);
    append(e, "two", &b);
    append(e, "three", &a);
    expectConsistent(e);
    // Three runs but two entries: "one" and "three" share the first, so its count is 2 while the
    // run count is 3.
    EXPECT_EQ(e->formats.count, 2);
    EXPECT_EQ(getRunCount(e), 3);
    EXPECT_EQ(getFormatEntry(e, getRun(e, 0)->format)->refCount, 2);
}

TEST_F(ModelTest, ChangingAFormatBackAndForthLeavesNoDeadEntry) {
    TextEditor* e = makeEditor();
    append(e, "abcdef");
    TextFormat change = format(kSans, 20000);
    for (int round = 0; round < 3; ++round) {
        TextPos a{1, 0}, c{4, 0};
        setEditorSelection(e, &a, &c, 1, 0);
        // The sizes go 20000, 12000, 20000. In the second round the selection is back at the size
        // of its neighbours, and the third has to split it off once more.
        change.size = round % 2 ? 12000 : 20000;
        // kChangeSize limits the change to the size, although the record passed also carries the
        // font kSans.
        ASSERT_EQ(applyEditorFormat(e, &change, -1, -1, kChangeSize, 0, 0), 1);
        expectConsistent(e);
        // Needed besides expectConsistent, which would accept an unused entry with a count of 0.
        for (int32_t i = 0; i < e->formats.count; ++i) EXPECT_GT(getFormatEntry(e, i)->refCount, 0);
    }
}

TEST_F(ModelTest, FindRunEdges) {
    TextEditor* e = makeEditor();
    TextFormat a = format(kMono, 12000), b = format(kSans, 12000);
    append(e, "aaa", &a);
    append(e, "bb", &b);
    struct Case {
        int32_t offset;
        // The runs cover offsets 0 to 2 and 3 to 4. A boundary belongs to the run that starts
        // there, and the text length 5 is already outside, like negative offsets.
        int32_t run;
    } cases[] = {{-1, -1}, {0, 0}, {2, 0}, {3, 1}, {4, 1}, {5, -1}, {9, -1}};
    for (auto c : cases) EXPECT_EQ(findRun(e, c.offset), c.run) << c.offset;
}

TEST_F(ModelTest, FormatAtEndIsTheLastCharactersFormat) {
    TextEditor* e = makeEditor();
    TextFormat big = format(kSans, 30000);
    append(e, "xy", &big);
    TextFormat out;
    getFormatAt(e, e->length, &out);
    EXPECT_EQ(out.size, 30000);
    // An offset before the text is accepted as well and gives the format of the text's start.
    getFormatAt(e, -5, &out);
    EXPECT_EQ(out.font, kSans);
    // Without any character to ask, the answer is the editor's base format.
    TextEditor* empty = makeEditor(kRoman, 9000);
    getFormatAt(empty, 0, &out);
    EXPECT_EQ(out.size, 9000);
}

TEST_F(ModelTest, InsertRunRangeSplitsOrExtends) {
    TextEditor* e = makeEditor();
    TextFormat a = format(kMono, 12000), b = format(kSans, 12000);
    append(e, "aaaa", &a);
    // Inside a run in another format: split in three.
    setEditorCaret(e, 2, 1, 0);
    ASSERT_EQ(insertEditorChars(e, "B", 1, &b), 1);
    EXPECT_EQ(textOf(e), "aaBaa");
    ASSERT_EQ(getRunCount(e), 3);
    EXPECT_EQ(getRun(e, 1)->start, 2);
    EXPECT_EQ(getRun(e, 1)->length, 1);
    // Right after a run of the same format: that run grows.
    setEditorCaret(e, 3, 1, 0);
    ASSERT_EQ(insertEditorChars(e, "B", 1, &b), 1);
    EXPECT_EQ(getRunCount(e), 3);
    EXPECT_EQ(getRun(e, 1)->length, 2);
    // At the start of a run of the same format: that run grows.
    setEditorCaret(e, 0, 1, 0);
    ASSERT_EQ(insertEditorChars(e, "a", 1, &a), 1);
    EXPECT_EQ(getRunCount(e), 3);
    EXPECT_EQ(getRun(e, 0)->length, 3);
    expectConsistent(e);
}

TEST_F(ModelTest, RemoveRunRangeAcrossRuns) {
    TextEditor* e = makeEditor();
    TextFormat a = format(kMono, 12000), b = format(kSans, 12000), c = format(kRoman, 12000);
    append(e, "aaa", &a);
    append(e, "bbb", &b);
    append(e, "ccc", &c);
    // The second offset is exclusive: of "aaabbbccc" the characters 2 to 6 go, which shortens the
    // first and last runs and removes the middle one entirely.
    ASSERT_EQ(deleteEditorText(e, 2, 7), 1);
    EXPECT_EQ(textOf(e), "aacc");
    expectConsistent(e);
    EXPECT_EQ(getRunCount(e), 2);
    EXPECT_EQ(e->formats.count, 2); // the middle format went with its run
}

TEST_F(ModelTest, CopyGetsOwnStorageAndNoPendingSteps) {
    TextEditor* e = makeEditor();
    append(e, "hello\nworld");
    bracketEditorChange(e, 1, 0);
    deleteEditorText(e, 0, 2);
    // Makes sure the original does have steps, or the zero expected of the copy would prove
    // nothing.
    ASSERT_GT(e->undoSteps.count, 0);
    TextEditor copy;
    // copyTextEditor starts from a bytewise copy. Until it has run, both records point to the same
    // arrays, so the copy must not be changed or freed before that.
    std::memcpy(static_cast<void*>(&copy), e, sizeof copy);
    ASSERT_EQ(copyTextEditor(&copy, e), 1);
    EXPECT_EQ(copy.undoSteps.count, 0);
    EXPECT_NE(copy.text, e->text);
    EXPECT_NE(copy.runs.data, e->runs.data);
    EXPECT_EQ(std::string(copy.text, size_t(copy.length)), textOf(e));
    copy.text[0] = 'X';
    // "he" was deleted, so the original starts with "l"; the X written into the copy must not show
    // up here.
    EXPECT_EQ(textOf(e)[0], 'l');
    bracketEditorChange(e, 0, ids::framework::deleting);
    freeTextEditor(&copy);
}

TEST_F(ModelTest, MemorySizeCountsArraysAndCapacity) {
    TextEditor* e = makeEditor();
    append(e, "abc");
    // The text counts with its capacity, not its length: three characters occupy a full growth
    // step of 1000 bytes.
    int32_t expected = int32_t(sizeof(TextRun)) * e->runs.count + int32_t(sizeof(EditorLine)) * e->lines.count +
                       int32_t(sizeof(FormatEntry)) * e->formats.count + e->capacity;
    EXPECT_EQ(getEditorMemorySize(e), expected);
    EXPECT_EQ(e->capacity, 1000);
}

TEST_F(ModelTest, CharStyleIsTheHeadOfTextFormat) {
    CharStyle style{7, 14000, kCharUnderline, ColourRecord{1, 2, 3, 4}, kAlignRight, 6000};
    TextFormat f = format(kSans, 9000);
    // Nonzero values are set first so that the zeros expected below can only come from the
    // conversion.
    f.spaceBefore = f.leftIndent = f.firstIndent = 55;
    f.tabCount = 2;
    f.tabs[0].position = 1000;
    charStyleToFormat(&f, &style);
    EXPECT_EQ(f.font, 7);
    EXPECT_EQ(f.size, 14000);
    EXPECT_EQ(f.alignment, kAlignRight);
    EXPECT_EQ(f.lineSpacing, 6000);
    EXPECT_EQ(f.spaceBefore, 0);
    EXPECT_EQ(f.leftIndent, 0);
    // Only the count is cleared, which is enough to make the stops ineffective.
    EXPECT_EQ(f.tabCount, 0);
    EXPECT_EQ(f.tabs[0].position, 1000); // the stops themselves stay
    CharStyle back{};
    copyCharStyle(&back, &style);
    EXPECT_EQ(back.colour.blue, 3);
}

TEST_F(ModelTest, ActiveStateAllocatesInput) {
    TextEditor* e = makeEditor();
    // The input record exists only while the editor is active: activation allocates it with its
    // default delimiters and brackets, and deactivation leaves the pointer null.
    EXPECT_EQ(setEditorActive(e, 1), 1);
    ASSERT_NE(e->input, nullptr);
    EXPECT_STREQ(e->input->delimiters, " -");
    EXPECT_STREQ(e->input->brackets, "(,)");
    EXPECT_EQ(setEditorActive(e, 0), 1);
    EXPECT_EQ(e->input, nullptr);
}

} // namespace
