// The window tree: creation, relations, words, subclassing, destruction.
#include <algorithm>

#include "fixture.h"
#include "platform/win/input.h"

using namespace win;

TEST_F(WinTest, CreateSendsCreateThenSize) {
    Hwnd h = makeWindow(0, 10, 20, 100, 50, 0);
    ASSERT_NE(h, 0u);
    // Both messages arrive before the creating call returns, so a procedure must be ready for them
    // before its caller knows the handle.
    EXPECT_EQ(messagesOf(h), (std::vector<uint32_t>{msg::create, msg::size}));
    // Position and size become edges, with right and top exclusive: 10 + 100 = 110 and 20 + 50 =
    // 70.
    EXPECT_EQ(windowBounds(h), (Bounds{10, 20, 110, 70}));
    EXPECT_EQ(parentOf(h), desktopWindow());
    EXPECT_FALSE(isWindowVisible(h));
}

// Any answer but 0 to the create message refuses the window. The call is logged first, because the
// log is the only place where the test can find the handle.
MsgResult refuseCreate(Hwnd h, uint32_t m, MsgParam a, MsgParam b) {
    recorded().push_back({h, m, a, b});
    return m == msg::create ? 1 : 0;
}

TEST_F(WinTest, RefusedCreationLeavesNothing) {
    ASSERT_TRUE(registerClass("refuse", refuseCreate, 0, 0));
    Hwnd h = createWindow({.className = "refuse", .cx = 10, .cy = 10});
    EXPECT_EQ(h, 0u);
    ASSERT_FALSE(recorded().empty());
    // The creating call returned 0, so the handle comes from the first logged message; it must no
    // longer name a window.
    EXPECT_FALSE(isWindow(recorded().front().hwnd));
    EXPECT_TRUE(queryChildren(0).empty());
}

TEST_F(WinTest, ClassNamesAreUniqueAndKnown) {
    EXPECT_FALSE(registerClass("rec", recordingProc, 0, 0));
    EXPECT_FALSE(registerClass("", recordingProc, 0, 0));
    EXPECT_EQ(createWindow({.className = "nosuchclass"}), 0u);
    EXPECT_EQ(classProc("rec"), &recordingProc);
}

TEST_F(WinTest, ShowActivateSizeDestroyOrder) {
    Hwnd h = makeWindow(0, 0, 0, 100, 100, 0);
    recorded().clear();
    // The flags say which arguments count, so the zeros for position and size here do not shrink
    // the window.
    setWindowPos(h, kHwndTop, 0, 0, 0, 0, swp::show | swp::activate);
    setWindowPos(h, 0, 0, 0, 200, 150, swp::size);
    destroyWindow(h);
    // The first four come from showing and activating, the next three from the resize, which sends
    // a move too, and the last three from destruction: focus and activation are lost while the
    // window still exists to hear of it.
    std::vector<uint32_t> expected{msg::adjustWindowPos, msg::show,   msg::activate, msg::setFocus,
                                   msg::adjustWindowPos, msg::size,   msg::move,     msg::setFocus,
                                   msg::activate,        msg::destroy};
    // The filter leaves out other kinds, such as paint messages, so only the order of these is
    // fixed.
    EXPECT_EQ(messagesOf(h, {msg::adjustWindowPos, msg::show, msg::activate, msg::setFocus, msg::size, msg::move,
                             msg::destroy}),
              expected);
    EXPECT_FALSE(isWindow(h));
    EXPECT_EQ(queryActiveWindow(), 0u);
    EXPECT_EQ(queryFocus(), 0u);
}

TEST_F(WinTest, SizeMessageCarriesOldAndNewSize) {
    Hwnd h = makeWindow(0, 0, 0, 100, 50);
    recorded().clear();
    setWindowPos(h, 0, 0, 0, 120, 70, swp::size);
    ASSERT_EQ(messagesOf(h, {msg::size}).size(), 1u);
    auto it = std::find_if(recorded().begin(), recorded().end(), [](auto& r) { return r.msg == msg::size; });
    // Old size in the first parameter, new size in the second, each with the width in the low half
    // and the height in the high half.
    EXPECT_EQ(lowShort(it->mp1), 100);
    EXPECT_EQ(highShort(it->mp1), 50);
    EXPECT_EQ(lowShort(it->mp2), 120);
    EXPECT_EQ(highShort(it->mp2), 70);
}

TEST_F(WinTest, DestroyGoesChildrenFirst) {
    Hwnd a = makeWindow(0, 0, 0, 100, 100);
    Hwnd b = makeWindow(a, 0, 0, 50, 50);
    Hwnd c = makeWindow(b, 0, 0, 10, 10);
    Hwnd d = makeWindow(a, 50, 50, 10, 10);
    recorded().clear();
    EXPECT_TRUE(destroyWindow(a));
    std::vector<Hwnd> order;
    for (auto& r : recorded())
        if (r.msg == msg::destroy) order.push_back(r.hwnd);
    // Topmost child first (d was created last, so it is on top), each subtree
    // bottom-up, the parent last.
    EXPECT_EQ(order, (std::vector<Hwnd>{d, c, b, a}));
    for (Hwnd h : {a, b, c, d}) EXPECT_FALSE(isWindow(h));
    // The handle is dead by now, so a second destruction fails without harm.
    EXPECT_FALSE(destroyWindow(a));
}

TEST_F(WinTest, WindowWordsTextIdAndStyle) {
    Hwnd h = makeWindow(0, 0, 0, 10, 10, 0, 77);
    EXPECT_TRUE(setWindowPtr(h, 1, 0x1234));
    EXPECT_EQ(windowPtr(h, 1), 0x1234);
    EXPECT_EQ(windowPtr(h, 0), 0);
    EXPECT_FALSE(setWindowPtr(h, 2, 1)); // only two words
    EXPECT_EQ(windowId(h), 77);
    EXPECT_EQ(windowFromId(0, 77), h);
    EXPECT_TRUE(setWindowText(h, "Hello"));
    EXPECT_EQ(windowText(h), "Hello");
    EXPECT_EQ(messagesOf(h, {msg::textChanged}).size(), 1u);
    // The last argument is a mask: only the low four bits change, to 0101, and the other style
    // bits stay.
    setWindowStyle(h, 0x5, 0xF);
    EXPECT_EQ(windowStyle(h) & 0xF, 0x5u);
    EXPECT_EQ(windowClassName(h), "rec");
}

// The replacement procedure gets no context of its own, so the procedure it chains to is kept
// here. It must be set before a message other than the first private one arrives.
static WindowProc oldProc = nullptr;
static int subclassSeen = 0;
// Answers the first private message itself, so the old procedure never sees it; everything else is
// counted and passed on.
MsgResult subclassProc(Hwnd h, uint32_t m, MsgParam a, MsgParam b) {
    if (m == msg::firstPrivate) return 42;
    ++subclassSeen;
    return callWindowProc(oldProc, h, m, a, b);
}

TEST_F(WinTest, SubclassingReplacesAndChainsTheProcedure) {
    subclassSeen = 0;
    Hwnd h = makeWindow(0, 0, 0, 10, 10);
    oldProc = subclassWindow(h, subclassProc);
    EXPECT_EQ(oldProc, &recordingProc);
    recorded().clear();
    EXPECT_EQ(sendMessage(h, msg::firstPrivate, 0, 0), 42);
    EXPECT_TRUE(messagesOf(h).empty());
    sendMessage(h, msg::firstPrivate + 1, 0, 0);
    EXPECT_EQ(messagesOf(h), (std::vector<uint32_t>{msg::firstPrivate + 1}));
    EXPECT_EQ(subclassSeen, 1);
}

TEST_F(WinTest, ZOrderAndWindowFromPoint) {
    Hwnd a = makeWindow(0, 0, 0, 100, 100);
    Hwnd b = makeWindow(0, 50, 50, 100, 100);
    EXPECT_EQ(queryChildren(0), (std::vector<Hwnd>{b, a}));
    // Both windows cover this point, a from 0 to 99 and b from 50 to 149, so the topmost wins.
    EXPECT_EQ(windowFromPoint(0, {60, 60}, false), b);
    EXPECT_EQ(windowFromPoint(0, {10, 10}, false), a);
    setWindowPos(a, kHwndTop, 0, 0, 0, 0, swp::zorder);
    EXPECT_EQ(queryChildren(0), (std::vector<Hwnd>{a, b}));
    EXPECT_EQ(windowFromPoint(0, {60, 60}, false), a);
    Hwnd child = makeWindow(a, 5, 5, 10, 10);
    // With the last argument true the search goes down into children; with false it stops at the
    // top-level window. A hidden child is passed over.
    EXPECT_EQ(windowFromPoint(0, {7, 7}, true), child);
    EXPECT_EQ(windowFromPoint(0, {7, 7}, false), a);
    showWindow(child, false);
    EXPECT_EQ(windowFromPoint(0, {7, 7}, true), a);
    EXPECT_EQ(windowFromPoint(0, {700, 7}, true), 0u);
    Point p{5, 5};
    // Goes through desktop coordinates: (5, 5) in the child is (10, 10) on the desktop, and less
    // b's origin of (50, 50) that is (-40, -40). Points outside the target window are not clamped.
    mapWindowPoints(child, b, std::span<Point>(&p, 1));
    EXPECT_EQ(p, (Point{-40, -40}));
}
