// Drag and drop through the handler's messages 21 to 23, a file dragged from
// one window to another, the drag feedback, the pointer shapes and their
// history, and the warning tone of the message functions.
#include <cstring>

#include "fixture.h"
#include "framework/base/alert.h"
#include "framework/files/filetype.h"
#include "framework/resources/reslib.h"
#include "framework/windows/dragdrop.h"
#include "framework/windows/pointers.h"
#include "platform/gpi/surface.h"
#include "platform/win/input.h"
#include "platform/win/messages.h"
#include "platform/win/pointer.h"
#include "tests/framework/testlibrary.h"

namespace {

// Answers of the handler to messages 21 and 23, by call number (1 when past the end).
struct DropScript {
    // Each list is indexed by the number of calls of its own message so far, so a test has to
    // script only the answers that differ from 1.
    std::vector<int32_t> overAnswers, dropAnswers;
    std::vector<std::pair<intptr_t, intptr_t>> overs;    // file type, point
    std::vector<std::pair<std::string, intptr_t>> drops; // path, point
    int leaves = 0;
};
// Global because the window handler is a plain function; tests assign a fresh DropScript to forget
// earlier calls and answers.
DropScript script;

// Dragging over and dropping are answered from the script and do not reach recordingHandler; a
// leave is counted and then passed on like any other message.
int32_t dropHandler(QplWindow* w, int32_t msg, intptr_t mp1, intptr_t mp2) {
    if (msg == qplmsg::dragOver) {
        // Taken before the call is recorded, so the first call gets answer 0 of the list.
        size_t n = script.overs.size();
        script.overs.emplace_back(mp1, mp2);
        return n < script.overAnswers.size() ? script.overAnswers[n] : 1;
    }
    if (msg == qplmsg::drop) {
        size_t n = script.drops.size();
        // The path is copied into a string, as the record is read long after the handler has
        // returned.
        script.drops.emplace_back(reinterpret_cast<const char*>(mp1), mp2);
        return n < script.dropAnswers.size() ? script.dropAnswers[n] : 1;
    }
    if (msg == qplmsg::dragLeave) ++script.leaves;
    return recordingHandler(w, msg, mp1, mp2);
}

// A drag of files (full paths) at a point of the desktop.
drag::DragInfo* dragOf(std::vector<std::string> paths, uint16_t operation, win::Point at) {
    // The caller owns the result until it is passed to dragOverWindow or dropOnWindow, which
    // normally free it; the tests below show when they do not.
    drag::DragInfo* info = drag::allocDragInfo(static_cast<int32_t>(paths.size()));
    info->operation = operation;
    info->pointer = at;
    for (size_t i = 0; i < paths.size(); ++i) {
        // Splits behind the last slash: "/d/a.qtf" becomes the container "/d/" and the source
        // "a.qtf". Without a slash rfind gives npos, npos + 1 wraps to 0, and the whole path
        // becomes the source.
        size_t slash = paths[i].rfind('/');
        info->items[i].container = paths[i].substr(0, slash + 1);
        info->items[i].source = paths[i].substr(slash + 1);
        // Copying is the only operation offered; a test that needs another one changes the item
        // afterwards.
        info->items[i].supported = drag::dsupp::copyable;
    }
    return info;
}

class DragTest : public WindowLibTest {
protected:
    QplWindow* target = nullptr;
    void SetUp() override {
        WindowLibTest::SetUp();
        // Cleared before the window exists, so that calls from an earlier test are not counted in
        // this one.
        script = DropScript{};
        target =
            createWindow(nullptr, 0x1 | 0x10 | 0x400, qpltype::document, 7, "/data/t.qgf", dropHandler, nullptr, 0);
        Rect client{100, 100, 300, 200};
        showWindow(target, &client);
        // Showing the window queues messages; they are handled here so that they do not mix with a
        // test's own.
        win::test::processPending();
    }
    // Takes a point counted from the client's upper left corner, y downwards, and gives the
    // desktop point that a drag carries.
    win::Point point(int32_t x, int32_t y) { return onClient(target, x, y); }
};

} // namespace

TEST_F(DragTest, DragOverAsksTheHandlerForEachFile) {
    struct Case {
        const char* what;
        std::vector<std::string> files;
        uint16_t operation;
        std::vector<int32_t> answers;
        // The answer of dragOverWindow packs both: the indicator in its low half, the operation in
        // its high half.
        uint16_t indicator, op;
        size_t asked;
        bool beeps;
    };
    // The asking stops at the first refusal: answers 1, 0 take two calls, answers 0, 1 just one.
    // Move, link and create are refused without asking the handler at all, and only the unknown
    // operation sounds a tone.
    const Case cases[] = {
        {"one table, copied", {"/d/a.qtf"}, drag::dop::copy, {1}, drag::dor::drop, drag::dop::unknown, 1, false},
        {"the default operation",
         {"/d/a.qtf"},
         drag::dop::defaultOp,
         {1},
         drag::dor::drop,
         drag::dop::unknown,
         1,
         false},
        {"second of two refused", {"/d/a.qtf", "/d/b.qgf"}, drag::dop::copy, {1, 0}, drag::dor::neverDrop, 0, 2, false},
        {"first refused", {"/d/a.qtf", "/d/b.qgf"}, drag::dop::copy, {0, 1}, drag::dor::neverDrop, 0, 1, false},
        {"a move", {"/d/a.qtf"}, drag::dop::move, {1}, drag::dor::neverDrop, 0, 0, false},
        {"a link", {"/d/a.qtf"}, drag::dop::link, {1}, drag::dor::neverDrop, 0, 0, false},
        {"a create", {"/d/a.qtf"}, drag::dop::create, {1}, drag::dor::neverDrop, 0, 0, false},
        {"an unknown operation", {"/d/a.qtf"}, drag::dop::unknown, {1}, drag::dor::noDropOp, 0, 0, true},
    };
    for (const Case& c : cases) {
        script = DropScript{};
        script.overAnswers = c.answers;
        win::test::clearTones();
        // Built anew for each case, since the call frees it; the pointer serves afterwards only to
        // ask whether it is still a known drag.
        drag::DragInfo* info = dragOf(c.files, c.operation, point(30, 40));
        intptr_t answer = dragOverWindow(target, info);
        EXPECT_EQ(win::lowUShort(answer), c.indicator) << c.what;
        EXPECT_EQ(win::highUShort(answer), c.op) << c.what;
        EXPECT_EQ(script.overs.size(), c.asked) << c.what;
        EXPECT_EQ(win::test::tones().size(), c.beeps ? 1u : 0u) << c.what;
        EXPECT_FALSE(drag::isDragInfo(info)) << c.what << ": freed";
    }
    // The file type of the name and the drop point (x high, y low, from the top).
    script = DropScript{};
    dragOverWindow(target, dragOf({"/d/a.qtf"}, drag::dop::copy, point(30, 40)));
    ASSERT_EQ(script.overs.size(), 1u);
    EXPECT_EQ(script.overs[0].first, getFileType("a.qtf"));
    // Without this the comparison above would also hold if both types were 0.
    EXPECT_NE(script.overs[0].first, 0);
    // y as mouse events count it: the client height minus the system's upward y.
    EXPECT_EQ(script.overs[0].second, (30 << 16) | 40);
}

TEST_F(DragTest, UnreadableOrUncopyableFilesAreRefused) {
    drag::DragInfo* info = dragOf({"/d/a.qtf", "/d/b.qtf"}, drag::dop::copy, point(5, 5));
    // The second name cannot be read. That ends in noDropOp, not neverDrop, although the first
    // file was already asked and accepted.
    info->items[1].source.reset();
    EXPECT_EQ(win::lowUShort(dragOverWindow(target, info)), drag::dor::noDropOp);
    EXPECT_EQ(script.overs.size(), 1u) << "the first file was asked";
    script = DropScript{};
    info = dragOf({"/d/a.qtf"}, drag::dop::copy, point(5, 5));
    // An item that can be moved but not copied is refused before the handler is asked.
    info->items[0].supported = drag::dsupp::moveable;
    EXPECT_EQ(win::lowUShort(dragOverWindow(target, info)), drag::dor::neverDrop);
    EXPECT_TRUE(script.overs.empty());
    info = dragOf({"/d/a.qtf"}, drag::dop::copy, point(5, 5));
    // With the information inaccessible, neither the drag-over nor the drop can read or free it,
    // so the same pointer is still valid for the calls that follow.
    info->accessible = false;
    EXPECT_EQ(win::lowUShort(dragOverWindow(target, info)), drag::dor::noDropOp);
    EXPECT_EQ(dropOnWindow(target, info), 2);
    EXPECT_EQ(freeDragInfo(info), 0) << "nothing is freed";
    EXPECT_TRUE(drag::isDragInfo(info));
    // Once accessible again it is freed here, because the failed calls above left it allocated.
    info->accessible = true;
    EXPECT_EQ(freeDragInfo(info), 1);
    EXPECT_FALSE(drag::isDragInfo(info));
    // A drag of no items never drops.
    info = drag::allocDragInfo(1);
    // Allocated with one item and then emptied, to get a valid drag without files.
    info->items.clear();
    EXPECT_EQ(win::lowUShort(dragOverWindow(target, info)), drag::dor::neverDrop);
}

TEST_F(DragTest, ADropDeliversTheFilesUntilTheHandlerStops) {
    // The second file is still delivered and its answer 0 stops the rest, so the handler is called
    // twice and the third answer is not used.
    script.dropAnswers = {1, 0, 1};
    drag::DragInfo* info = dragOf({"/d/one.qtf", "/d/Maß.qgf", "/d/three.qtf"}, drag::dop::copy, point(12, 34));
    // The result is 0 even though the handler stopped early; 2 is kept for information that cannot
    // be read.
    EXPECT_EQ(dropOnWindow(target, info), 0);
    ASSERT_EQ(script.drops.size(), 2u);
    EXPECT_EQ(script.drops[0].first, "/d/one.qtf");
    EXPECT_EQ(script.drops[1].first, "/d/Maß.qgf");
    EXPECT_EQ(script.drops[0].second, (12 << 16) | 34);
    EXPECT_FALSE(drag::isDragInfo(info)) << "freed after the delivery";
    // A name that cannot be read stops with 2.
    info = dragOf({"/d/one.qtf"}, drag::dop::copy, point(12, 34));
    info->items[0].container.reset();
    EXPECT_EQ(dropOnWindow(target, info), 2);
}

TEST_F(DragTest, AFileDraggedToAnotherWindowIsDroppedThere) {
    // The source gets the plain recording handler, so whatever the script records comes from the
    // target.
    QplWindow* source =
        createWindow(nullptr, 0x1 | 0x10 | 0x400, qpltype::document, 7, "/data/s.qgf", recordingHandler, nullptr, 0);
    Rect client{500, 100, 200, 200};
    showWindow(source, &client);
    win::test::processPending();
    win::Point from = onClient(source, 50, 50), to = point(60, 70);
    // The button must be down before the drag starts, and the move and the release must be queued
    // beforehand, because startFileDrag returns only when the drag is over.
    win::test::pressButton(from, 2);
    // The drag runs until the button is released over the target.
    win::test::queueMove(to);
    win::test::queueRelease(to, 2);
    EXPECT_EQ(startFileDrag(source, "/data/files/Maß.qtf"), 1);
    ASSERT_FALSE(script.overs.empty());
    // The last drag-over carries the target's own client point, 60 and 70, whatever points were
    // reported on the way.
    EXPECT_EQ(script.overs.back().second, (60 << 16) | 70);
    ASSERT_EQ(script.drops.size(), 1u);
    EXPECT_EQ(script.drops[0].first, "/data/files/Maß.qtf");
    // Refused over the target: no drop, the pointer goes back.
    script = DropScript{};
    // Several zeros, because a call beyond the list is answered with 1 and one drag may ask more
    // than once.
    script.overAnswers = {0, 0, 0, 0};
    win::test::pressButton(from, 2);
    win::test::queueMove(to);
    win::test::queueRelease(to, 2);
    // A refused drag also returns 1, so the result does not tell whether anything was dropped.
    EXPECT_EQ(startFileDrag(source, "/data/files/a.qtf"), 1);
    EXPECT_TRUE(script.drops.empty());
    EXPECT_GE(script.leaves, 1);
    // Esc ends a drag without a drop.
    script = DropScript{};
    win::test::pressButton(from, 2);
    win::test::queueMove(to);
    win::test::queueKey(win::vk::esc);
    EXPECT_EQ(startFileDrag(source, "/data/files/a.qtf"), 1);
    EXPECT_TRUE(script.drops.empty());
    // Esc ended the drag with the button still down; it is released here so that the pressed state
    // does not last beyond the test.
    win::test::releaseButton(to, 2);
}

TEST_F(DragTest, TheFeedbackRectangleIsItsOwnUndo) {
    win::test::processPending();
    // The corner lies on the outline to be drawn, the other point one pixel further in, so the two
    // tell an outline from a filled rectangle.
    win::Point inside = point(21, 21), corner = point(20, 20);
    gpi::Colour before = win::test::desktopPixel(corner), middle = win::test::desktopPixel(inside);
    Rect r{20, 0, 40, 30};
    // y is the top edge in the client's upward coordinates.
    int16_t w, h;
    getWindowSize(target, &w, &h);
    // Turns 20 rows from the top into the upward count: with a height of 200 the top row is 199
    // and the edge lies at 179.
    r.y = h - 1 - 20;
    drawDragFeedback(target, &r);
    EXPECT_NE(win::test::desktopPixel(corner), before);
    EXPECT_EQ(win::test::desktopPixel(inside), middle) << "only the outline";
    // Drawing the same rectangle again has to bring back the old pixels, so a caller erases the
    // feedback by repeating the call with unchanged values.
    drawDragFeedback(target, &r);
    EXPECT_EQ(win::test::desktopPixel(corner), before);
}

TEST_F(WindowLibTest, PointerShapesLoadOwnPointersAndKeepOneStepOfHistory) {
    ASSERT_EQ(openResLib(QAVO_BINARY_DIR "/shell/QAVO.LIB"), 1);
    // Loads are compared with this starting value, as the counter need not be 0 here.
    int32_t loads = countPointerLoads();
    win::Pointer p12 = setPointer(12);
    EXPECT_NE(p12, 0u);
    EXPECT_NE(p12, win::sptr::arrow) << "the own pointer 1005";
    EXPECT_EQ(countPointerLoads(), loads + 1);
    EXPECT_EQ(setPointer(12), p12);
    EXPECT_EQ(countPointerLoads(), loads + 1) << "set twice, loaded once";
    // Looks up the image behind the handle; null, as further down, means that the pointer no
    // longer exists.
    const win::PointerImage* image = win::pointerImage(p12);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->w, 32);
    EXPECT_EQ(image->h, 32);
    // The kept arrow (shape 0) is loaded once for the program's life.
    win::Pointer arrow = setPointer(0);
    EXPECT_EQ(win::pointerImage(p12), nullptr) << "the temporary pointer went";
    setPointer(1);
    EXPECT_EQ(setPointer(0), arrow);
    // Two loads in all: one for shape 12 and one for the arrow. Shape 1 is a system pointer and
    // adds none, nor does the return to the arrow.
    EXPECT_EQ(countPointerLoads(), loads + 2);
    // 5, then 1, then restorePointer: 5 again; twice toggles.
    EXPECT_EQ(setPointer(5), win::sptr::sizeNWSE);
    EXPECT_EQ(setPointer(1), win::sptr::wait);
    // Restoring swaps the present pointer with the one before it, so a second call undoes the
    // first instead of going further back.
    EXPECT_EQ(restorePointer(), win::sptr::sizeNWSE);
    EXPECT_EQ(win::queryPointer(), win::sptr::sizeNWSE);
    EXPECT_EQ(restorePointer(), win::sptr::wait);
    // A pointer changed behind the program's back is set again.
    win::setPointer(win::sptr::text);
    // Shape 1 is already the last one set through this function, so comparing with the remembered
    // shape alone would skip the call and leave the text pointer on the screen.
    EXPECT_EQ(setPointer(1), win::sptr::wait);
    EXPECT_EQ(win::queryPointer(), win::sptr::wait);
    // Closed before the last check on purpose: shape 13 has not been loaded yet and now has no
    // library to come from.
    closeResLib();
    // Without the library an own pointer shows the system arrow.
    EXPECT_EQ(setPointer(13), win::sptr::arrow);
}

TEST_F(WindowLibTest, TheWarningToneSoundsForAlertsAndBeepingMessagesOnly) {
    // The block number is the high half of a message number and the entry the low half, so entry
    // 0x0001 of block 0x0A03 is message 0x0A030001.
    TestLibrary lib("strings 0x0A03\n0x0001 \"3@Something failed.@OK@0@\"\n");
    ASSERT_EQ(lib.opened, 1);
    win::test::clearTones();
    // Message boxes of the headless session write to stderr; capturing keeps their text out of the
    // test output.
    testing::internal::CaptureStderr();
    alertMessage(0x0A030001);
    EXPECT_EQ(win::test::tones(), (std::vector<std::pair<int32_t, int32_t>>{{1380, 100}}));
    // The second argument asks for the tone. The same message with 0, the question and the plain
    // message below leave the count at 2.
    showMessage(0x0A030001, 1);
    EXPECT_EQ(win::test::tones().size(), 2u);
    askMessage(0x0A030001);
    showMessage(0x0A030001, 0);
    showPlainMessage(0x0A030001);
    EXPECT_EQ(win::test::tones().size(), 2u);
    beep();
    EXPECT_EQ(win::test::tones().size(), 3u);
    testing::internal::GetCapturedStderr();
}
