// The text tool and in-place editing driven through the view as a user
// drives them: clicks and drags with the tool's sub-tools, typing, Enter and
// Backspace, undo while editing, a double click on a text; and the search
// inside the texts that match select criteria.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tool_fixture.h"
#include "framework/windows/clipboard.h"
#include "framework/windows/crossthread.h"
#include "framework/windows/undolist.h"
#include "framework/windows/windowmessages.h"
#include "graph/editor/selectbyattributes.h"
#include "graph/editor/snapping.h"
#include "graph/editor/toolselect.h"
#include "graph/editor/tools/texttool.h"
#include "graph/editor/viewmapping.h"
#include "graph/model/contextmenuspec.h"
#include "graph/model/elements/textelement.h"
#include "resources/stringids.h"
#include "tests/views/dialog_fixture.h"
#include "text/searchdialog.h"
#include "text/textcontrol.h"
#include "text/textlayout.h"

// Drives texts through the view with queued or simulated input and then reads the element, the
// document `d` and the view `v`. Editing shows in three places that must agree: the document's
// active element, the text's own `editing` flag and the view's override handler, all set when
// editing starts and cleared when it ends. Undo is followed by processPending before anything is
// read, so that queued work has run. The same helpers serve the dialog tests further down, where a
// script plays the input while the dialog's loop runs.
class TextToolTest : public ToolTest {
public:
    TextElement* textAt(int32_t position) { return reinterpret_cast<TextElement*>(at(position)); }
    static std::string textOf(const TextElement* t) {
        // The length comes from the editor, not from a terminator. A null buffer has to go with
        // length 0, since the empty literal has no characters to give.
        return std::string(t->editor.text ? t->editor.text : "", static_cast<size_t>(t->editor.length));
    }
    // A text element with plain characters at a page point.
    TextElement* addText(const char* characters, Point corner, int16_t autoSize = 1) {
        TextParams p{};
        // The corner is what counts: the box starts at 1 by 1 page units, and automatic size lets
        // it grow to fit the characters.
        defaultTextParams(d, corner.x, corner.y, corner.x + 1, corner.y + 1, &p);
        p.text = characters;
        p.textLength = static_cast<int32_t>(std::strlen(characters));
        p.autoSize = autoSize;
        // Unlike a click with the tool, this neither selects the text nor starts editing. The cast
        // relies on the element header standing at the start of TextElement.
        return reinterpret_cast<TextElement*>(createElement(elementtype::text, d, &p));
    }
};

TEST_F(TextToolTest, AClickCreatesAnAutoSizeTextThatGrowsWithTypingAndNeverShrinks) {
    selectTool(frame, graphtool::text, 0);
    clickAt(px(0, 0));
    ASSERT_EQ(count(), 1);
    TextElement* t = textAt(1);
    EXPECT_EQ(t->autoSize, 1);
    EXPECT_EQ(d->activeElement, &t->header);
    EXPECT_EQ(t->editing, 1);
    EXPECT_NE(v->overrideHandler, nullptr);
    // `step` is the page length of one pixel, so the corner may be off by two pixels at most from
    // the point clicked.
    EXPECT_NEAR(t->box.x, px(0, 0).x, 2 * step);
    EXPECT_NEAR(t->box.y, px(0, 0).y, 2 * step);
    // A copy, because the element's box changes in place while typing goes on.
    const Rect empty = t->box;

    type("Hello");
    EXPECT_EQ(textOf(t), "Hello");
    EXPECT_GT(t->box.w, empty.w);
    const Rect oneLine = t->box;
    key(win::vk::enter);
    type("x");
    EXPECT_EQ(getLineCount(&t->editor), 2);
    EXPECT_GT(t->box.h, oneLine.h);
    const Rect twoLines = t->box;
    key(win::vk::backspace);
    // The first Backspace takes the "x", the second the line break, which leaves one line again.
    key(win::vk::backspace);
    EXPECT_EQ(textOf(t), "Hello");
    // Auto-size grows and never shrinks.
    EXPECT_EQ(t->box.w, twoLines.w);
    EXPECT_EQ(t->box.h, twoLines.h);
    // The box has grown to the right and downwards only; its upper left corner stays where the
    // click put it.
    EXPECT_EQ(t->box.x, empty.x);
    EXPECT_EQ(t->box.y, empty.y);

    key(win::vk::esc);
    EXPECT_EQ(d->activeElement, nullptr);
    EXPECT_EQ(t->editing, 0);
    EXPECT_EQ(v->overrideHandler, nullptr);
    // Ending the editing also gives the tool back, so another text needs a new selectTool.
    EXPECT_EQ(d->tool, graphtool::pointer);
    EXPECT_EQ(textOf(t), "Hello");
}

TEST_F(TextToolTest, UndoWhileEditingReplaysTheEditorsStepsWithTypingMergedIntoOne) {
    selectTool(frame, graphtool::text, 0);
    clickAt(px(0, 0));
    ASSERT_EQ(count(), 1);
    TextElement* t = textAt(1);
    type("abc");
    // Enter makes a step of its own and so parts the typing: the list now holds the creation,
    // "abc", the line break and "de".
    key(win::vk::enter);
    type("de");
    ASSERT_EQ(textOf(t), "abc\nde");
    undoStep(frame); // the typed "de"
    win::test::processPending();
    EXPECT_EQ(textOf(t), "abc\n");
    EXPECT_EQ(d->activeElement, &t->header) << "undo keeps the text in editing";
    undoStep(frame); // Enter
    win::test::processPending();
    EXPECT_EQ(textOf(t), "abc");
    undoStep(frame); // the typed "abc" at once
    win::test::processPending();
    EXPECT_EQ(textOf(t), "");
    ASSERT_EQ(count(), 1) << "the creation is the step before";
    // Three undos have led back to the empty text, so one redo brings the whole "abc" and leaves
    // the line break and "de" undone.
    redoStep(frame);
    win::test::processPending();
    EXPECT_EQ(textOf(t), "abc");
    // Undo after editing ended starts it again and replays the step.
    key(win::vk::esc);
    ASSERT_EQ(d->activeElement, nullptr);
    undoStep(frame);
    win::test::processPending();
    // The step is replayed inside the editor, which is why the text must become the active element
    // again.
    EXPECT_EQ(textOf(t), "");
    EXPECT_EQ(d->activeElement, &t->header);
    undoStep(frame); // the creation
    win::test::processPending();
    // Undoing the creation removes the element, so `t` must not be used from here on.
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(d->activeElement, nullptr);
}

TEST_F(TextToolTest, DraggedBoxesWithSubToolsOneAndTwo) {
    struct Case {
        const char* what;
        int16_t subTool;
        int32_t dx, dy; // pixels from the press to the release
        bool created;
        int32_t margin;
        uint16_t lineMode;
    } cases[] = {
        {"sub-tool 1, a box", 1, 80, 40, true, 0, linemode::none},
        {"sub-tool 2, a framed box with margins", 2, 80, 40, true, 2000, linemode::drawn},
        {"sub-tool 1, a click", 1, 0, 0, false, 0, 0},
        {"sub-tool 2, a flat drag", 2, 80, 1, false, 0, 0},
        {"sub-tool 1, a narrow drag", 1, 1, 60, false, 0, 0},
    };
    int32_t shift = 0; // presses apart, so that no two make a double click
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Selected again for each case, since the Esc of the case before has returned to the
        // pointer tool.
        selectTool(frame, graphtool::text, k.subTool);
        shift += 15;
        // The first case has shift 15: it presses at (-65, -25) and releases at (15, 15), which is
        // 80 by 40 pixels. The last has shift 75 and presses at (-5, 35).
        dragFrom(px(-80 + shift, -40 + shift), px(-80 + shift + k.dx, -40 + shift + k.dy));
        if (!k.created) {
            // A box of one pixel or less in either direction creates nothing, however long the
            // other side is; 80 by 1 and 1 by 60 both fail.
            EXPECT_EQ(count(), 0);
            EXPECT_EQ(d->activeElement, nullptr);
            EXPECT_EQ(v->overrideHandler, nullptr);
            continue;
        }
        ASSERT_EQ(count(), 1);
        TextElement* t = textAt(1);
        EXPECT_EQ(t->autoSize, 0);
        // The drag is given in pixels and the box in page units: 80 pixels must give 80 * step,
        // with three pixels allowed for rounding at both ends.
        EXPECT_NEAR(t->box.w, k.dx * step, 3 * step);
        EXPECT_NEAR(t->box.h, k.dy * step, 3 * step);
        EXPECT_EQ(t->marginX, k.margin);
        EXPECT_EQ(t->marginY, k.margin);
        EXPECT_EQ(linebits::lineMode(t->line.packed), k.lineMode);
        EXPECT_EQ(d->activeElement, &t->header);
        // A fixed box keeps its size while its text wraps.
        const Rect box = t->box;
        // Long enough not to fit into a box 80 pixels wide, so the editor has to break it into
        // several lines.
        type("one two three four five six seven eight nine ten");
        EXPECT_EQ(t->box.w, box.w);
        EXPECT_EQ(t->box.h, box.h);
        EXPECT_GT(getLineCount(&t->editor), 1);
        key(win::vk::esc);
        // The undo list goes first, so that no step is left that refers to the element destroyed
        // next. The following case again expects its text at position 1.
        clearUndoList(frame);
        destroyElement(d, at(1));
        countRecords(d->elements, 1);
    }
}

TEST_F(TextToolTest, ADoubleClickStartsEditingAtThePointer) {
    // Upright and turned by 30 degrees about the box's corner.
    for (int16_t angle : {int16_t(0), int16_t(300)}) {
        SCOPED_TRACE(angle);
        TextElement* t = addText("abcdefghij", px(-60, 0));
        ASSERT_NE(t, nullptr);
        // Ten characters must cover more than ten pixels, or the pointer could not be placed well
        // enough to tell one character from another.
        ASSERT_GT(t->box.w, 10 * step);
        if (angle) {
            Rotation turn{};
            // The angle is held in tenths of a degree: 300 is 30 degrees, hence the division by
            // 10.0 before the change to radians.
            turn.angle = angle;
            turn.sin = std::sin(angle / 10.0 * 3.14159265358979 / 180.0);
            turn.cos = std::cos(angle / 10.0 * 3.14159265358979 / 180.0);
            // Turning about the box's own corner keeps that corner in place, so the pointer
            // position below can be worked out from box.x and box.y.
            turn.cx = t->box.x;
            turn.cy = t->box.y;
            rotateElement(d, &t->header, &turn);
        }
        // The pointer over the right part of the text, the middle of its
        // line, turned with the text.
        const double r = angle / 10.0 * 3.14159265358979 / 180.0;
        const double dx = t->box.w * 3.0 / 4.0, dy = t->box.h / 2.0;
        // Page y runs downwards, so the sine is subtracted in y and the text rises to the right.
        // At angle 0 the point is (x + dx, y + dy); at 30 degrees it is about (x + 0.87 dx + 0.5
        // dy, y - 0.5 dx + 0.87 dy).
        const Point over{static_cast<int32_t>(t->box.x + dx * std::cos(r) + dy * std::sin(r)),
                         static_cast<int32_t>(t->box.y - dx * std::sin(r) + dy * std::cos(r))};
        clickAt(over);
        doubleClickAt(over);
        ASSERT_EQ(d->activeElement, &t->header);
        EXPECT_NE(v->overrideHandler, nullptr);
        // Three quarters of ten characters is 7.5; the letters differ in width, so offsets 6 to 9
        // are accepted.
        EXPECT_GE(t->editor.cursor.offset, 6);
        EXPECT_LE(t->editor.cursor.offset, 9);
        type("X");
        // After typing, the cursor stands behind the new character, so the "X" is one offset
        // before it.
        EXPECT_EQ(textOf(t).find('X'), static_cast<size_t>(t->editor.cursor.offset - 1));
        // A press outside the text ends editing.
        clickAt(px(100, 100));
        EXPECT_EQ(d->activeElement, nullptr);
        EXPECT_EQ(v->overrideHandler, nullptr);
        destroyElement(d, &t->header);
        countRecords(d->elements, 1);
    }
}

// The search request of the operations below, with its own buffers.
struct Search {
    // Both buffers have the full kSearchTextSize, not just the length of the pattern, and the
    // request points into them. A Search must therefore outlive its call and must not be copied,
    // or the copy's request would point at the first one's buffers.
    std::string find = std::string(kSearchTextSize, '\0');
    std::string with = std::string(kSearchTextSize, '\0');
    SearchRequest request{};
    Search(const char* pattern, const char* replacement, uint16_t flags) {
        std::strcpy(find.data(), pattern);
        std::strcpy(with.data(), replacement);
        request.searchText = find.data();
        request.replaceText = with.data();
        request.flags = flags;
        request.replaceCount = -1;
    }
};

TEST_F(TextToolTest, SearchInMatchingTextsReplacesAndEndsEditing) {
    TextElement* texts = addText("alpha beta alpha", px(-60, 0));
    TextElement* other = addText("beta only", px(-60, 40));
    RectElement* r = addRect(px(20, 20).x, px(20, 20).y, px(60, 60).x, px(60, 60).y);
    ASSERT_TRUE(texts && other && r);
    SelectCriteria textsOnly{};
    textsOnly.criteria = selectcriterion::textsOnly;
    struct Case {
        const char* what;
        GraphElement* element;
        int32_t found;
        const char* after;
    } cases[] = {
        {"two occurrences replaced", &texts->header, 2, "gamma beta gamma"},
        {"none in the other text", &other->header, 0, "beta only"},
        {"a rectangle does not match", &r->header, -2, nullptr},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Search s("alpha", "gamma", searchflag::replaceAll);
        // The result is the number of replacements for a text that matches the criteria, which can
        // be 0; -2 sets apart an element that was not searched at all.
        EXPECT_EQ(searchInMatching(d, k.element, textsOnly, &s.request), k.found);
        // Null for the rectangle, which must not be read as a TextElement.
        if (k.after) {
            EXPECT_EQ(textOf(reinterpret_cast<TextElement*>(k.element)), k.after);
        }
        EXPECT_EQ(d->activeElement, nullptr) << "editing ends with the search";
        EXPECT_EQ(v->overrideHandler, nullptr);
    }
    // A stop bit left over from an earlier search is cleared first.
    Search stop("beta", "delta", searchflag::replaceAll);
    stop.request.flags |= searchflag::stop;
    // The loop has left this text as "beta only", so there is one hit; if the stop bit still
    // counted, the search would end without it.
    EXPECT_EQ(searchInMatching(d, &other->header, textsOnly, &stop.request), 1);
    EXPECT_EQ(textOf(other), "delta only");
    EXPECT_EQ(d->activeElement, nullptr);
}

TEST_F(TextToolTest, InsertingRtfAndAPlainTextFileAtTheCursor) {
    TextElement* t = addText("ab", px(-60, 0));
    ASSERT_NE(t, nullptr);
    const char rtf[] = "{\\rtf1\\ansi XY}";
    // This record carries the RTF characters themselves with their length; the one for the file
    // below carries a path and length 0.
    TextInsertData data{kInsertRtfKind, 1, rtf, static_cast<int32_t>(std::strlen(rtf))};
    EXPECT_EQ(
        sendElementMessage(elementtype::text, d, elementmsg::insertData, &t->header, reinterpret_cast<intptr_t>(&data)),
        1);
    EXPECT_NE(textOf(t).find("XY"), std::string::npos) << textOf(t);
    const std::string path = ::testing::TempDir() + "qavo-insert.txt";
    // The stream is a temporary that ends with this statement, so the file is written out and
    // closed before the message reads it.
    std::ofstream(path) << "plain";
    TextInsertData file{0, 0, path.c_str(), 0};
    EXPECT_EQ(
        sendElementMessage(elementtype::text, d, elementmsg::insertData, &t->header, reinterpret_cast<intptr_t>(&file)),
        1);
    EXPECT_NE(textOf(t).find("plain"), std::string::npos) << textOf(t);
    TextInsertData missing{0, 0, "/nonexistent/qavo/none.txt", 0};
    // Taken after both insertions, so the check shows that a file that cannot be opened leaves
    // even the earlier insertions alone.
    const std::string before = textOf(t);
    EXPECT_EQ(sendElementMessage(elementtype::text, d, elementmsg::insertData, &t->header,
                                 reinterpret_cast<intptr_t>(&missing)),
              0);
    EXPECT_EQ(textOf(t), before);
    std::remove(path.c_str());
}

// Paste while a text is edited is offered only when the clipboard holds text
// in a format the editor takes, and then pastes it.
TEST_F(TextToolTest, PasteWhileEditingIsOfferedOnlyWhenTheClipboardHoldsText) {
    ASSERT_EQ(registerClipboardFormats(), 1);
    // A format the editor does not take, to show that a filled clipboard alone is not enough to
    // offer the command.
    addClipboardFormat("QavoTestPicture");
    selectTool(frame, graphtool::text, 0);
    clickAt(px(0, 0));
    ASSERT_EQ(count(), 1);
    TextElement* t = textAt(1);
    type("ab");
    ASSERT_EQ(d->activeElement, &t->header);
    struct Case {
        const char* format; // null: an empty clipboard
        int16_t flags;
        const char* data;
        int32_t state;
    };
    const Case cases[] = {
        {nullptr, 0, "", 0},
        {"QavoTestPicture", 0, "\x01\x02", 0},
        {kClipText, kClipText0, "plain", cmdstate::enabled},
        {kClipMarkup, kClipLengthPrefix, "markup", cmdstate::enabled},
        {kClipRtf, kClipText0, "{\\rtf1\\ansi rich}", cmdstate::enabled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format ? c.format : "empty");
        // Taken anew for each case, so that a format from the case before cannot decide the
        // answer; the null case then puts nothing.
        ASSERT_EQ(setClipboardOwner([](int16_t, void*) -> int32_t { return 0; }, 0), 1);
        if (c.format) {
            // None of the data holds a zero byte, so strlen gives its whole length, 2 for the
            // picture.
            ASSERT_EQ(putClipboardData(c.format, c.flags, c.data, static_cast<int32_t>(std::strlen(c.data))), 1);
        }
        EXPECT_EQ(sendWindowMessage(v, qplmsg::commandState, 56, 0), c.state);
    }
    // The offered command pastes into the text being edited.
    ASSERT_EQ(setClipboardOwner([](int16_t, void*) -> int32_t { return 0; }, 0), 1);
    ASSERT_EQ(putClipboardData(kClipText, kClipText0, "xyz", 3), 1);
    ASSERT_EQ(sendWindowMessage(v, qplmsg::commandState, 56, 0), cmdstate::enabled);
    sendWindowMessage(v, qplmsg::command, 56, 0);
    // Typing left the cursor behind "ab", so the pasted characters follow it.
    EXPECT_EQ(textOf(t), "abxyz");
    setClipboardOwner(nullptr, 0);
}

// The dialogs of a text's menu, run through its class as the menu runs them,
// with a script that plays the user's input into the dialog's loop.
class TextDialogTest : public TextToolTest {
protected:
    void SetUp() override {
        TextToolTest::SetUp();
        // A failed ASSERT in the base SetUp only leaves that function; without this check the
        // lines below would go on and use a document that may not exist.
        if (HasFatalFailure()) return;
        win::registerClass("qavo-test-script", scriptTickProc, 0, 0);
        registerControlKind(kTextControlKind, textControlHandler);
        // Typed lengths are read in this unit: "0.5" becomes 5000 page units, as 1 cm is 10000.
        d->unit = 1; // centimetres
    }
    int32_t runCommand(TextElement* t, int32_t command, std::vector<std::function<void(QplForm*)>> steps) {
        // The message returns only after the dialog has closed, so the steps run inside its loop
        // and the last one has to close it. The result is the command's own, 1 for OK and 0
        // otherwise.
        return runScripted(std::move(steps), [&] {
            return sendElementMessage(elementtype::text, d, elementmsg::menuCommand, &t->header, command);
        });
    }
    static void typeInto(QplForm* f, int16_t item, const std::string& text) {
        win::test::queueClick(itemCentre(f, item));
        win::test::queueKey(win::vk::end);
        char now[100] = "";
        getFormItemText(f, item, now, sizeof now);
        // The field is emptied from its end with one Backspace more than it has characters, five
        // for a text of four; the extra one finds nothing to delete. The length is read now,
        // before the queued keys have run.
        for (size_t i = std::strlen(now) + 1; i > 0; --i) win::test::queueKey(win::vk::backspace);
        win::test::queueText(text);
    }
    static void click(QplForm* f, int16_t item) { win::test::queueClick(itemCentre(f, item)); }
};

TEST_F(TextDialogTest, TheTextDialogChangesTheTextOnlyWithOk) {
    TextElement* t = addText("Plain", px(-60, 0));
    ASSERT_NE(t, nullptr);
    // Typed at the end of the field, then closed with Cancel, Esc or OK.
    struct Case {
        const char* what;
        int16_t close; // the item clicked, 0 for Esc
        const char* after;
    } cases[] = {
        {"Cancel", 4, "Plain"},
        {"Esc", 0, "Plain"},
        {"OK", 3, "Plain more"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Cleared for each case, so canUndoRedo below answers for this dialog alone.
        clearUndoList(frame);
        const int32_t result = runCommand(t, kEditTextCommand,
                                          {[](QplForm* f) {
                                               win::test::queueClick(itemCentre(f, 2));
                                               win::test::queueKey(win::vk::end, 4);
                                               win::test::queueText(" more");
                                           },
                                           [&](QplForm* f) {
                                               // Item 0 stands for no button: the dialog is then
                                               // left by the Esc key.
                                               if (k.close)
                                                   click(f, k.close);
                                               else
                                                   win::test::queueKey(win::vk::esc);
                                           }});
        EXPECT_EQ(result, k.close == 3 ? 1 : 0);
        EXPECT_EQ(textOf(t), k.after);
        // Closing without OK must not even leave an empty step behind.
        EXPECT_EQ(canUndoRedo(frame, 1), k.close == 3 ? 1 : 0);
    }
    // The change is one undo step.
    undoStep(frame);
    win::test::processPending();
    // Fetched again by position, so the check does not depend on undo keeping the element at its
    // old address.
    EXPECT_EQ(textOf(textAt(1)), "Plain");
}

TEST_F(TextDialogTest, TheMarginsDialogSetsMarginsAndTheAutomaticSize) {
    TextElement* t = addText("Margins", px(-60, 0));
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->autoSize, 1);
    const Rect bounds = t->header.bounds;
    const int32_t result = runCommand(t, kTextMarginsCommand,
                                      {[](QplForm* f) {
                                           // Item 13 shows the automatic size, which is on for
                                           // this text; the click below turns it off. Item 6 is
                                           // the horizontal margin and item 5 the vertical one.
                                           EXPECT_EQ(isFormItemChecked(f, 13), 1);
                                           typeInto(f, 6, "0.5");
                                           typeInto(f, 5, "-1");
                                           click(f, 13);
                                       },
                                       [](QplForm* f) { click(f, 9); }});
    EXPECT_EQ(result, 1);
    EXPECT_EQ(t->marginX, 5000);
    EXPECT_EQ(t->marginY, 0) << "a negative margin becomes 0";
    EXPECT_EQ(t->autoSize, 0);
    EXPECT_EQ(t->header.bounds.x, bounds.x - 5000);
    // The margin lies on both sides of the text: 5000 to the left moves x, and 2 * 5000 is added
    // to the width.
    EXPECT_EQ(t->header.bounds.w, bounds.w + 10000);
    undoStep(frame);
    win::test::processPending();
    t = textAt(1);
    // One undo takes back the margins and the automatic size together.
    EXPECT_EQ(t->marginX, 0);
    EXPECT_EQ(t->autoSize, 1);
    // Cancel changes nothing.
    const int32_t cancelled = runCommand(t, kTextMarginsCommand, {[](QplForm* f) {
                                             // Taken over, this would give a margin of 30000; item
                                             // 10 closes the dialog without it.
                                             typeInto(f, 6, "3");
                                             click(f, 10);
                                         }});
    EXPECT_EQ(cancelled, 0);
    EXPECT_EQ(t->marginX, 0);
}

TEST_F(TextToolTest, TheElementMenuOffersTheTextsDialogsOutsideGroupsOnly) {
    TextElement* loose = addText("loose", px(-60, 0));
    TextElement* member = addText("member", px(-60, 40));
    RectElement* r = addRect(px(20, 20).x, px(20, 20).y, px(60, 60).x, px(60, 60).y);
    ASSERT_TRUE(loose && member && r);
    groupTwo(&member->header, &r->header);
    // In the order in which the entries must follow the first three in the menu.
    const int32_t dialogs[] = {static_cast<int32_t>(ids::grapheditor::menuProperties), kEditTextCommand,
                               kTextMarginsCommand};
    struct Case {
        const char* what;
        GraphElement* element;
        bool offered;
    } cases[] = {{"a text outside groups", &loose->header, true}, {"a text in a group", &member->header, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ContextMenuSpec spec{};
        // Three blank entries come first because the call with 0 adds none: it writes its ids into
        // entries that are already there.
        for (int i = 0; i < 3; ++i) appendMenuEntry(&spec, 1, 0, 0);
        EXPECT_EQ(addElementMenuEntries(d, k.element, &spec, 0), 0) << "one call answers for every text";
        EXPECT_EQ(spec.sections[0][0].id, static_cast<int32_t>(ids::grapheditor::menuLineStyle));
        EXPECT_EQ(spec.sections[0][1].id, static_cast<int32_t>(ids::grapheditor::menuFillPattern));
        EXPECT_EQ(spec.sections[0][2].id, static_cast<int32_t>(ids::grapheditor::menuFont));
        // With 1 the call appends instead: the loose text gets three more entries, 3 + 3 = 6, and
        // the grouped one stays at 3.
        addElementMenuEntries(d, k.element, &spec, 1);
        // Has to hold before entries 3 to 5 are read below.
        ASSERT_EQ(spec.sectionCounts[0], k.offered ? 6 : 3);
        if (k.offered) {
            for (int i = 0; i < 3; ++i) EXPECT_EQ(spec.sections[0][3 + i].id, dialogs[i]);
        }
    }
}
