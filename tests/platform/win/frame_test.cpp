// Frames: controls and layout, moving by the title bar, sizing by the
// border, minimize, maximize and restore, the system menu button.
#include <filesystem>

#include "fixture.h"
#include "platform/win/frame.h"
#include "platform/win/input.h"
#include "platform/win/sysvalues.h"

using namespace win;

namespace {

// Leaves out fcf::menu, so frames built with it have no menu child and the client starts directly
// below the title bar.
constexpr uint32_t kAllControls =
    fcf::titleBar | fcf::sysMenu | fcf::minMax | fcf::sizeBorder | fcf::vertScroll | fcf::horzScroll;

// The rectangle is relative to the window itself, so half its right and top give the middle, which
// is then mapped to the desktop coordinates that the mouse helpers take.
Point centre(Hwnd h) {
    Bounds r = windowRect(h);
    return win::test::toDesktop(h, {r.right / 2, r.top / 2});
}

} // namespace

class FrameTest : public WinTest {
protected:
    // Takes edges rather than a size: {100, 100, 500, 400} becomes position 100, 100 and size 400
    // x 300. The client is of class "rec", which SetUp has registered, so its messages are
    // recorded.
    Hwnd frame(Bounds b, uint32_t flags = kAllControls, Hwnd* client = nullptr) {
        // A local handle gives createFrame somewhere to write even when the caller passes no
        // client pointer.
        Hwnd c = 0;
        Hwnd f = createFrame({.style = ws::visible,
                              .flags = flags,
                              .title = "Data",
                              .clientClass = "rec",
                              .x = b.left,
                              .y = b.bottom,
                              .cx = gpi::widthOf(b),
                              .cy = gpi::heightOf(b)},
                             &c);
        if (client) *client = c;
        // Handles the messages that creation left queued, so a test that clears the record
        // afterwards does not find them mixed with its own.
        win::test::processPending();
        return f;
    }
};

TEST_F(FrameTest, ControlsAreChildrenLaidOutAroundTheClient) {
    Hwnd client = 0;
    Hwnd f = frame({100, 100, 500, 400}, kAllControls, &client);
    ASSERT_NE(f, 0u);
    ASSERT_NE(client, 0u);
    EXPECT_EQ(parentOf(client), f);
    EXPECT_EQ(windowFromId(f, fid::client), client);
    for (uint16_t id : {fid::sysMenu, fid::titleBar, fid::minMax, fid::vertScroll, fid::horzScroll})
        EXPECT_NE(windowFromId(f, id), 0u) << id;
    EXPECT_EQ(windowFromId(f, fid::menu), 0u);
    int32_t b = querySysValue(SysValue::sizeBorder);
    int32_t th = querySysValue(SysValue::titleBarHeight);
    int32_t sw = querySysValue(SysValue::vertScrollWidth);
    int32_t sh = querySysValue(SysValue::horzScrollHeight);
    // The client is what remains of the 400 x 300 frame: the border comes off every side, the
    // horizontal scroll bar off the bottom, the vertical one off the right and the title bar off
    // the top. Coordinates are relative to the frame and y grows upwards.
    EXPECT_EQ(windowBounds(client), (Bounds{b, b + sh, 400 - b - sw, 300 - b - th}));
    EXPECT_EQ(windowBounds(windowFromId(f, fid::titleBar)).top, 300 - b);
    // calcFrameRect agrees with the layout, both ways.
    Bounds r{100, 100, 500, 400};
    ASSERT_TRUE(calcFrameRect(f, r, true));
    // With true the call turns a frame rectangle into its client rectangle, in the coordinates it
    // was given. The frame stands at 100, 100, so the client's frame-relative bounds are shifted
    // by that much before comparing. With false it goes back the other way.
    EXPECT_EQ(r, gpi::offsetBounds(windowBounds(client), 100, 100));
    ASSERT_TRUE(calcFrameRect(f, r, false));
    EXPECT_EQ(r, (Bounds{100, 100, 500, 400}));
    // This variant works from the flags alone, without a window. The frame rectangle starts at 0,
    // 0, so no shift is needed.
    EXPECT_EQ(calcFrameRectFor(kAllControls, {0, 0, 400, 300}, true), windowBounds(client));
    // Activation belongs to the frame, while the keyboard focus goes to its client.
    EXPECT_EQ(queryActiveWindow(), f);
    EXPECT_EQ(queryFocus(), client);
    EXPECT_EQ(windowText(windowFromId(f, fid::titleBar)), "Data");
    // Text set on the frame is passed on to the title bar child.
    setWindowText(f, "Other");
    EXPECT_EQ(windowText(windowFromId(f, fid::titleBar)), "Other");
}

TEST_F(FrameTest, DraggingTheTitleBarMovesTheFrame) {
    // A client class that asks to hear of moves of its frame.
    ASSERT_TRUE(registerClass("recmove", recordingProc, cs::moveNotify, 0));
    Hwnd client = 0;
    Hwnd f = createFrame({.style = ws::visible,
                          .flags = kAllControls,
                          .title = "Data",
                          .clientClass = "recmove",
                          .x = 100,
                          .y = 100,
                          .cx = 400,
                          .cy = 300},
                         &client);
    win::test::processPending();
    Point grab = centre(windowFromId(f, fid::titleBar));
    // Drops the messages from creation, so that the checks below see only what the drag caused.
    recorded().clear();
    win::test::drag(grab, {grab.x + 37, grab.y - 21});
    // The drag is 37 right and 21 down, so both x edges grow by 37 and both y edges shrink by 21:
    // 100 becomes 137 and 79, 500 becomes 537, 400 becomes 379. The size is unchanged, hence no
    // size message at the client.
    EXPECT_EQ(windowBounds(f), (Bounds{137, 79, 537, 379}));
    EXPECT_FALSE(messagesOf(client, {msg::move}).empty());
    EXPECT_TRUE(messagesOf(client, {msg::size}).empty());
    EXPECT_EQ(queryCapture(), 0u);
    // The client now takes clicks at its new place.
    recorded().clear();
    // The point is mapped through the client's present position, and the press must come back as
    // 5, 6 in client coordinates, packed as two shorts in mp1.
    win::test::click(win::test::toDesktop(client, {5, 6}));
    auto downs = messagesOf(client, {msg::button1Down});
    ASSERT_EQ(downs.size(), 1u);
    for (auto& r : recorded())
        if (r.hwnd == client && r.msg == msg::button1Down) {
            EXPECT_EQ(lowShort(r.mp1), 5);
            EXPECT_EQ(highShort(r.mp1), 6);
        }
}

TEST_F(FrameTest, DraggingTheBorderSizesTheFrame) {
    Hwnd client = 0;
    Hwnd f = frame({100, 100, 500, 400}, kAllControls, &client);
    Bounds clientBefore = windowRect(client);
    recorded().clear();
    // The right edge, half way up.
    win::test::drag({498, 250}, {548, 250});
    EXPECT_EQ(windowBounds(f), (Bounds{100, 100, 550, 400}));
    EXPECT_EQ(windowRect(client).right, clientBefore.right + 50);
    EXPECT_EQ(messagesOf(client, {msg::size}).size(), 4u); // once for each step of the drag
    // The bottom-left corner: left and bottom edges move, the top-right stays.
    win::test::drag({101, 101}, {81, 71});
    EXPECT_EQ(windowBounds(f), (Bounds{80, 70, 550, 400}));
    // Sizing stops at the smallest frame that holds the controls.
    win::test::drag({549, 250}, {0, 250});
    EXPECT_GT(gpi::widthOf(windowBounds(f)), 60);
    EXPECT_EQ(windowBounds(f).left, 80);
    EXPECT_EQ(queryCapture(), 0u);
}

MsgResult gridTrack(Hwnd h, uint32_t m, MsgParam a, MsgParam b);
// The procedure that subclassWindow replaced. gridTrack sends every message through it, so it has
// to be set before the frame gets more messages.
static WindowProc frameDefault = nullptr;
MsgResult gridTrack(Hwnd h, uint32_t m, MsgParam a, MsgParam b) {
    // The earlier procedure runs first and the grid is put in afterwards, so its own answer cannot
    // overwrite these values. The flag is added with |= to keep the flags already set.
    MsgResult r = callWindowProc(frameDefault, h, m, a, b);
    if (m == msg::queryTrackInfo) {
        auto* ti = reinterpret_cast<TrackInfo*>(b);
        ti->gridX = 16;
        ti->gridY = 16;
        ti->flags |= tf::grid;
    }
    return r;
}

TEST_F(FrameTest, TrackInfoCanPutSizingOnAGrid) {
    Hwnd f = frame({100, 100, 500, 400});
    frameDefault = subclassWindow(f, gridTrack);
    win::test::drag({498, 250}, {498 + 40, 250});
    // The pointer moves 40, which is two and a half steps of 16. The frame grows by two whole
    // steps, 32, and not by 40.
    EXPECT_EQ(gpi::widthOf(windowBounds(f)), 400 + 32);
}

TEST_F(FrameTest, MaximizeRestoreAndMinimizeByTheButtons) {
    Hwnd client = 0;
    Hwnd f = frame({100, 100, 500, 400}, kAllControls, &client);
    Hwnd minMax = windowFromId(f, fid::minMax);
    Bounds mm = windowBounds(minMax);
    int32_t th = gpi::heightOf(mm);
    // The control holds two square buttons, each as wide as the control is high. Minimize is on
    // the left with its middle at th / 2, and maximize follows with its middle at th + th / 2.
    Point maxButton = win::test::toDesktop(minMax, {th + th / 2, th / 2});
    Point minButton = win::test::toDesktop(minMax, {th / 2, th / 2});
    win::test::click(maxButton);
    EXPECT_EQ(windowBounds(f), (Bounds{0, 0, 640, 480}));
    EXPECT_TRUE(windowStyle(f) & ws::maximized);
    // Maximized frames do not move by the title bar.
    Point grab = centre(windowFromId(f, fid::titleBar));
    win::test::drag(grab, {grab.x + 30, grab.y - 30});
    EXPECT_EQ(windowBounds(f), (Bounds{0, 0, 640, 480}));
    // Maximizing moved the control along with the frame, so the desktop point has to be worked out
    // again.
    maxButton = win::test::toDesktop(minMax, {th + th / 2, th / 2});
    win::test::click(maxButton); // now the restore button
    EXPECT_EQ(windowBounds(f), (Bounds{100, 100, 500, 400}));
    EXPECT_FALSE(windowStyle(f) & ws::maximized);
    recorded().clear();
    // minButton was computed before maximizing and is valid again, because the restore put the
    // frame back at its first bounds.
    win::test::click(minButton);
    EXPECT_TRUE(windowStyle(f) & ws::minimized);
    EXPECT_LT(gpi::heightOf(windowBounds(f)), 40);
    auto sizes = messagesOf(client, {msg::size});
    ASSERT_FALSE(sizes.empty());
    EXPECT_EQ(gpi::heightOf(windowRect(client)), 0);
    // The zeros for position and size are not applied, since the only flag is swp::restore; the
    // frame returns to the bounds it had before it was minimized.
    setWindowPos(f, 0, 0, 0, 0, 0, swp::restore);
    EXPECT_EQ(windowBounds(f), (Bounds{100, 100, 500, 400}));
    // A double click on the title bar maximizes.
    win::test::doubleClick(centre(windowFromId(f, fid::titleBar)));
    EXPECT_TRUE(windowStyle(f) & ws::maximized);
}

TEST_F(FrameTest, ClickingAFrameBehindActivatesAndRaisesIt) {
    Hwnd c1 = 0, c2 = 0;
    Hwnd f1 = frame({0, 0, 300, 300}, kAllControls, &c1);
    Hwnd f2 = frame({150, 150, 450, 450}, kAllControls, &c2);
    EXPECT_EQ(queryActiveWindow(), f2);
    // The point is near the left side of f1, clear of f2, which begins at x 150. The click
    // therefore reaches f1 although f2 is in front.
    win::test::click(win::test::toDesktop(c1, {20, 20}));
    EXPECT_EQ(queryActiveWindow(), f1);
    // Children are listed from the top down, and 0 stands for the desktop, so the front entry is
    // the topmost frame.
    EXPECT_EQ(queryChildren(0).front(), f1);
    EXPECT_EQ(queryFocus(), c1);
    // The inactive frame's title bar is drawn in the inactive colour.
    Point t2 = centre(windowFromId(f2, fid::titleBar));
    t2.x += 100;
    EXPECT_EQ(win::test::desktopPixel(t2), querySysColour(SysColour::inactiveTitle));
    // This point falls where the two frames overlap, so it shows f1's title bar only if f1 was
    // really raised over f2.
    Point t1 = win::test::toDesktop(windowFromId(f1, fid::titleBar), {150, 2});
    EXPECT_EQ(win::test::desktopPixel(t1), querySysColour(SysColour::activeTitle));
}

TEST_F(FrameTest, SystemMenuButtonClosesTheFrame) {
    Hwnd client = 0;
    Hwnd f = frame({100, 100, 400, 300}, kAllControls, &client);
    recorded().clear();
    win::test::click(centre(windowFromId(f, fid::sysMenu)));
    // Comparing the filtered list as a whole checks the order as well: close comes first, then
    // destroy, once each. The record keeps plain handles and can still be searched by client after
    // the window is gone.
    EXPECT_EQ(messagesOf(client, {msg::close, msg::destroy}), (std::vector<uint32_t>{msg::close, msg::destroy}));
    EXPECT_FALSE(isWindow(f));
}

TEST_F(FrameTest, DesktopSavesAsPng) {
    frame({20, 20, 300, 200});
    frame({120, 80, 420, 300}, fcf::titleBar | fcf::dialogBorder);
    // The process id in the name keeps test processes running at the same time from writing to one
    // file.
    auto path = std::filesystem::temp_directory_path() / ("win_desktop_" + std::to_string(::getpid()) + ".png");
    ASSERT_TRUE(win::test::saveDesktopPng(path.string()));
    EXPECT_GT(std::filesystem::file_size(path), 1000u);
    std::filesystem::remove(path);
}

TEST_F(FrameTest, AMenuBarChildGetsItsRowBelowTheTitle) {
    Hwnd client = 0;
    Hwnd f = frame({0, 0, 400, 300}, fcf::titleBar | fcf::sizeBorder | fcf::menu, &client);
    Hwnd menu = createWindow(
        {.parent = f, .owner = f, .className = "rec", .style = ws::visible, .cx = 10, .cy = 25, .id = fid::menu});
    // The menu child was added after the frame had been laid out. This message has the frame
    // arrange its children again, which keeps the menu's height of 25 but stretches its width from
    // 10 to that of the title bar.
    sendMessage(f, msg::formatFrame, 0, 0);
    Bounds title = windowBounds(windowFromId(f, fid::titleBar));
    EXPECT_EQ(windowBounds(menu).top, title.bottom);
    EXPECT_EQ(gpi::heightOf(windowBounds(menu)), 25);
    EXPECT_EQ(gpi::widthOf(windowBounds(menu)), gpi::widthOf(title));
    EXPECT_EQ(windowBounds(client).top, windowBounds(menu).bottom);
    Bounds r{0, 0, 400, 300};
    // The calculation must also subtract the row of the menu child, or it would disagree with the
    // layout just made.
    calcFrameRect(f, r, true);
    EXPECT_EQ(r, windowBounds(client));
}

// Keeps frames that come to the top behind a chosen "palette" window, as a
// frame procedure may.
static Hwnd palette = 0;
static WindowProc plainFrame = nullptr;
// Changes the request before passing it on, so the earlier procedure already sees the new place.
// Only a request that sets the z-order and asks for the top is redirected; others go through
// untouched.
MsgResult behindPalette(Hwnd h, uint32_t m, MsgParam a, MsgParam b) {
    if (m == msg::adjustWindowPos) {
        auto* wp = reinterpret_cast<WindowPos*>(a);
        if ((wp->flags & swp::zorder) && wp->behind == kHwndTop) wp->behind = palette;
    }
    return callWindowProc(plainFrame, h, m, a, b);
}

TEST_F(FrameTest, AdjustWindowPosCanRedirectTheZOrder) {
    Hwnd doc = frame({0, 0, 300, 300});
    palette = frame({250, 250, 350, 350}, fcf::titleBar | fcf::border);
    Hwnd other = frame({100, 0, 400, 200});
    // Subclassed only after all three frames exist, when the order from the top is other, palette,
    // doc. Activating doc would normally lift it to the front. With the redirect it stays last,
    // yet still becomes the active window.
    plainFrame = subclassWindow(doc, behindPalette);
    setActiveWindow(doc);
    EXPECT_EQ(queryActiveWindow(), doc);
    // The frame went directly behind the palette, not to the top.
    auto order = queryChildren(0);
    EXPECT_EQ(order, (std::vector<Hwnd>{other, palette, doc}));
}

// A smaller desktop (the program's window made smaller): a sizable frame
// that would reach past its right or bottom edge ends at that edge, keeping
// its top-left corner; a frame without a sizing border and one that fits
// keep their size; all keep their place from the top. Larger again, nothing
// grows.
TEST_F(FrameTest, ASmallerDesktopCutsSizableFramesAtItsEdges) {
    Hwnd client = 0;
    Hwnd big = frame({40, 60, 600, 440}, kAllControls, &client);                // 560 x 380
    Hwnd fixed = frame({300, 20, 620, 200}, fcf::titleBar | fcf::dialogBorder); // 320 x 180
    Hwnd small = frame({20, 300, 220, 460}, kAllControls);                      // near the top
    const int32_t clientWidth = gpi::widthOf(windowRect(client));
    ASSERT_TRUE(win::test::resizeDesktop(400, 300)); // from 640 x 480
    win::test::processPending();
    // 180 lower: the tops are 440 - 180 = 260, 200 - 180 = 20, 460 - 180 = 280.
    EXPECT_EQ(windowBounds(big), (Bounds{40, 0, 400, 260})) << "ends at the right and bottom edges";
    EXPECT_EQ(gpi::widthOf(windowRect(client)), clientWidth - 200) << "the client follows";
    EXPECT_EQ(windowBounds(fixed), (Bounds{300, -160, 620, 20})) << "not sizable: only moved";
    EXPECT_EQ(windowBounds(small), (Bounds{20, 120, 220, 280})) << "fits: only moved";
    ASSERT_TRUE(win::test::resizeDesktop(640, 480));
    win::test::processPending();
    // Growing back adds 180 to both y edges: 0 becomes 180 and 260 becomes 440. The right edge
    // stays at 400, so the part that was cut off does not return.
    EXPECT_EQ(windowBounds(big), (Bounds{40, 180, 400, 440}));
    EXPECT_EQ(windowBounds(small), (Bounds{20, 300, 220, 460}));
}
