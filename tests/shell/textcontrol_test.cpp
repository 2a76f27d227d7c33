// The text control in the started program: the sample field of the
// character format form is one, driven as the user drives it (typing,
// mouse selection, Esc, Ctrl+Insert), and the form's requests for its text,
// its size changes and dropped files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "framework/windows/form.h"
#include "framework/windows/formevents.h"
#include "framework/windows/formitems.h"
#include "framework/windows/window.h"
#include "platform/win/input.h"
#include "platform/win/queue.h"
#include "platform/win/test.h"
#include "platform/win/timer.h"
#include "platform/win/window.h"
#include "shell/startup.h"
#include "text/chartable.h"
#include "text/editorcommands.h"
#include "text/editormarkup.h"
#include "text/textcontrol.h"
#include "text/textedit.h"
#include "text/textformat.h"
#include "text/textformatdialog.h"
#include "text/textlayout.h"

namespace fs = std::filesystem;

namespace {

// Drives the sample field of the form RSCTEXT and checks the text editor behind it. The fixture
// starts the program, shows the form and follows the item's window to its TextControl; the tests
// then send simulated keys and mouse actions, or call textControlHandler directly, and read the
// result from the editor's text, selection and formats. Two tests open a further form whose loop
// does not return until it is closed. For these, steps are queued beforehand and a timer window
// plays them from inside that loop.
constexpr int16_t kSample = textitem::sample;

// Steps run one per timer tick while a form's loop runs.
std::vector<std::function<void()>>& steps() {
    // The list outlives the tests, while the steps hold references to a test's local variables.
    // They must therefore have run before that test returns, which the checks for an empty list
    // confirm.
    static std::vector<std::function<void()>> s;
    return s;
}
win::MsgResult stepProc(win::Hwnd hwnd, uint32_t msg, win::MsgParam mp1, win::MsgParam mp2) {
    if (msg != win::msg::timer) return win::defWindowProc(hwnd, msg, mp1, mp2);
    if (!steps().empty()) {
        // The step is taken out of the list before it runs. If it pumps messages, a further tick
        // finds the next step and not the same one again, and the erase does not destroy a
        // function that is still running.
        auto step = steps().front();
        steps().erase(steps().begin());
        step();
    }
    return 0;
}

class TextControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::unsetenv("DISPLAY");
        ASSERT_EQ(startProgram(), 1);
        ASSERT_EQ(openForm(&form, "RSCTEXT", 0, nullptr, 5), 1);
        ASSERT_EQ(showForm(&form), 1);
        // Messages left over from opening and showing the form are handled first, so they cannot
        // mix with a test's own input.
        win::test::processPending();
        window = windowFromHwnd(formItemWindow(&form, kSample));
        control = textControlOf(window);
        ASSERT_NE(control, nullptr) << "the sample of the format form is no text control";
        dir = fs::temp_directory_path() / ("qavo-textctl-" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override {
        // TearDown also runs when an ASSERT in SetUp has failed, so the form may not be open. An
        // open one is closed before the program ends.
        if (form.open) {
            hideForm(&form);
            closeForm(&form);
        }
        endProgram();
        fs::remove_all(dir);
    }
    TextEditor* editor() const { return control->editor; }
    // The length comes from the editor, so the result does not depend on a closing zero.
    std::string text() const { return std::string(editor()->text, static_cast<size_t>(editor()->length)); }
    // A point of the control, (x, y) from its top-left corner, on the desktop.
    win::Point at(int32_t x, int32_t y) const {
        win::Bounds r = win::windowRect(window->clientHwnd);
        // Window coordinates count upwards from the bottom edge, so y is turned over. In a window
        // 60 high, y = 0 gives row 59, the topmost, and y = 25 gives row 34.
        return win::test::toDesktop(window->clientHwnd, {x, r.top - 1 - y});
    }
    // Zeroed so that form.open is false until openForm has done its work.
    QplForm form{};
    QplWindow* window = nullptr;
    TextControl* control = nullptr;
    fs::path dir;
};

} // namespace

TEST_F(TextControlTest, TypingAndMouseSelection) {
    ASSERT_EQ(setControlText(&form, kSample, "", nullptr), 1);
    // The form's caption row covers the control's top pixels.
    win::test::click(at(10, 25));
    win::test::typeText("Hello world");
    EXPECT_EQ(text(), "Hello world");
    EXPECT_EQ(editor()->cursor.offset, 11);
    // A drag from the left edge to the middle selects the first characters.
    win::test::drag(at(3, 25), at(40, 25));
    // The anchor and the cursor are the two ends of the selection, in an order that depends on the
    // direction of the drag.
    const int32_t from = std::min(editor()->anchor.offset, editor()->cursor.offset);
    const int32_t to = std::max(editor()->anchor.offset, editor()->cursor.offset);
    EXPECT_EQ(from, 0);
    // How many characters lie left of x = 40 depends on the font, so a range is checked and not a
    // number.
    EXPECT_GT(to, 1);
    EXPECT_LT(to, 11);
    // Typing replaces the selection.
    win::test::typeText("J");
    EXPECT_EQ(text().substr(0, 1), "J");
    // The selected characters go and one comes in. With to = 5, "Hello" gives way to "J" and 11 -
    // 5 + 1 = 7 characters remain.
    EXPECT_EQ(text().size(), static_cast<size_t>(11 - to + 1));
}

TEST_F(TextControlTest, EscClosesTheFormAndCtrlInsertOpensTheCharacterTable) {
    win::test::click(at(10, 25));
    ASSERT_EQ(win::queryFocus(), window->clientHwnd);
    // Ctrl+Insert runs the character table; a step in its loop cancels it.
    std::string shown;
    steps() = {[&] {
        // The focus may be in an item of the form, so the walk climbs through the parents. It does
        // not stop at the first form, so the outermost caption is the one kept.
        for (win::Hwnd h = win::queryFocus(); h; h = win::parentOf(h))
            if (QplForm* f = formOfClient(h)) shown = findFormCaption(f->items);
        win::test::queueKey(win::vk::esc);
    }};
    // A static initialiser runs once, so the class is not registered again if the test is repeated
    // in the same process.
    static bool registered = win::registerClass("qavo-test-ctlsteps", stepProc, 0, 0);
    (void)registered;
    win::Hwnd ticker = win::createWindow({.className = "qavo-test-ctlsteps"});
    // The timer must run before the key is pressed, because pressKey does not come back until the
    // character table has closed.
    win::startTimer(ticker, 1, 5);
    win::test::pressKey(win::vk::insert, win::kc::ctrl);
    win::stopTimer(ticker, 1);
    win::destroyWindow(ticker);
    EXPECT_TRUE(steps().empty());
    // rfind with position 0 can match at the start only, so this tests for a prefix.
    EXPECT_EQ(shown.rfind("Special characters", 0), 0u) << shown;
    // Ctrl+Insert did not switch to overtype.
    EXPECT_EQ(editor()->state & kStateOvertype, 0);
    // Esc in the control ends the form's run with -1.
    win::test::click(at(10, 25));
    ASSERT_EQ(win::queryFocus(), window->clientHwnd);
    // Cleared first, so that the -1 below can come only from this Esc.
    form.result = 0;
    win::test::pressKey(win::vk::esc);
    win::test::processPending();
    EXPECT_EQ(form.result, -1);
}

TEST_F(TextControlTest, AnEmptyTextWithAStartFormatLeavesOneEmptyLineInThatFormat) {
    ASSERT_EQ(setControlText(&form, kSample, "/p{30000}changed", nullptr), 1);
    // Set by hand, so that the check below shows setControlText clearing it.
    editor()->state |= kStateChanged;
    TextFormat start = editor()->baseFormat;
    start.size = 18000;
    start.charFlags = kCharUnderline;
    ASSERT_EQ(setControlText(&form, kSample, "", &start), 1);
    EXPECT_EQ(editor()->length, 0);
    EXPECT_EQ(getLineCount(editor()), 1);
    EXPECT_EQ(editor()->state & kStateChanged, 0);
    TextFormat f;
    getFormatAt(editor(), 0, &f);
    EXPECT_EQ(f.size, 18000);
    EXPECT_EQ(f.charFlags, kCharUnderline);
}

TEST_F(TextControlTest, MarkupGoesInAndComesBackThroughTheFormsRequests) {
    TextFormat start = editor()->baseFormat;
    start.size = 10000;
    // The codes starting with a slash leave no characters in the text, and a doubled slash stands
    // for a single one.
    const char markup[] = "plain /p{20000}big/p{10000} and /u1under/u0 slash // end";
    ASSERT_EQ(setControlText(&form, kSample, markup, &start), 1);
    EXPECT_EQ(text(), "plain big and under slash / end");
    // Length and text relative to the format the control hands back.
    TextFormat out{};
    int32_t length = 0;
    ASSERT_EQ(textControlHandler(window, kTextControlTextLength, reinterpret_cast<intptr_t>(&length),
                                 reinterpret_cast<intptr_t>(&out)),
              1);
    // The reported length leaves out the closing zero, hence the extra byte. The filling of x
    // means that the zero has to come from the control.
    std::vector<char> buffer(static_cast<size_t>(length) + 1, 'x');
    TextControlRequest request{buffer.data(), length + 1, &out};
    ASSERT_EQ(textControlHandler(window, kTextControlGetText, reinterpret_cast<intptr_t>(&request), 0), 1);
    EXPECT_EQ(std::strlen(buffer.data()), static_cast<size_t>(length));
    // Set again with what came back: the same text in the same formats.
    std::vector<TextFormat> before;
    // emplace_back returns the new element, which getFormatAt fills in place: one format per
    // character, kept for the comparison after the second setting.
    for (int32_t i = 0; i < editor()->length; ++i) getFormatAt(editor(), i, &before.emplace_back());
    // The markup is relative to the format in out, so the two must be handed back together.
    ASSERT_EQ(setControlText(&form, kSample, buffer.data(), &out), 1);
    EXPECT_EQ(text(), "plain big and under slash / end");
    for (int32_t i = 0; i < editor()->length; ++i) {
        TextFormat f;
        getFormatAt(editor(), i, &f);
        EXPECT_EQ(f.size, before[static_cast<size_t>(i)].size) << i;
        EXPECT_EQ(f.charFlags, before[static_cast<size_t>(i)].charFlags) << i;
    }
    // The form's text request of a small buffer stays inside it, closed.
    char small[6];
    // Six bytes hold five characters and the closing zero; the return value counts the characters.
    EXPECT_EQ(getFormItemText(&form, kSample, small, sizeof small), 5);
    EXPECT_EQ(std::strlen(small), 5u);
}

TEST_F(TextControlTest, TheWrapWidthFollowsEachResize) {
    // Narrower and then wider, so a width that could only shrink or only grow would fail.
    for (int32_t width : {300, 120, 480}) {
        win::setWindowPos(window->frameHwnd, 0, 0, 0, width, 60, win::swp::size);
        win::test::processPending();
        // With a marginX of m, a window 300 wide leaves 294 - 2m for wrapping, while the frame
        // rectangle below is 297 wide.
        EXPECT_EQ(editor()->wrapWidth, width - 3 - 2 * editor()->marginX - 3) << width;
        EXPECT_EQ(editor()->frameRect.w, width - 3) << width;
    }
}

TEST_F(TextControlTest, DroppedTextFilesAreInsertedAndOtherTypesRefused) {
    ASSERT_EQ(setControlText(&form, kSample, "[]", nullptr), 1);
    // The cursor stands between the brackets, so the result shows where the text went in.
    const TextPos inside{1, 0};
    setEditorSelection(editor(), &inside, &inside, 0, 0);
    const std::string txt = (dir / "notes.txt").string();
    const std::string graph = (dir / "drawing.qgf").string();
    std::ofstream(txt, std::ios::binary) << "line 1\r\nline 2";
    std::ofstream(graph, std::ios::binary) << "not a text";
    // Drag over: text files and files of no known type are taken.
    EXPECT_EQ(textControlHandler(window, qplmsg::dragOver, 14, 0), 1);
    EXPECT_EQ(textControlHandler(window, qplmsg::dragOver, 0, 0), 1);
    EXPECT_EQ(textControlHandler(window, qplmsg::dragOver, 1, 0), 0);
    // The file exists, so it is refused for its type and not because it is missing.
    EXPECT_EQ(textControlHandler(window, qplmsg::drop, reinterpret_cast<intptr_t>(graph.c_str()), 0), 0);
    EXPECT_EQ(text(), "[]");
    EXPECT_EQ(textControlHandler(window, qplmsg::drop, reinterpret_cast<intptr_t>(txt.c_str()), 0), 1);
    // The CR LF of the file becomes a single line feed in the editor.
    EXPECT_EQ(text(), "[line 1\nline 2]");
}

TEST_F(TextControlTest, TheFontCommandOnAnEmptySelectionInsideAWordChangesThatWord) {
    ASSERT_EQ(setControlText(&form, kSample, "alpha beta gamma", nullptr), 1);
    // Offset 8 lies inside "beta", which takes up offsets 6 to 9.
    const TextPos inside{8, 0};
    setEditorSelection(editor(), &inside, &inside, 0, 0);
    // The character format form: underline on, then OK.
    auto click = [](QplForm* f, int16_t id) {
        win::Hwnd h = formItemWindow(f, id);
        win::Bounds r = win::windowRect(h);
        // Halving the right and top edges gives the middle of the item. The click is queued for
        // the form's loop to take after the step has returned.
        win::test::queueClick(win::test::toDesktop(h, {r.right / 2, r.top / 2}));
    };
    auto running = []() -> QplForm* {
        for (win::Hwnd h = win::queryFocus(); h; h = win::parentOf(h))
            if (QplForm* f = formOfClient(h)) return f;
        return nullptr;
    };
    // One click per tick, so the form's loop can handle the underline click before OK is pressed.
    // A step that finds no form does nothing, but is used up all the same.
    steps() = {[&] {
                   if (QplForm* f = running()) click(f, textitem::underline);
               },
               [&] {
                   if (QplForm* f = running()) click(f, textitem::ok);
               }};
    static bool registered = win::registerClass("qavo-test-ctlsteps", stepProc, 0, 0);
    (void)registered;
    win::Hwnd ticker = win::createWindow({.className = "qavo-test-ctlsteps"});
    win::startTimer(ticker, 1, 20);
    ColourModelPair model{0, 0};
    // Returns after the form has closed, so the timer is already running by now and is stopped
    // only afterwards.
    const int16_t applied = editSelectionFont(&model, editor());
    win::stopTimer(ticker, 1);
    win::destroyWindow(ticker);
    EXPECT_TRUE(steps().empty());
    EXPECT_EQ(applied, 1);
    for (int32_t i = 0; i < editor()->length; ++i) {
        TextFormat f;
        getFormatAt(editor(), i, &f);
        // The blanks at 5 and 10 must stay without underline, as must the other two words.
        EXPECT_EQ((f.charFlags & kCharUnderline) != 0, i >= 6 && i < 10) << i;
    }
}
