// A session on the headless presenter: the main window and two document
// windows are created and shown, clicked, typed into and closed; the
// framework's messages reach the handlers with their records in order.
#include <algorithm>

#include "fixture.h"
#include "framework/windows/windowlist.h"
#include "platform/win/messages.h"
#include "platform/win/queue.h"

namespace {

using namespace qplmsg;

// Runs the program's message loop; false when it did not end within seconds.
bool loopEnds() {
    std::atomic<bool> finished{false}, timedOut{false};
    std::thread watchdog([&] {
        for (int i = 0; i < 500 && !finished; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!finished) {
            timedOut = true;
            win::postQuitMessage(0);
        }
    });
    runMessageLoop();
    finished = true;
    watchdog.join();
    return !timedOut;
}

} // namespace

TEST_F(WindowLibTest, DocumentWindowsReceiveTheirLifeInOrder) {
    EXPECT_EQ(messagesOf(main), (std::vector<int32_t>{create}));
    QplWindow* a = openDocument("/data/first.qgf", {40, 40, 300, 200});
    QplWindow* b = openDocument("/data/second.qgf", {400, 60, 300, 200});
    ASSERT_TRUE(a && b);
    // Creation, the size of the placed frame, show, activation, the first paint.
    std::vector<int32_t> life = messagesOf(a, {create, show, activate, size, paint, beforePaint});
    ASSERT_GE(life.size(), 6u);
    EXPECT_EQ(life[0], create);
    EXPECT_EQ(life[1], size);
    EXPECT_EQ(life[2], show);
    EXPECT_EQ(life[3], activate);
    EXPECT_NE(std::find(life.begin(), life.end(), paint), life.end());
    auto sizes = received(a, size);
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(sizes[0].mp1, 300);
    EXPECT_EQ(sizes[0].mp2, 200);
    EXPECT_EQ(a->client.x, 40);
    EXPECT_EQ(a->client.y, 40);
    EXPECT_EQ(a->visible, 1);
    // A paint with a presentation space of its own (style 0x400) covers the client, y from the top.
    auto paints = received(b, paint);
    ASSERT_FALSE(paints.empty());
    EXPECT_NE(paints[0].mp2, 0);
    EXPECT_EQ(paints[0].rect.w, 300);
    EXPECT_EQ(paints[0].rect.h, 200);
    EXPECT_EQ(messagesOf(b, {beforePaint, paint}).front(), beforePaint);

    clearReceived();
    win::test::click(onClient(a, 10, 20));
    // Clicking activates a: b is told it lost, a that it gained.
    EXPECT_FALSE(received(b, activate).empty());
    EXPECT_EQ(received(b, activate).back().mp1, 0);
    EXPECT_EQ(received(a, activate).back().mp1, 1);
    auto buttons = received(a, mouseButton);
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[0].mouse.button, 1);
    EXPECT_EQ(buttons[0].mouse.down, 1);
    EXPECT_EQ(buttons[0].mouse.clicks, 1);
    EXPECT_EQ(buttons[0].mouse.x, 10);
    EXPECT_EQ(buttons[0].mouse.y, 20) << "the pixel clicked, counted from the client's top row";
    EXPECT_EQ(buttons[1].mouse.down, 0);
    auto moves = received(a, mouseMove);
    ASSERT_FALSE(moves.empty());
    EXPECT_EQ(moves.back().mouse.x, 10);
    EXPECT_EQ(moves.back().mouse.button, 0);
    // The client's top and bottom rows are rows 0 and height - 1.
    for (int32_t row : {0, 199}) {
        clearReceived();
        win::test::click(onClient(a, 10, row));
        buttons = received(a, mouseButton);
        ASSERT_EQ(buttons.size(), 2u);
        EXPECT_EQ(buttons[0].mouse.y, row);
        EXPECT_EQ(buttons[1].mouse.y, row);
    }

    clearReceived();
    win::test::typeText("x ");
    win::test::pressKey(win::vk::left, win::kc::ctrl);
    win::test::pressKey(win::vk::f3, win::kc::shift);
    auto keys = received(a, key);
    ASSERT_EQ(keys.size(), 4u);
    EXPECT_EQ(keys[0].key.kind, 1);
    EXPECT_EQ(keys[0].key.code, 'x');
    EXPECT_EQ(keys[1].key.code, ' ');
    EXPECT_EQ(keys[2].key.kind, 2);
    EXPECT_EQ(keys[2].key.code, 5);
    EXPECT_EQ(keys[2].key.shift, 4);
    EXPECT_EQ(keys[3].key.kind, 3);
    EXPECT_EQ(keys[3].key.code, 3);
    EXPECT_EQ(keys[3].key.shift, 3);
    EXPECT_TRUE(received(b, key).empty());

    // Closing a: the hide query, then destroy last; b keeps the program open.
    clearReceived();
    win::postMessage(a->clientHwnd, win::msg::close, 0, 0);
    win::test::processPending();
    EXPECT_EQ(messagesOf(a, {hideQuery, destroy}), (std::vector<int32_t>{hideQuery, destroy}));
    EXPECT_EQ(countWindows(qpltype::document, -1, 1), 1);
    EXPECT_EQ(getMainWindow(), main);

    // Closing the last visible document window ends the message loop.
    win::postMessage(b->clientHwnd, win::msg::close, 0, 0);
    EXPECT_TRUE(loopEnds());
    EXPECT_EQ(countWindows(qpltype::document, -1, 0), 0);
}

TEST_F(WindowLibTest, AHandlerThatRefusesTheHideQueryKeepsItsWindowAndTheProgram) {
    QplWindow* a = openDocument("/data/keep.qtf", {40, 40, 200, 150});
    answers().hideQuery = 0;
    EXPECT_EQ(destroyWindow(a), 0);
    win::postMessage(a->clientHwnd, win::msg::close, 0, 0);
    win::test::processPending();
    EXPECT_EQ(indexOfWindow(a), 1);
    EXPECT_EQ(a->visible, 1);
    // The main window's close asks the document and stops at its refusal.
    closeMainWindow();
    win::test::processPending();
    EXPECT_EQ(indexOfWindow(a), 1);
    EXPECT_EQ(getMainWindow(), main);
    answers().hideQuery = 1;
    EXPECT_EQ(destroyWindow(a), 1);
    EXPECT_TRUE(loopEnds());
}

TEST_F(WindowLibTest, HiddenDocumentWindowsDoNotKeepTheProgramOpen) {
    QplWindow* a = openDocument("/data/a.qgf", {40, 40, 200, 150});
    QplWindow* hidden = openDocument("/data/hidden.qgf", {300, 40, 200, 150});
    EXPECT_EQ(hideWindow(hidden), 1);
    EXPECT_EQ(windowListCount(), 1);
    EXPECT_EQ(destroyWindow(a), 1);
    EXPECT_TRUE(loopEnds());
    // The main window's close destroyed the hidden one too.
    EXPECT_EQ(countWindows(qpltype::document, -1, 0), 0);
}

TEST_F(WindowLibTest, ActivationMovesAWindowToTheEndOfTheRegistry) {
    QplWindow* a = openDocument("/data/a.qgf", {40, 40, 200, 150});
    QplWindow* b = openDocument("/data/b.qgf", {300, 40, 200, 150});
    EXPECT_EQ(getWindowAt(2), b);
    EXPECT_EQ(getActiveDocWindow(nullptr), b);
    win::test::click(onClient(a, 5, 5));
    EXPECT_EQ(getWindowAt(static_cast<int16_t>(countWindows(-1, -1, 0) - 1)), a);
    EXPECT_EQ(getActiveDocWindow(main), a);
    EXPECT_EQ(indexOfWindow(b), 1);
    // Next window raises the one activated longest ago, so repeating it cycles.
    raiseOldestDocWindow();
    win::test::processPending();
    EXPECT_EQ(getWindowAt(2), b);
    raiseOldestDocWindow();
    win::test::processPending();
    EXPECT_EQ(getWindowAt(2), a);
}

TEST_F(WindowLibTest, F3ClosesOnlyDocumentWindows) {
    QplWindow* a = openDocument("/data/a.qgf", {40, 40, 300, 200});
    QplWindow* b = openDocument("/data/b.qgf", {400, 40, 300, 200});
    // A plain child window inside b gets F3 as a key and stays.
    QplWindow* child = createWindow(b, 0, qpltype::plain, 3, "", recordingHandler, nullptr, 9);
    ASSERT_NE(child, nullptr);
    Rect r{10, 10, 50, 40};
    showWindow(child, &r);
    win::test::processPending();
    focusWindow(child);
    clearReceived();
    win::test::pressKey(win::vk::f3);
    ASSERT_EQ(received(child, key).size(), 1u);
    EXPECT_EQ(received(child, key)[0].key.kind, 3);
    EXPECT_EQ(received(child, key)[0].key.code, 3);
    EXPECT_GE(indexOfWindow(child), 0);
    EXPECT_GE(indexOfWindow(b), 0);
    // In a document window F3 closes it (after the hide query), without a key message.
    focusWindow(a);
    clearReceived();
    win::test::pressKey(win::vk::f3);
    EXPECT_EQ(indexOfWindow(a), -1);
    EXPECT_EQ(messagesOf(a, {hideQuery, key, destroy}), (std::vector<int32_t>{hideQuery, destroy}));
}

TEST_F(WindowLibTest, CommandsADocumentLeavesGoToTheMainWindow) {
    QplWindow* a = openDocument("/data/a.qgf", {40, 40, 200, 150});
    clearReceived();
    win::sendMessage(a->clientHwnd, win::msg::command, 120, 0);
    EXPECT_EQ(messagesOf(a, {commandState, command}), (std::vector<int32_t>{commandState, command}));
    ASSERT_EQ(received(main, command).size(), 1u);
    EXPECT_EQ(received(main, command)[0].mp1, 120);
    // Handled by the document: the main window is not asked.
    clearReceived();
    answers().command = 1;
    win::sendMessage(a->clientHwnd, win::msg::command, 121, 0);
    EXPECT_TRUE(received(main, command).empty());
    // Disabled: nothing runs.
    clearReceived();
    answers().commandState = 0;
    win::sendMessage(a->clientHwnd, win::msg::command, 122, 0);
    EXPECT_TRUE(received(a, command).empty());
    EXPECT_TRUE(received(main, command).empty());
}

TEST_F(WindowLibTest, TimerTicksBecomeMessage17) {
    QplWindow* a = openDocument("/data/a.qgf", {40, 40, 200, 150});
    setWindowTimer(a, 5);
    EXPECT_TRUE(pumpUntil([&] { return !received(a, timer).empty(); }));
    setWindowTimer(a, 0);
}
