// Typing, deleting, moving the caret, selecting with keys and mouse, and
// applying formats.
#include "framework/windows/windowmessages.h"
#include "resources/stringids.h"
#include "tests/text/text_fixture.h"
#include "text/textruns.h"

namespace editing_test {

namespace {

// Third argument of handleEditorKey, which decides how the code before it is read: type() sends
// kChar with a character byte, key() sends kNamed with one of the key codes below.
constexpr int16_t kChar = 1, kNamed = 2;
constexpr int16_t kEnter = 1, kUp = 3, kDown = 4, kLeft = 5, kRight = 6, kInsert = 9, kDelete = 10, kBackspace = 11,
                  kHome = 12, kEnd = 13, kPageDown = 15;
constexpr int32_t kAdvance = 2540; // Nimbus Mono at 12 pt
constexpr int32_t kLine = 5292;    // its line height

// Fixture that drives an editor through handleEditorKey and the mouse handlers. Lines break after
// ten characters, so an offset in unbroken text is ten times the line plus the column.
class EditingTest : public TextEditorTest {
protected:
    // Mono 12 pt, ten characters to a line, active.
    TextEditor* tenColumns(const std::string& text) {
        // The width is exactly ten advances, so the eleventh character starts a new line. The undo
        // list is emptied last, after the text has gone in, so tests that count entries see just
        // their own edits.
        TextEditor* e = makeEditor(kMono, 12000, 10 * kAdvance);
        append(e, text);
        setEditorActive(e, 1);
        host.clearUndo();
        return e;
    }
    void type(TextEditor* e, const std::string& s) {
        // The cast keeps bytes above 0x7F positive. Where char is signed, a byte such as 0xE9
        // would otherwise reach the handler as a negative code.
        for (char c : s) handleEditorKey(e, static_cast<uint8_t>(c), kChar, 0);
    }
    void key(TextEditor* e, int16_t code, int16_t shift = 0) { handleEditorKey(e, code, kNamed, shift); }
    // The pair is anchor first, cursor second, and is not sorted. A selection made backwards from
    // 4 to the start therefore reads (4, 0).
    std::pair<int32_t, int32_t> selection(const TextEditor* e) { return {e->anchor.offset, e->cursor.offset}; }
    // A point in the middle of a character cell (text rectangle at 2, 2).
    int32_t cellX(const TextEditor* e, int32_t column) { return e->textRect.x + column * kAdvance + kAdvance / 4; }
    // Half a line height down keeps the point well inside the line. The x helper above adds a
    // quarter of an advance instead, so that a click rounds to the front of the cell and not to
    // its end.
    int32_t cellY(const TextEditor* e, int32_t line) { return e->textRect.y + line * kLine + kLine / 2; }
};

TEST_F(EditingTest, TypingInsertsAtTheCaret) {
    TextEditor* e = tenColumns("");
    type(e, "ac");
    // The caret goes from 2 back to 1, so "b" lands between the two letters and leaves the caret
    // at 2.
    key(e, kLeft);
    type(e, "b");
    EXPECT_EQ(textOf(e), "abc");
    EXPECT_EQ(e->cursor.offset, 2);
    EXPECT_TRUE(e->state & kStateChanged);
}

TEST_F(EditingTest, CarriageReturnAndEnterBecomeNewlines) {
    TextEditor* e = tenColumns("");
    type(e, "a\rb");
    key(e, kEnter);
    EXPECT_EQ(textOf(e), "a\nb\n");
    EXPECT_EQ(getLineCount(e), 3); // the empty line after the last newline
    // Lines count from 0, so the caret stands on the third line, which is empty and has no
    // character of its own.
    EXPECT_EQ(e->cursorLine, 2);
}

TEST_F(EditingTest, TabAndInsertKeys) {
    TextEditor* e = tenColumns("ab");
    setEditorCaret(e, 1, 1, 0);
    key(e, 7); // Tab
    EXPECT_EQ(textOf(e), "a\tb");
    // Tab arrives as a named key, not as a character, yet its undo entry carries the same label as
    // typed text.
    EXPECT_EQ(host.undo.back().label, ids::framework::typing);
    key(e, kInsert);
    EXPECT_TRUE(e->state & kStateOvertype);
    key(e, kInsert);
    EXPECT_FALSE(e->state & kStateOvertype);
}

TEST_F(EditingTest, DeleteAndBackspace) {
    TextEditor* e = tenColumns("abcdef");
    // Backspace takes "c" before offset 3 and moves the caret to 2. Delete then takes "d" after
    // the caret, which stays where it is.
    setEditorCaret(e, 3, 1, 0);
    key(e, kBackspace);
    EXPECT_EQ(textOf(e), "abdef");
    key(e, kDelete);
    EXPECT_EQ(textOf(e), "abef");
    key(e, kBackspace, kKeyCtrl); // Backspace with Ctrl does nothing
    EXPECT_EQ(textOf(e), "abef");
    for (const auto& entry : host.undo) EXPECT_EQ(entry.label, ids::framework::deleting);
    // Two entries show that the two deletions are not merged, and that Backspace with Ctrl records
    // nothing.
    EXPECT_EQ(host.undo.size(), 2u);
}

TEST_F(EditingTest, CtrlDeleteRemovesTheRestOfTheLine) {
    TextEditor* e = tenColumns("abc def\nxyz");
    setEditorCaret(e, 2, 1, 0);
    // "c def" goes, but the newline at the end stays, so "xyz" is not pulled up onto the first
    // line.
    key(e, kDelete, kKeyCtrl);
    EXPECT_EQ(textOf(e), "ab\nxyz");
}

TEST_F(EditingTest, DeletingEverythingMakesTheFirstFormatTheBase) {
    TextEditor* e = tenColumns("");
    TextFormat big = format(kSans, 20000);
    append(e, "xy", &big);
    // The editor starts with a base size of 12000. Once the text is gone no run is left to hold a
    // format, so the 20000 of the deleted text moves into baseFormat, and the next typed character
    // picks it up there.
    deleteEditorText(e, 0, e->length);
    EXPECT_EQ(e->length, 0);
    EXPECT_EQ(e->baseFormat.size, 20000);
    type(e, "z");
    TextFormat f;
    getFormatAt(e, 0, &f);
    EXPECT_EQ(f.size, 20000);
}

TEST_F(EditingTest, LeftAndRightWithASelectionLeaveIt) {
    TextEditor* e = tenColumns("0123456789");
    struct Case {
        int16_t key;
        int32_t expected;
    } cases[] = {{kLeft, 2}, {kRight, 7}};
    for (auto c : cases) {
        // The arrow does not stop at the edge of the selection but goes one character beyond it:
        // Left from 3..6 gives 3 - 1 = 2, Right gives 6 + 1 = 7.
        TextPos a{3, 0}, b{6, 0};
        setEditorSelection(e, &a, &b, 1, 0);
        key(e, c.key);
        EXPECT_EQ(selection(e), std::make_pair(c.expected, c.expected)) << c.key;
    }
}

TEST_F(EditingTest, ShiftExtendsTheSelection) {
    TextEditor* e = tenColumns("0123456789abcdefghij");
    setEditorCaret(e, 4, 1, 0);
    key(e, kRight, kKeyShift);
    key(e, kRight, kKeyShift);
    EXPECT_EQ(selection(e), std::make_pair(4, 6));
    // One line down is ten characters on, so the cursor goes from 6 to 16 while the anchor stays
    // at 4. End then runs to 20, and Home with Ctrl carries the cursor past the anchor to 0.
    key(e, kDown, kKeyShift);
    EXPECT_EQ(selection(e), std::make_pair(4, 16));
    key(e, kEnd, kKeyShift);
    EXPECT_EQ(selection(e), std::make_pair(4, 20));
    key(e, kHome, kKeyShift | kKeyCtrl);
    EXPECT_EQ(selection(e), std::make_pair(4, 0));
}

TEST_F(EditingTest, UpAndDownKeepTheCaretColumnOverShortLines) {
    TextEditor* e = tenColumns("0123456789abcdefghij\nab\n0123456789");
    // Lines: "0123456789", "abcdefghij", "ab", "0123456789".
    setEditorCaret(e, 17, 1, 0); // line 1, column 7
    key(e, kDown);
    EXPECT_EQ(e->cursor.offset, 23); // end of "ab"
    key(e, kDown);
    // The column wanted is still 7, although the caret had to stop after two characters on "ab".
    // The last line starts at 24, hence 31. Taking the column afresh from the short line would
    // give 26.
    EXPECT_EQ(e->cursor.offset, 24 + 7);
    key(e, kUp);
    key(e, kUp);
    EXPECT_EQ(e->cursor.offset, 17);
    key(e, kUp);
    EXPECT_EQ(e->cursor.offset, 7);
    key(e, kUp); // clamped to the first line
    EXPECT_EQ(e->cursor.offset, 7);
}

TEST_F(EditingTest, HomeEndAndCtrlVariants) {
    TextEditor* e = tenColumns("0123456789abcdefghij\nxyz");
    setEditorCaret(e, 13, 1, 0);
    key(e, kHome);
    EXPECT_EQ(e->cursor.offset, 10);
    key(e, kEnd);
    EXPECT_EQ(e->cursor.offset, 20);
    EXPECT_EQ(e->cursorLine, 1); // before the newline, still on its line
    key(e, kEnd, kKeyCtrl);
    EXPECT_EQ(e->cursor.offset, 24);
    key(e, kHome, kKeyCtrl);
    EXPECT_EQ(e->cursor.offset, 0);
}

TEST_F(EditingTest, EndOfAWrappedLineStaysOnThatLine) {
    TextEditor* e = tenColumns("0123456789abc");
    setEditorCaret(e, 2, 1, 0);
    key(e, kEnd);
    EXPECT_EQ(e->cursor.offset, 10);
    EXPECT_EQ(e->cursor.atLineEnd, 1);
    EXPECT_EQ(e->cursorLine, 0);
    // cursorX counts from the left edge of the text rectangle, so the rectangle's own x is not
    // part of it.
    EXPECT_EQ(e->cursorX, 10 * kAdvance);
}

TEST_F(EditingTest, PageDownScrollsAndMovesByAPageOfLines) {
    // Three hundred characters at ten to a line give thirty lines, enough for a whole page of
    // movement without meeting the end of the text.
    TextEditor* e = tenColumns(std::string(300, 'x'));
    e->textRect.h = 5 * 4233; // five line steps of 12 pt at 25400 units per inch
    setEditorCaret(e, 0, 1, 0);
    setEditorUpdate(e, 1);
    host.scrolls.clear();
    key(e, kPageDown);
    // The assertion must stop the test here, because front() on an empty list is undefined.
    ASSERT_FALSE(host.scrolls.empty());
    EXPECT_EQ(host.scrolls.front().first, e->textRect.h);
    // The page is counted in steps of 4233, and 21165 / 4233 = 5. Counting by kLine, 5292, would
    // come out just under 4.
    EXPECT_EQ(e->cursorLine, 5);
}

TEST_F(EditingTest, ReadOnlyIgnoresChangesButMoves) {
    TextEditor* e = tenColumns("abc");
    e->flags |= kEditorReadOnly;
    setEditorCaret(e, 1, 1, 0);
    type(e, "x");
    key(e, kDelete);
    key(e, kBackspace);
    key(e, kEnter);
    EXPECT_EQ(textOf(e), "abc");
    key(e, kRight);
    // The caret was put at 1, so arriving at 2 shows that the ignored keys did not move it either.
    EXPECT_EQ(e->cursor.offset, 2);
}

TEST_F(EditingTest, OvertypeAtLineEndJoinsTheLines) {
    TextEditor* e = tenColumns("ab\ncd");
    setEditorCaret(e, 1, 1, 0);
    key(e, kInsert);
    // "X" replaces "b" and "Y" replaces the newline itself, which is what joins the lines. With
    // overtype off again, "Z" is inserted before "cd" and replaces nothing.
    type(e, "XY");
    EXPECT_EQ(textOf(e), "aXYcd");
    key(e, kInsert);
    type(e, "Z");
    EXPECT_EQ(textOf(e), "aXYZcd");
}

TEST_F(EditingTest, AutomaticIndentRepeatsTheLeadingBlanks) {
    TextEditor* e = tenColumns("  \tab");
    e->flags |= kEditorAutoIndent;
    setEditorCaret(e, e->length, 1, 0);
    key(e, kEnter);
    // The typed "c" lands after the copied blanks, which shows that Enter leaves the caret behind
    // the indent. The indent is the two spaces and the tab before "ab", copied as they are.
    type(e, "c");
    EXPECT_EQ(textOf(e), "  \tab\n  \tc");
}

TEST_F(EditingTest, MouseClickPlacesAndDragSelects) {
    TextEditor* e = tenColumns("0123456789abcdefghij");
    // The point lies 3 * 2540 + 635 = 8255 from the left edge, in the front half of cell 3, so the
    // caret goes before that character, to offset 3.
    ASSERT_EQ(handleEditorMouseButton(e, 1, 1, 1, cellX(e, 3), cellY(e, 0), 0), 1);
    EXPECT_EQ(selection(e), std::make_pair(3, 3));
    EXPECT_EQ(host.captures, std::vector<int16_t>{1});
    handleEditorMouseMove(e, cellX(e, 5), cellY(e, 1));
    EXPECT_EQ(selection(e), std::make_pair(3, 15));
    handleEditorMouseButton(e, 1, 0, 1, cellX(e, 5), cellY(e, 1), 0);
    EXPECT_EQ(selection(e), std::make_pair(3, 15));
    // The mouse is captured on the press, 1, and released when the button comes up, 0, so the drag
    // keeps getting moves outside the text.
    EXPECT_EQ(host.captures, (std::vector<int16_t>{1, 0}));
    // Shift and click moves the cursor, keeping the anchor.
    handleEditorMouseButton(e, 1, 1, 1, cellX(e, 8), cellY(e, 0), kKeyShift);
    EXPECT_EQ(selection(e), std::make_pair(3, 8));
    // A click outside the text is not the editor's.
    EXPECT_EQ(handleEditorMouseButton(e, 1, 1, 1, 400000, 400000, 0), 0);
}

TEST_F(EditingTest, DragBelowTheTextScrollsByLineSpacing) {
    TextEditor* e = tenColumns(std::string(100, 'x'));
    // A hundred characters make ten lines and the rectangle shows three, so there is text left to
    // scroll to.
    e->textRect.h = 3 * kLine;
    handleEditorMouseButton(e, 1, 1, 1, cellX(e, 1), cellY(e, 0), 0);
    host.scrolls.clear();
    int32_t below = e->textRect.y + e->textRect.h;
    handleEditorMouseMove(e, cellX(e, 1), below + 5);
    // The first scroll comes with the move itself. The timer started alongside repeats it, so
    // scrolling goes on while the mouse is held still below the text.
    ASSERT_EQ(host.scrolls.size(), 1u);
    EXPECT_EQ(host.scrolls[0].first, e->baseFormat.lineSpacing);
    EXPECT_GT(host.timers.back(), 0);
    editorTimerTick(e);
    EXPECT_EQ(host.scrolls.size(), 2u);
    handleEditorMouseMove(e, cellX(e, 1), below + 40);
    // The step grows with the distance from the edge: one line spacing at 5 units below, two at
    // 40.
    EXPECT_EQ(host.scrolls.back().first, 2 * e->baseFormat.lineSpacing);
    handleEditorMouseMove(e, cellX(e, 2), cellY(e, 1)); // back inside: scrolling stops
    EXPECT_EQ(host.timers.back(), 0);
    handleEditorMouseButton(e, 1, 0, 1, cellX(e, 2), cellY(e, 1), 0);
}

TEST_F(EditingTest, DoubleClickSelectsAWordOrABracketPair) {
    TextEditor* e = tenColumns("f(a(b)c) word-x");
    int32_t line, column;
    // One click position and the range it should select. The end is exclusive, so 1..8 covers both
    // parentheses, at offsets 1 and 7.
    struct Case {
        int32_t offset;
        int32_t from, to;
    } cases[] = {
        {1, 1, 8},   // on the opening parenthesis: through its match
        {7, 1, 8},   // on the closing one: back to its match
        {3, 3, 6},   // the inner pair
        {11, 9, 13}, // a word ends at the delimiter "-"
    };
    for (auto c : cases) {
        TextPos pos{c.offset, 0};
        // selectWordOrBracket takes a line and a column, and the fifteen characters do not fit on
        // one line of ten, so the offset has to go through the layout first.
        getLineAndColumn(e, &pos, &line, &column);
        selectWordOrBracket(e, line, column);
        // Starting from a closing parenthesis may leave the cursor before the anchor, so the two
        // ends are sorted before they are compared.
        int32_t low = std::min(e->anchor.offset, e->cursor.offset), high = std::max(e->anchor.offset, e->cursor.offset);
        EXPECT_EQ(std::make_pair(low, high), std::make_pair(c.from, c.to)) << c.offset;
    }
}

TEST_F(EditingTest, ApplyingAFormatToASelection) {
    TextEditor* e = tenColumns("abcdef");
    TextPos a{1, 0}, c{4, 0};
    setEditorSelection(e, &a, &c, 1, 0);
    TextFormat change{};
    change.charFlags = kCharUnderline | kCharSuperscript;
    change.colour = ColourRecord{255, 0, 0, 0};
    // Underline on, superscript left alone (not in the mask), colour changed.
    ASSERT_EQ(applyEditorFormat(e, &change, -1, -1, kCharUnderline | kChangeColour, 0, 0), 1);
    TextFormat f;
    getFormatAt(e, 0, &f);
    EXPECT_EQ(f.charFlags, 0);
    for (int i = 1; i < 4; ++i) {
        getFormatAt(e, i, &f);
        EXPECT_EQ(f.charFlags, kCharUnderline) << i;
        EXPECT_EQ(f.colour.red, 255);
    }
    // Offsets 0 and 4 are the neighbours on either side of the selection 1..4 and must keep their
    // old format, since the end is exclusive.
    getFormatAt(e, 4, &f);
    EXPECT_EQ(f.colour.red, 0);
    // The typing format takes the change as well, so text typed next matches the selection.
    EXPECT_EQ(e->typingFormat.charFlags, kCharUnderline);
}

TEST_F(EditingTest, FormatOnAnEmptySelectionOnlyChangesTyping) {
    TextEditor* e = tenColumns("abc");
    setEditorCaret(e, 3, 1, 0);
    TextFormat change = format(kSans, 30000);
    // The record also names another font, but kChangeSize is the one field in the mask. With
    // nothing selected the size goes into the typing format alone, and the existing text keeps
    // 12000.
    applyEditorFormat(e, &change, -1, -1, kChangeSize, 0, 0);
    TextFormat f;
    getFormatAt(e, 2, &f);
    EXPECT_EQ(f.size, 12000);
    type(e, "d");
    getFormatAt(e, 3, &f);
    EXPECT_EQ(f.size, 30000);
}

TEST_F(EditingTest, WholeParagraphsWidenTheRange) {
    TextEditor* e = tenColumns("one\ntwo\nthree");
    // The selection covers just "w". The argument 1 in the call below widens it to the paragraph
    // "two", offsets 4 to 6, while the newline at 7 keeps its left alignment.
    TextPos a{5, 0}, c{6, 0};
    setEditorSelection(e, &a, &c, 1, 0);
    TextFormat change{};
    change.alignment = kAlignRight;
    applyEditorFormat(e, &change, -1, -1, kChangeAlignment, 1, 0);
    for (int32_t i = 0; i < e->length; ++i) {
        TextFormat f;
        getFormatAt(e, i, &f);
        EXPECT_EQ(f.alignment, (i >= 4 && i < 7) ? kAlignRight : kAlignLeft) << i;
    }
}

TEST_F(EditingTest, SelectionChangesNotifyAndSetTheTypingFormat) {
    TextEditor* e = tenColumns("");
    TextFormat a = format(kMono, 12000), b = format(kSans, 16000);
    append(e, "aa", &a);
    append(e, "bb\ncc", &b);
    host.notes.clear();
    setEditorCaret(e, 3, 1, 0);
    EXPECT_EQ(e->typingFormat.size, 16000); // the character before
    EXPECT_EQ(host.notes, std::vector<int32_t>{kNotifySelection});
    setEditorCaret(e, 2, 1, 0);
    EXPECT_EQ(e->typingFormat.size, 12000);
    setEditorCaret(e, 5, 1, 0); // starts a paragraph: the character at it
    EXPECT_EQ(e->typingFormat.size, 16000);
    TextPos same{5, 0};
    // Setting the selection that is already there returns 0, so a caller can tell that nothing
    // changed.
    EXPECT_EQ(setEditorSelection(e, &same, &same, 1, 0), 0);
}

} // namespace

namespace {

using EventTest = TextEditorTest;

TEST_F(EventTest, WindowLibraryRecordsDriveTheEditor) {
    TextEditor* e = makeEditor(kMono, 12000, 10 * 2540);
    setEditorActive(e, 1);
    QplKeyEvent key{'a', qplkey::character, 0, 0};
    ASSERT_EQ(editorKeyEvent(e, &key), 1);
    key = QplKeyEvent{'b', qplkey::character, 0, 0};
    editorKeyEvent(e, &key);
    // Left with Shift moves the cursor from 2 to 1 and keeps the anchor, so the "b" is selected
    // and the text stays as typed.
    key = QplKeyEvent{qplkey::left, qplkey::named, kKeyShift, 0};
    editorKeyEvent(e, &key);
    EXPECT_EQ(textOf(e), "ab");
    EXPECT_EQ(e->anchor.offset, 2);
    EXPECT_EQ(e->cursor.offset, 1);
    // Pointer points pass through the context's device-to-page transform;
    // this context maps one to one.
    QplMouseEvent press{1, 1, 1, int16_t(e->textRect.x + 100), int16_t(e->textRect.y + 100), 0};
    ASSERT_EQ(editorMouseButton(e, &press), 1);
    EXPECT_EQ(e->cursor.offset, 0);
    // The point is 4980 from the edge, in the back half of the second cell (2540 to 5080), so it
    // rounds up to offset 2. The press, 100 units in, rounded down to 0.
    QplMouseEvent move{0, 0, 0, int16_t(e->textRect.x + 2 * 2540 - 100), int16_t(e->textRect.y + 100), 0};
    editorMouseMove(e, &move);
    QplMouseEvent release{1, 0, 1, move.x, move.y, 0};
    editorMouseButton(e, &release);
    EXPECT_EQ(e->anchor.offset, 0);
    EXPECT_EQ(e->cursor.offset, 2);
}

} // namespace

} // namespace editing_test
