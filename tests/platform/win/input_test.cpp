// Input: activation and focus by click, keys to the focus window, disabled
// windows, capture, double clicks, timers.
#include <chrono>
#include <thread>

#include "fixture.h"
#include "platform/win/input.h"
#include "platform/win/timer.h"

using namespace win;

namespace {

// Picks the records of one window and one message out of the fixture's shared record, in recorded
// order. The result holds copies, so it stays usable after a later recorded().clear().
std::vector<Recorded> only(Hwnd h, uint32_t m) {
    std::vector<Recorded> out;
    for (auto& r : recorded())
        if (r.hwnd == h && r.msg == m) out.push_back(r);
    return out;
}

} // namespace

TEST_F(WinTest, ClickActivatesRaisesAndArrivesInWindowCoordinates) {
    // a covers 0 to 199 on both axes and b starts at 100, so the click at (30, 40) lies in a and
    // its child but outside b, though b is active.
    Hwnd a = makeWindow(0, 0, 0, 200, 200);
    Hwnd b = makeWindow(0, 100, 100, 200, 200);
    Hwnd child = makeWindow(a, 10, 10, 50, 50);
    setActiveWindow(b);
    EXPECT_EQ(queryActiveWindow(), b);
    EXPECT_EQ(queryFocus(), b);
    // Cleared after b was activated, so the activate messages read below come from the click
    // alone.
    recorded().clear();
    win::test::click({30, 40});
    EXPECT_EQ(queryActiveWindow(), a);
    EXPECT_EQ(queryChildren(0).front(), a);
    // mp1 is 0 for the window that loses activation and 1 for the one that gains it. at(0) throws
    // when no such message came, instead of reading past the end.
    EXPECT_EQ(only(b, msg::activate).at(0).mp1, 0);
    EXPECT_EQ(only(a, msg::activate).at(0).mp1, 1);
    auto downs = only(child, msg::button1Down);
    ASSERT_EQ(downs.size(), 1u);
    // The desktop point less the child's origin: 30 - 10 = 20 and 40 - 10 = 30.
    EXPECT_EQ(lowShort(downs[0].mp1), 20);
    EXPECT_EQ(highShort(downs[0].mp1), 30);
    EXPECT_EQ(only(child, msg::button1Up).size(), 1u);
    // Unhandled buttons pass to the parent in its coordinates.
    auto parentDowns = only(a, msg::button1Down);
    ASSERT_EQ(parentDowns.size(), 1u);
    // The child's (20, 30) plus its origin (10, 10) gives (30, 40) in a.
    EXPECT_EQ(lowShort(parentDowns[0].mp1), 30);
    EXPECT_EQ(highShort(parentDowns[0].mp1), 40);
}

TEST_F(WinTest, KeysGoToTheFocusWindow) {
    Hwnd a = makeWindow(0, 0, 0, 200, 200);
    Hwnd edit = makeWindow(a, 10, 10, 50, 20);
    ASSERT_TRUE(setFocus(edit));
    // Giving the focus to a child also activates its top-level window, without a call to
    // setActiveWindow.
    EXPECT_EQ(queryActiveWindow(), a);
    recorded().clear();
    win::test::typeText("Hi");
    win::test::pressKey(vk::f3, kc::shift);
    auto chars = only(edit, msg::character);
    ASSERT_EQ(chars.size(), 6u); // down and up for each key
    // Places 0 and 1 hold H down and up, 2 and 3 hold i, 4 and 5 hold F3. The low half of mp2
    // carries the character, the high half the virtual key.
    EXPECT_EQ(lowUShort(chars[0].mp2), 'H');
    EXPECT_TRUE(chars[0].mp1 & kc::character);
    EXPECT_FALSE(chars[0].mp1 & kc::keyUp);
    EXPECT_TRUE(chars[1].mp1 & kc::keyUp);
    EXPECT_EQ(lowUShort(chars[2].mp2), 'i');
    EXPECT_EQ(highUShort(chars[4].mp2), vk::f3);
    EXPECT_TRUE(chars[4].mp1 & kc::virtualKey);
    EXPECT_TRUE(chars[4].mp1 & kc::shift);
    // Focus change messages: lost then gained.
    recorded().clear();
    setFocus(a);
    ASSERT_EQ(only(edit, msg::setFocus).size(), 1u);
    // mp2 is 0 for the loser and 1 for the gainer; the gainer's mp1 names the window that had the
    // focus before.
    EXPECT_EQ(only(edit, msg::setFocus)[0].mp2, 0);
    EXPECT_EQ(only(a, msg::setFocus)[0].mp2, 1);
    EXPECT_EQ(static_cast<Hwnd>(only(a, msg::setFocus)[0].mp1), edit);
}

TEST_F(WinTest, DisabledWindowsGetNoInput) {
    Hwnd a = makeWindow(0, 0, 0, 200, 200);
    Hwnd b = makeWindow(0, 300, 0, 100, 100);
    // b is active first, so a click that activated the disabled window would show below.
    setActiveWindow(b);
    enableWindow(a, false);
    EXPECT_EQ(messagesOf(a, {msg::enable}).size(), 1u);
    recorded().clear();
    win::test::click({50, 50});
    EXPECT_TRUE(only(a, msg::button1Down).empty());
    EXPECT_EQ(queryActiveWindow(), b);
    EXPECT_FALSE(setFocus(a));
    // The same click works once a is enabled, which shows that the disabled state stopped it and
    // not the point.
    enableWindow(a, true);
    win::test::click({50, 50});
    EXPECT_EQ(only(a, msg::button1Down).size(), 1u);
    EXPECT_EQ(queryActiveWindow(), a);
}

TEST_F(WinTest, CaptureSendsTheMouseToTheCapturingWindow) {
    Hwnd a = makeWindow(0, 100, 100, 50, 50);
    Hwnd b = makeWindow(0, 300, 300, 50, 50);
    win::test::pressButton({110, 110});
    ASSERT_TRUE(setCapture(a));
    recorded().clear();
    // The point lies inside b, yet a gets the move, in its own coordinates: 320 - 100 = 220.
    win::test::movePointer({320, 320});
    win::test::releaseButton({20, 30});
    EXPECT_TRUE(only(b, msg::mouseMove).empty());
    auto moves = only(a, msg::mouseMove);
    ASSERT_FALSE(moves.empty());
    EXPECT_EQ(lowShort(moves[0].mp1), 220);
    auto ups = only(a, msg::button1Up);
    ASSERT_EQ(ups.size(), 1u);
    // Released left of and below a: 20 - 100 = -80 and 30 - 100 = -70, so the halves must be read
    // as signed.
    EXPECT_EQ(lowShort(ups[0].mp1), -80);
    EXPECT_EQ(highShort(ups[0].mp1), -70);
    setCapture(0);
    win::test::movePointer({320, 320});
    EXPECT_FALSE(only(b, msg::mouseMove).empty());
    // Destroying the capturing window releases the capture.
    setCapture(a);
    destroyWindow(a);
    EXPECT_EQ(queryCapture(), 0u);
}

TEST_F(WinTest, SecondQuickClickIsADoubleClick) {
    Hwnd a = makeWindow(0, 0, 0, 100, 100);
    recorded().clear();
    win::test::doubleClick({10, 10});
    // The second press arrives as button1DblClk in place of a button1Down; its release is an
    // ordinary button1Up.
    EXPECT_EQ(messagesOf(a, {msg::button1Down, msg::button1Up, msg::button1DblClk}),
              (std::vector<uint32_t>{msg::button1Down, msg::button1Up, msg::button1DblClk, msg::button1Up}));
    recorded().clear();
    win::test::click({10, 10}, 2);
    EXPECT_EQ(messagesOf(a, {msg::button2Down, msg::button2Up}),
              (std::vector<uint32_t>{msg::button2Down, msg::button2Up}));
}

TEST_F(WinTest, TimersTickByWindowAndId) {
    Hwnd a = makeWindow(0, 0, 0, 10, 10);
    Hwnd b = makeWindow(0, 20, 0, 10, 10);
    ASSERT_TRUE(startTimer(a, 35, 5));
    ASSERT_TRUE(startTimer(b, 7, 5));
    // An interval of zero is refused.
    EXPECT_FALSE(startTimer(a, 1, 0));
    recorded().clear();
    // A generous bound: ticks come every 5 ms, but a loaded machine may hold
    // the thread back for a while.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    Message m;
    // Ends at the third tick of a, or at the deadline, which is looked at between messages.
    while (only(a, msg::timer).size() < 3 && std::chrono::steady_clock::now() < until) {
        ASSERT_TRUE(getMessage(m));
        dispatchMessage(m);
    }
    auto ticks = only(a, msg::timer);
    ASSERT_GE(ticks.size(), 3u);
    EXPECT_EQ(ticks[0].mp1, 35);
    EXPECT_FALSE(only(b, msg::timer).empty());
    EXPECT_EQ(only(b, msg::timer)[0].mp1, 7);
    EXPECT_TRUE(stopTimer(a, 35));
    // The timer is already gone, so a second stop reports false.
    EXPECT_FALSE(stopTimer(a, 35));
    destroyWindow(b); // its timer goes with it
    recorded().clear();
    // 20 ms is four intervals of 5 ms: a timer still running would have ticked by the time the
    // pending messages are handled.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    win::test::processPending();
    EXPECT_TRUE(only(a, msg::timer).empty());
}

TEST_F(WinTest, FocusLeavesHiddenOrDestroyedWindowsForTheirParent) {
    Hwnd top = makeWindow(0, 0, 0, 200, 200);
    Hwnd a = makeWindow(top, 0, 0, 50, 50);
    Hwnd b = makeWindow(a, 0, 0, 10, 10);
    ASSERT_TRUE(setFocus(b));
    showWindow(a, false);
    // Hiding a takes the focus from b inside it and passes over a, itself hidden, to top.
    EXPECT_EQ(queryFocus(), top);
    showWindow(a, true);
    setFocus(b);
    destroyWindow(b);
    EXPECT_EQ(queryFocus(), a);
    destroyWindow(top);
    // A destroyed top-level window has no parent to take the focus, so focus and activation both
    // become 0.
    EXPECT_EQ(queryFocus(), 0u);
    EXPECT_EQ(queryActiveWindow(), 0u);
}
