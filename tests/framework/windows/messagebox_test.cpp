// Message boxes by text identifier: the message text's syntax, the layout of
// the box, the answers, and boxes asked for by worker threads.
#include <future>

#include "fixture.h"
#include "framework/base/alert.h"
#include "framework/resources/messagetext.h"
#include "framework/resources/reslib.h"
#include "framework/windows/form.h"
#include "platform/gpi/font.h"
#include "platform/win/control_common.h"
#include "platform/win/controls.h"
#include "platform/win/window.h"
#include "platform/win/messages.h"
#include "platform/win/queue.h"
#include "platform/win/system.h"
#include "framework/windows/systembox.h"
#include "tests/framework/testlibrary.h"

namespace {

// Each entry reads kind, text, button list and default button, every field closed by an '@'. In
// the list '|' parts the buttons and a leading '*' marks the one Esc answers. The default counts
// from 0, so the 1 in the first entry means "No". Entry 0x0003 lacks the default and its closing
// mark on purpose, so that the parser must refuse it.
const char* messages = R"(strings 0x0A01
0x0001 "1@Save the changes to %s?@Yes|No|*Cancel@1@"
0x0002 "0@Done.@OK@0@"
0x0003 "1@Only three marks@Yes|No@"
0x0004 "2@Two %s and %s.@**Star|Plain@0@"
)";

// An identifier holds the group in its high 16 bits and the index in its low 16 bits: group 0x0A01
// with index 0x0001 gives 0x0A010001. These must stay in step with the script above.
constexpr StringId kSaveQuestion = 0x0A010001;
constexpr StringId kDone = 0x0A010002;
constexpr StringId kMalformed = 0x0A010003;
constexpr StringId kTwoArgs = 0x0A010004;

} // namespace

TEST(MessageText, SplitsAtTheFourFieldMarks) {
    MessageParts p;
    ASSERT_TRUE(parseMessageText("3@File %s is gone.@OK|Cancel@1@", p));
    EXPECT_EQ(p.kind, 3);
    EXPECT_EQ(p.format, "File %s is gone.");
    EXPECT_EQ(p.buttons, "OK|Cancel");
    EXPECT_EQ(p.defaultButton, 1);
    // A kind of 7 doesn't fail the parse but comes back as 0, whereas 3 was kept above. Because p
    // is reused, this also shows that the old kind is overwritten.
    ASSERT_TRUE(parseMessageText("7@x@OK@0@", p));
    EXPECT_EQ(p.kind, 0);
    // These have no marks, three marks or one. The closing fourth mark is required even when the
    // fields before it look complete.
    for (const char* bad : {"", "1@text@OK@", "1@text", "Internal Error"})
        EXPECT_FALSE(parseMessageText(bad, p)) << bad;
}

TEST(MessageLayout, ButtonsDefaultAndEscFromTheButtonList) {
    MessageBoxLayout l;
    ASSERT_TRUE(layoutMessageBox("Save?", 0, "Yes|No|*Cancel", l));
    EXPECT_EQ(l.labels, (std::vector<std::string>{"Yes", "No", "Cancel"}));
    EXPECT_EQ(l.escButton, 2);
    EXPECT_EQ(messageBoxResult(l, -1), 2); // Esc
    // The form answers with an item number and the buttons start at item 3, so the result is the
    // item less 3: item 3 is button 0, "Yes".
    EXPECT_EQ(messageBoxResult(l, 3), 0);  // Enter on the default
    // The default button, here button 0 at item 3, carries an extra 2 in its flags; the others
    // have the plain 5.
    EXPECT_EQ(l.items[3].flags, 5 + 2);
    EXPECT_EQ(l.items[4].flags, 5);
    // Without an Esc button, closing answers -3.
    ASSERT_TRUE(layoutMessageBox("Go on?", 0, "Yes|No", l));
    EXPECT_EQ(l.escButton, -1);
    EXPECT_EQ(messageBoxResult(l, -1), -3);
    // "**" shows one star and marks nothing.
    ASSERT_TRUE(layoutMessageBox("x", 0, "**Star|*Plain", l));
    // Only a single leading '*' names the Esc button, so a label that really starts with a star
    // has to double it. Esc therefore belongs to the second button here.
    EXPECT_EQ(l.labels, (std::vector<std::string>{"*Star", "Plain"}));
    EXPECT_EQ(l.escButton, 1);
    // At most five buttons.
    ASSERT_TRUE(layoutMessageBox("x", 0, "1|2|3|4|5|6|7", l));
    // Surplus labels are dropped and the layout still succeeds. Five buttons fill items 3 to 7,
    // which is why the first text line sits at item 8.
    EXPECT_EQ(l.labels.size(), 5u);
}

TEST(MessageLayout, PlacesButtonsAndLinesInCells) {
    MessageBoxLayout l;
    ASSERT_TRUE(layoutMessageBox("Short text", 0, "OK", l));
    // A label shorter than 5 counts as 5: the button is 6 cells wide.
    const QplFormItem& ok = l.items[3];
    EXPECT_EQ(ok.w, 6);
    EXPECT_EQ(ok.h, 1);
    const QplFormItem& root = l.items[0];
    EXPECT_EQ(root.h, 1 + 7);
    EXPECT_EQ(root.w, 14); // the larger of 10 + 4 and 1 * 8 + 4
    // With a root 14 wide the button starts at cell 6 and ends before cell 12, leaving two cells
    // free at the right edge.
    EXPECT_EQ(ok.x, root.w - 8);
    EXPECT_EQ(ok.y, root.h - 2);
    EXPECT_EQ(l.items[8].x, 2);
    EXPECT_EQ(l.items[8].y, 3);
    EXPECT_EQ(l.items[2].x, root.w - 2);
    EXPECT_EQ(l.items[2].flags & 0x80, 0x80);
    // Tree: the root's children run 1, 2, the lines, then the buttons, back to the root.
    EXPECT_EQ(root.head, 1);
    // The tail is the last button, not the item with the highest index: the links decide the
    // order, and here they run 1, 2, 8, 3 and then 0.
    EXPECT_EQ(root.tail, 3);
    EXPECT_EQ(l.items[1].next, 2);
    EXPECT_EQ(l.items[2].next, 8);
    EXPECT_EQ(l.items[8].next, 3);
    EXPECT_EQ(l.items[3].next, 0);
    // Widths are made even.
    ASSERT_TRUE(layoutMessageBox("Seven c", 0, "OK", l));
    EXPECT_EQ(l.items[0].w % 2, 0);
}

// A message's own text is shown as it stands: file names keep their '[',
// '~' and '_', none of which marks a mnemonic in a message (the buttons
// keep theirs).
TEST_F(WindowLibTest, AMessageTextShowsItsMnemonicMarksAsTheyAre) {
    const char* text = "r12_all[1].dxf PLAN.QG~ ~/x";
    MessageBoxLayout layout;
    ASSERT_TRUE(layoutMessageBox(text, 0, "[Yes|No", layout));
    // The flag is set per item, so the text line is literal while the button "[Yes" can still have
    // its mnemonic.
    EXPECT_EQ(layout.items[8].flags & kItemFlagLiteralText, kItemFlagLiteralText);
    EXPECT_EQ(layout.items[3].flags & kItemFlagLiteralText, 0);
    QplForm form{};
    ASSERT_EQ(openFormTemplate(&form, layout.items, nullptr, nullptr), 1);
    const win::Hwnd line = formItemWindow(&form, 8);
    ASSERT_NE(line, win::Hwnd{});
    EXPECT_EQ(win::windowText(line), text);
    EXPECT_TRUE(win::windowStyle(line) & win::dt::literal);
    // What the static control draws: the text with every '~' kept.
    EXPECT_EQ(win::plainMnemonicText(win::literalMnemonicText(text)), text);
    // The form was only opened, never run to an answer, so the test takes down its windows itself.
    destroyFormWindows(&form);
}

TEST(MessageLayout, BreaksLines) {
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    std::string sixtyOne(61, 'a');
    std::string words = "The quick brown fox jumps over the lazy dog and keeps on running far away";
    // A run without any break point is cut after 59 characters, so 61 letters leave "aa".
    // Otherwise the break falls at the last fitting space, which is dropped (56 characters stay,
    // "running" would make 64), or after a hyphen, which stays on the upper line.
    const Case cases[] = {
        {"one|two", {"one", "two"}},
        {sixtyOne, {std::string(59, 'a'), "aa"}},
        {words, {"The quick brown fox jumps over the lazy dog and keeps on", "running far away"}},
        {std::string(55, 'b') + "-cdefghijkl", {std::string(55, 'b') + "-", "cdefghijkl"}},
    };
    for (const Case& c : cases) {
        MessageBoxLayout l;
        ASSERT_TRUE(layoutMessageBox(c.text.c_str(), 0, "OK", l));
        EXPECT_EQ(l.lines, c.lines) << c.text;
    }
    // -1 means that the rest fits on one line. A '|' forces a break even in a text that would fit,
    // and its index is returned.
    EXPECT_EQ(findLineBreak("abc", 60), -1);
    EXPECT_EQ(findLineBreak("ab|c", 60), 2);
    // At most 23 lines.
    std::string many;
    // The 60 characters are far below the length limit for a text, so it is the line limit that
    // cuts the 30 lines; the surplus is dropped without failing.
    for (int i = 0; i < 30; ++i) many += "x|";
    MessageBoxLayout l;
    ASSERT_TRUE(layoutMessageBox(many.c_str(), 0, "OK", l));
    EXPECT_EQ(l.lines.size(), 23u);
}

TEST(MessageLayout, RefusesTooLongTexts) {
    MessageBoxLayout l;
    // The text may have 700 characters and not one more. The button list has a limit of its own,
    // and 101 characters exceed it.
    EXPECT_FALSE(layoutMessageBox(std::string(701, 'a').c_str(), 0, "OK", l));
    EXPECT_TRUE(layoutMessageBox(std::string(700, 'a').c_str(), 0, "OK", l));
    EXPECT_FALSE(layoutMessageBox("x", 0, std::string(101, 'b').c_str(), l));
}

TEST_F(WindowLibTest, AMessageByIdShowsItsTextAndAnswersTheDefault) {
    TestLibrary lib(messages);
    ASSERT_EQ(lib.opened, 1);
    // No keys are queued, so the boxes answer at once and stderr is the only place where their
    // text and chosen button can be checked.
    testing::internal::CaptureStderr();
    EXPECT_EQ(showMessage(kSaveQuestion, 0, "/data/a.qgf"), 1);
    EXPECT_EQ(showMessage(kTwoArgs, 0, "one", "two"), 0);
    EXPECT_EQ(showPlainMessage(kDone), 0);
    EXPECT_EQ(alertMessage(kDone), 0);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Save the changes to /data/a.qgf?"), std::string::npos) << err;
    EXPECT_NE(err.find("[No]"), std::string::npos) << err;
    EXPECT_NE(err.find("Two one and two."), std::string::npos) << err;
    EXPECT_NE(err.find("[*Star]"), std::string::npos) << err;
}

// A damaged or translated library whose text asks for values the call does
// not pass: the box shows the text as it stands instead of reading what was
// never passed; a text that fits is formatted, %% included.
TEST_F(WindowLibTest, ATextThatDoesNotFitItsValuesIsShownAsItStands) {
    TestLibrary lib(R"(strings 0x0A01
0x0001 "1@Save the changes to %s?@Yes|No|*Cancel@1@"
0x0005 "0@%d%% of %s kDone.@OK@0@"
)");
    ASSERT_EQ(lib.opened, 1);
    testing::internal::CaptureStderr();
    // One call passes no value and the next an int where %s wants a string. Both must leave the
    // text unformatted yet still answer the default, 1.
    EXPECT_EQ(showMessage(kSaveQuestion, 0), 1);
    EXPECT_EQ(showMessage(kSaveQuestion, 0, 42), 1);
    // Unformatted means untouched: even the doubled %% stays. The next call passes a matching int
    // and string, so there %% becomes a single '%'.
    EXPECT_EQ(showPlainMessage(0x0A010005), 0);
    EXPECT_EQ(showMessage(0x0A010005, 0, 50, "PLAN.QGF"), 0);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Save the changes to %s?"), std::string::npos) << err;
    EXPECT_EQ(err.find("Save the changes to 42?"), std::string::npos) << err;
    EXPECT_NE(err.find("%d%% of %s kDone."), std::string::npos) << err;
    EXPECT_NE(err.find("50% of PLAN.QGF kDone."), std::string::npos) << err;
}

TEST_F(WindowLibTest, AMalformedMessageShowsTheCriticalBoxAndAnswersMinusOne) {
    TestLibrary lib(messages);
    testing::internal::CaptureStderr();
    // -1 can't be mistaken for a button, which counts from 0, nor for the -3 of a box closed
    // without an Esc button.
    EXPECT_EQ(showPlainMessage(kMalformed), -1);
    // A missing text resolves to "Internal Error", which is no message either.
    EXPECT_EQ(showPlainMessage(0x0A010077), -1);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Critical Error:: Error in message file."), std::string::npos) << err;
    EXPECT_EQ(err.find("Only three marks"), std::string::npos) << err;
}

TEST_F(WindowLibTest, AWorkersMessageIsShownThroughTheGuiThread) {
    TestLibrary lib(messages);
    QplWindow* a = openDocument("/data/a.qgf", {40, 40, 200, 150});
    ASSERT_NE(a, nullptr);
    testing::internal::CaptureStderr();
    auto answer = std::async(std::launch::async, [] { return showMessage(kSaveQuestion, 0, "/data/w.qgf"); });
    // The worker waits in showMessage until this thread has handled its box. The test must
    // therefore poll with a zero wait while it pumps; blocking on the future here would leave both
    // threads waiting for each other.
    bool ready = pumpUntil([&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(ready);
    EXPECT_EQ(answer.get(), 1);
    EXPECT_NE(err.find("/data/w.qgf"), std::string::npos) << err;
}

TEST_F(WindowLibTest, StartUpFailuresUseThePlainSystemBox) {
    testing::internal::CaptureStderr();
    // This box takes its text directly rather than by identifier, and the test opens no library
    // for it.
    reportInitError("Cannot register window class!");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("System initialization error:\nCannot register window class!\n\nPlease contact Morvik "
                       "customer support. [Cancel]"),
              std::string::npos)
        << err;
}

namespace {

// Both messages default to button 0, so Enter alone answers 0, and one Tab before it moves on to
// button 1.
const char* scripted = R"(strings 0x0A04
0x0001 "1@Save the changes?@Yes|No|*Cancel@0@"
0x0002 "1@Go on?@Yes|No@0@"
)";

} // namespace

TEST_F(WindowLibTest, AScriptedBoxIsAFormAnsweringEnterEscAndTab) {
    TestLibrary lib(scripted);
    ASSERT_EQ(lib.opened, 1);
    struct Case {
        StringId id;
        std::vector<uint16_t> keys;
        int16_t answer;
    };
    const Case cases[] = {
        {0x0A040001, {win::vk::enter}, 0},
        {0x0A040001, {win::vk::esc}, 2},
        {0x0A040001, {win::vk::tab, win::vk::enter}, 1},
        {0x0A040002, {win::vk::esc}, -3},
        {0x0A040002, {win::vk::enter}, 0},
    };
    for (const Case& c : cases) {
        // The keys must be queued before the call, since it returns only once the box is answered.
        // Pending input is also what makes the box appear as a form instead of being logged.
        for (uint16_t k : c.keys) win::test::queueKey(k);
        testing::internal::CaptureStderr();
        EXPECT_EQ(showPlainMessage(c.id), c.answer);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err.find("message box:"), std::string::npos) << "shown, not logged: " << err;
        // A key left over would answer the next case's box, or turn the unscripted call at the end
        // into a form.
        EXPECT_FALSE(win::hasPendingInput()) << "the script is used up";
    }
    // Without a script the box answers its default at once and logs its text.
    testing::internal::CaptureStderr();
    EXPECT_EQ(showPlainMessage(0x0A040001), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Save the changes? [Yes]"), std::string::npos);
    // No form is left behind.
    EXPECT_EQ(modalDepth(), 0);
}

TEST(MessageLayout, EveryShippedLabelFitsItsButtonOnceScaled) {
    // This test has no fixture, so it starts the window system itself and has to end it, after
    // closing the library.
    ASSERT_TRUE(win::initWindowSystem(win::PresenterKind::headless, 800, 600));
    ASSERT_EQ(openResLib(QAVO_BINARY_DIR "/shell/QAVO.LIB"), 1);
    int boxes = 0;
    for (uint16_t group : {0x0000, 0x04D2, 0x07B4, 0x0EA1, 0x1537, 0x1695})
        for (uint16_t index = 0; index < 0x800; ++index) {
            // The scan tries every index below 0x800 in each group. Gaps give null and ordinary
            // strings fail the parse, so only real messages are measured.
            const char* text = findResString(makeStringId(group, index));
            MessageParts parts;
            if (!text || !parseMessageText(text, parts)) continue;
            MessageBoxLayout l;
            ASSERT_TRUE(layoutMessageBox("Text", parts.defaultButton, parts.buttons.c_str(), l)) << text;
            // The layout is in character cells but measureText is compared with the scaled width,
            // so scaling has to come first. Each label must leave at least 6 units of its button
            // free.
            for (QplFormItem& item : l.items) scaleFormItem(&item, resLibCharHeight());
            for (size_t i = 0; i < l.labels.size(); ++i)
                EXPECT_LE(gpi::measureText(gpi::UiFont::normal, l.labels[i]) + 6, l.items[3 + i].w) << text;
            ++boxes;
        }
    // Without a minimum count the test would also pass if the scan found no messages at all.
    EXPECT_GT(boxes, 20);
    closeResLib();
    win::termWindowSystem();
}
