// System values and colours, pointer shapes, owned windows, the help key.
#include "fixture.h"
#include "platform/win/frame.h"
#include "platform/win/input.h"
#include "platform/win/paint.h"
#include "platform/win/pointer.h"
#include "platform/win/sysvalues.h"

using namespace win;

TEST_F(WinTest, SystemValuesFollowTheDesktopAndTellTopLevelWindows) {
    EXPECT_EQ(querySysValue(SysValue::screenWidth), 640);
    EXPECT_EQ(querySysValue(SysValue::screenHeight), 480);
    EXPECT_GT(querySysValue(SysValue::dialogUnitX), 3);
    EXPECT_GT(querySysValue(SysValue::dialogUnitY), querySysValue(SysValue::dialogUnitX));
    // The screen size follows the desktop surface, so a caller cannot set it.
    EXPECT_FALSE(setSysValue(SysValue::screenWidth, 100));
    Hwnd top = makeWindow(0, 0, 0, 10, 10);
    Hwnd child = makeWindow(top, 0, 0, 5, 5);
    int32_t old = querySysValue(SysValue::doubleClickTime);
    ASSERT_TRUE(setSysValue(SysValue::doubleClickTime, 250));
    EXPECT_EQ(querySysValue(SysValue::doubleClickTime), 250);
    // Only the top-level window is told; a child that needs the new value has to hear of it from
    // its parent.
    EXPECT_EQ(messagesOf(top, {msg::sysValueChanged}).size(), 1u);
    EXPECT_TRUE(messagesOf(child, {msg::sysValueChanged}).empty());
    setSysValue(SysValue::doubleClickTime, old);
}

TEST_F(WinTest, ChangingASystemColourRepaintsTheDesktop) {
    Hwnd top = makeWindow(0, 0, 0, 10, 10);
    gpi::Colour old = querySysColour(SysColour::desktop);
    // The point lies outside the 10 by 10 window, so it shows the bare desktop before and after
    // the change.
    EXPECT_EQ(win::test::desktopPixel({300, 300}), old);
    setSysColour(SysColour::desktop, 0x123456);
    EXPECT_EQ(messagesOf(top, {msg::sysColourChanged}).size(), 1u);
    EXPECT_EQ(win::test::desktopPixel({300, 300}), 0x123456u);
    setSysColour(SysColour::desktop, old);
}

TEST_F(WinTest, PointersSystemAndOwn) {
    EXPECT_EQ(queryPointer(), sptr::arrow);
    EXPECT_TRUE(setPointer(sptr::wait));
    EXPECT_EQ(queryPointer(), sptr::wait);
    // An unknown handle is refused and the pointer in use stays.
    EXPECT_FALSE(setPointer(999));
    EXPECT_EQ(queryPointer(), sptr::wait);
    // One bit for a pixel: 32 pixels take 4 bytes a row, and 32 rows make 128 bytes for each of
    // image and mask.
    std::vector<uint8_t> image(4 * 32, 0x0F), mask(4 * 32, 0xFF);
    Pointer own = createPointer(32, 32, 5, 40, image, mask);
    ASSERT_NE(own, 0u);
    EXPECT_EQ(pointerImage(own)->hotY, 31); // kept inside the image
    // Only 10 of the 128 bytes are there, so no pointer is made and the answer is 0.
    EXPECT_EQ(createPointer(32, 32, 0, 0, std::span(image).first(10), mask), 0u);
    EXPECT_TRUE(setPointer(own));
    EXPECT_EQ(queryPointer(), own);
    // Destroying the pointer in use must not leave its handle current: the arrow takes over, and
    // the old handle finds no image.
    destroyPointer(own);
    EXPECT_EQ(queryPointer(), sptr::arrow);
    EXPECT_EQ(pointerImage(own), nullptr);
}

TEST_F(WinTest, HoveringASizingBorderShowsTheSizePointer) {
    Hwnd f = createFrame({.style = ws::visible,
                          .flags = fcf::titleBar | fcf::sizeBorder,
                          .clientClass = "rec",
                          .x = 100,
                          .y = 100,
                          .cx = 200,
                          .cy = 200},
                         nullptr);
    ASSERT_NE(f, 0u);
    // The frame covers 100 to 299 both ways. x 298 is on its right border, y 101 on its bottom
    // one, since y grows upwards, and (101, 101) is the bottom left corner, hence the diagonal
    // from south-west to north-east.
    win::test::movePointer({298, 200});
    EXPECT_EQ(queryPointer(), sptr::sizeWE);
    win::test::movePointer({200, 101});
    EXPECT_EQ(queryPointer(), sptr::sizeNS);
    win::test::movePointer({101, 101});
    EXPECT_EQ(queryPointer(), sptr::sizeNESW);
    win::test::movePointer({200, 180}); // over the client: the arrow again
    EXPECT_EQ(queryPointer(), sptr::arrow);
}

TEST_F(WinTest, OwnedWindowsStayAboveTheirOwnerAndTakeItsClicks) {
    Hwnd owner = makeWindow(0, 0, 0, 300, 300);
    Hwnd other = makeWindow(0, 400, 0, 100, 100);
    Hwnd box = createWindow(
        {.owner = owner, .className = "rec", .style = ws::visible, .x = 50, .y = 50, .cx = 100, .cy = 100});
    // Activating the other window first makes the owner's activation a real change. The owner
    // comes forward, yet its owned window must still be listed before it, as the list starts with
    // the topmost.
    setActiveWindow(other);
    setActiveWindow(owner);
    auto order = queryChildren(0);
    EXPECT_EQ(order[0], box);
    EXPECT_EQ(order[1], owner);
    // While the owner is disabled, a click on it brings the owned window up.
    enableWindow(owner, false);
    setActiveWindow(other);
    recorded().clear();
    // This point is inside the owner but outside the owned window, which covers 50 to 149. With
    // `other` active beforehand, the box can only be active through this click.
    win::test::click({250, 250});
    EXPECT_TRUE(messagesOf(owner, {msg::button1Down}).empty());
    EXPECT_EQ(queryActiveWindow(), box);
}

TEST_F(WinTest, UnhandledF1InAFrameIsTheHelpKey) {
    Hwnd client = 0;
    createFrame(
        {.style = ws::visible, .flags = fcf::titleBar, .clientClass = "rec", .x = 0, .y = 0, .cx = 200, .cy = 200},
        &client);
    // Keys go to the focus window, so the test means nothing unless the client has the focus. The
    // key it leaves unhandled comes back to it as a help message.
    ASSERT_EQ(queryFocus(), client);
    recorded().clear();
    win::test::pressKey(vk::f1);
    EXPECT_EQ(messagesOf(client, {msg::help}).size(), 1u);
}
