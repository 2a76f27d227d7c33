// The x11 presenter under a virtual X server: input through XTest reaches
// windows as messages; the window shows the desktop image; the desktop
// follows the X window's size.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include "platform/gpi/surface.h"
#include "platform/win/frame.h"
#include "platform/win/input.h"
#include "platform/win/input_event.h"
#include "platform/win/msgbox.h"
#include "platform/win/paint.h"
#include "platform/win/queue.h"
#include "platform/win/sysvalues.h"
#include "platform/win/system.h"
#include "platform/win/test.h"
#include "platform/win/window.h"

// Last: Xlib defines macros that clash with names above.
#include "tests/support/x11_pump.h"
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

using namespace win;

using x11test::findWindowNamed;
using x11test::pumpUntil;

namespace {

struct Seen {
    uint32_t msg;
    MsgParam mp1, mp2;
};
std::vector<Seen> seen;

MsgResult clientProc(Hwnd h, uint32_t m, MsgParam a, MsgParam b) {
    seen.push_back({m, a, b});
    return defWindowProc(h, m, a, b);
}

bool has(uint32_t m) {
    for (auto& s : seen)
        if (s.msg == m) return true;
    return false;
}

} // namespace

TEST(X11Presenter, ClickAndKeyArriveAsMessagesAtClientCoordinates) {
    const char* display = std::getenv("DISPLAY");
    ASSERT_TRUE(display && *display) << "run under a virtual X server (tests/support/own_xvfb.sh)";
    ASSERT_TRUE(initWindowSystem(PresenterKind::x11, 640, 480));
    EXPECT_EQ(activePresenter(), PresenterKind::x11);
    ASSERT_TRUE(registerClass("x11client", clientProc, 0, 0));
    Hwnd client = 0;
    Hwnd frame = createFrame({.style = ws::visible,
                              .flags = fcf::titleBar | fcf::sysMenu | fcf::sizeBorder,
                              .title = "X11",
                              .clientClass = "x11client",
                              .x = 100,
                              .y = 100,
                              .cx = 300,
                              .cy = 200},
                             &client);
    ASSERT_NE(frame, 0u);

    Display* d = XOpenDisplay(nullptr);
    ASSERT_NE(d, nullptr);
    int ev, er, major, minor;
    ASSERT_TRUE(XTestQueryExtension(d, &ev, &er, &major, &minor));
    ::Window w = 0;
    ASSERT_TRUE(pumpUntil([&] {
        w = findWindowNamed(d, DefaultRootWindow(d), "Qavo");
        if (!w) return false;
        XWindowAttributes a;
        XGetWindowAttributes(d, w, &a);
        return a.map_state == IsViewable;
    }));
    int rx = 0, ry = 0;
    ::Window child;
    XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &rx, &ry, &child);

    // A click at client point (30, 40), counted from the client's bottom-left corner.
    Point target = win::test::toDesktop(client, {30, 40});
    seen.clear();
    XTestFakeMotionEvent(d, -1, rx + target.x, ry + (480 - 1 - target.y), 0);
    XTestFakeButtonEvent(d, 1, True, 0);
    XTestFakeButtonEvent(d, 1, False, 0);
    XFlush(d);
    ASSERT_TRUE(pumpUntil([] { return has(msg::button1Up); }));
    bool found = false;
    for (auto& s : seen) {
        if (s.msg != msg::button1Down) continue;
        found = true;
        EXPECT_EQ(lowShort(s.mp1), 30);
        EXPECT_EQ(highShort(s.mp1), 40);
    }
    EXPECT_TRUE(found);
    EXPECT_EQ(queryFocus(), client);

    // The wheel's notches (X's buttons 4 and 5, 6 and 7 sideways) reach the
    // window under the pointer: one message a notch, with its direction.
    seen.clear();
    for (unsigned b : {5u, 4u, 7u}) {
        XTestFakeButtonEvent(d, b, True, 0);
        XTestFakeButtonEvent(d, b, False, 0);
    }
    XFlush(d);
    ASSERT_TRUE(pumpUntil([] { return has(msg::hWheel); }));
    std::vector<std::pair<uint32_t, int16_t>> notches;
    for (auto& s : seen)
        if (s.msg == msg::wheel || s.msg == msg::hWheel) {
            notches.emplace_back(s.msg, lowShort(s.mp2));
            EXPECT_EQ(lowShort(s.mp1), 30);
            EXPECT_EQ(highShort(s.mp1), 40);
        }
    EXPECT_EQ(notches,
              (std::vector<std::pair<uint32_t, int16_t>>{{msg::wheel, -1}, {msg::wheel, 1}, {msg::hWheel, -1}}));
    EXPECT_FALSE(has(msg::button1Down)) << "a notch is no click";

    // A key press reaches the focus window as a character.
    seen.clear();
    KeyCode a = XKeysymToKeycode(d, XK_a);
    XTestFakeKeyEvent(d, a, True, 0);
    XTestFakeKeyEvent(d, a, False, 0);
    XFlush(d);
    ASSERT_TRUE(pumpUntil([] {
        for (auto& s : seen)
            if (s.msg == msg::character && (lowUShort(s.mp1) & kc::keyUp)) return true;
        return false;
    }));
    EXPECT_EQ(lowUShort(seen.front().mp2), 'a');

    // The X window shows the desktop image: the active title bar's colour.
    Point title = win::test::toDesktop(windowFromId(frame, fid::titleBar), {150, 5});
    bool shown = pumpUntil([&] {
        XImage* img = XGetImage(d, w, title.x, 480 - 1 - title.y, 1, 1, AllPlanes, ZPixmap);
        if (!img) return false;
        unsigned long px = XGetPixel(img, 0, 0) & 0xFFFFFF;
        XDestroyImage(img);
        return px == querySysColour(SysColour::activeTitle);
    });
    EXPECT_TRUE(shown);

    // The desktop follows the window's size, and a maximized frame with it.
    Hwnd other = createFrame({.style = ws::visible,
                              .flags = fcf::titleBar | fcf::maxButton | fcf::sizeBorder,
                              .clientClass = "x11client",
                              .x = 10,
                              .y = 10,
                              .cx = 100,
                              .cy = 100},
                             nullptr);
    setWindowPos(other, 0, 0, 0, 0, 0, swp::maximize);
    EXPECT_EQ(windowBounds(other), (Bounds{0, 0, 640, 480}));
    XResizeWindow(d, w, 800, 600);
    XFlush(d);
    EXPECT_TRUE(pumpUntil([] { return querySysValue(SysValue::screenWidth) == 800; }));
    EXPECT_EQ(querySysValue(SysValue::screenHeight), 600);
    EXPECT_EQ(windowBounds(other), (Bounds{0, 0, 800, 600}));
    destroyWindow(other);
    setActiveWindow(frame);

    // The system message box shows and takes the keyboard; Enter presses its
    // default button, and the owner is enabled again afterwards.
    KeyCode ret = XKeysymToKeycode(d, XK_Return);
    XTestFakeKeyEvent(d, ret, True, 0);
    XTestFakeKeyEvent(d, ret, False, 0);
    XFlush(d);
    EXPECT_EQ(messageBox(client, "Save the changes?", "Qavo", mb::yesNo | mb::defButton2 | mb::iconQuestion), mbid::no);
    EXPECT_TRUE(isWindowEnabled(frame));
    EXPECT_EQ(queryActiveWindow(), frame);

    XCloseDisplay(d);
    termWindowSystem();
}

TEST(X11Presenter, LabelledBoxAnswersEnterEscAndArrowKeys) {
    ASSERT_FALSE(isWindowSystemRunning());
    // The X server resets when its last client has gone; it takes new ones again soon after.
    bool started = false;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!started && std::chrono::steady_clock::now() < until) {
        started = initWindowSystem(PresenterKind::x11, 640, 480);
        if (!started) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(started);
    const std::vector<std::string> labels{"Yes", "No", "*Cancel*"};
    auto key = [](uint16_t vkey) {
        InputEvent e;
        e.kind = InputKind::keyDown;
        e.vkey = vkey;
        queueInput(e);
        e.kind = InputKind::keyUp;
        queueInput(e);
    };
    // The keys wait in the queue until the box has the focus.
    key(vk::enter);
    EXPECT_EQ(labelledMessageBox(0, "Save the changes?", "Qavo", labels, 1, 2), 1);
    key(vk::esc);
    EXPECT_EQ(labelledMessageBox(0, "Save the changes?", "Qavo", labels, 1, 2), 2);
    key(vk::esc);
    EXPECT_EQ(labelledMessageBox(0, "Go on?", "Qavo", labels, 0, -1), -2);
    key(vk::right);
    key(vk::enter);
    EXPECT_EQ(labelledMessageBox(0, "Go on?", "Qavo", labels, 0, -1), 1);
    // Another thread's box is shown by the GUI thread and answered there.
    std::atomic<int32_t> answer{-100};
    std::thread worker([&] { answer = labelledMessageBox(0, "From a worker", "Qavo", labels, 0, -1); });
    // The keys are queued once the worker's request waits, before the GUI
    // thread takes it and runs the box.
    auto until2 = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (pendingSendCount() == 0 && std::chrono::steady_clock::now() < until2)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    key(vk::right);
    key(vk::right);
    key(vk::enter);
    ASSERT_TRUE(pumpUntil([&] { return answer != -100; }));
    worker.join();
    EXPECT_EQ(answer, 2) << "not the default: the box was shown";
    termWindowSystem();
}

namespace {

// Paints bands of 7 pixels, each another colour, shifted by window word 0:
// a part copied from the wrong row, column or size shows.
MsgResult bandsProc(Hwnd h, uint32_t m, MsgParam a, MsgParam b) {
    if (m == msg::paint) {
        Bounds area;
        gpi::PresSpace* ps = beginPaint(h, &area);
        const Bounds all = windowRect(h);
        const auto shift = static_cast<uint32_t>(windowPtr(h, 0));
        for (int32_t x = 0; x < all.right; x += 7) {
            const auto i = static_cast<uint32_t>(x / 7) + shift;
            gpi::setColour(ps, static_cast<gpi::Colour>((i * 0x3B1F5Du) & 0xFFFFFFu));
            gpi::fillRect(ps, {x, 0, x + 7, all.top / 2});
            gpi::setColour(ps, static_cast<gpi::Colour>((i * 0x1D2B47u + 0x804020u) & 0xFFFFFFu));
            gpi::fillRect(ps, {x, all.top / 2, x + 7, all.top});
        }
        endPaint(ps);
        return 0;
    }
    if (m == msg::eraseBackground) return 0;
    return defWindowProc(h, m, a, b);
}

// The pixels of the X window that differ from the desktop image.
int64_t pixelsUnlikeTheDesktop(Display* d, ::Window w) {
    gpi::Surface* s = desktopSurface();
    const int32_t width = gpi::surfaceWidth(s), height = gpi::surfaceHeight(s);
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, w, &a) || a.width != width || a.height != height) return -1;
    XImage* img =
        XGetImage(d, w, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (!img) return -1;
    int32_t stride = 0;
    const uint8_t* rows = gpi::surfaceRows(s, &stride);
    int64_t differ = 0;
    for (int32_t y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(rows + static_cast<ptrdiff_t>(y) * stride);
        for (int32_t x = 0; x < width; ++x)
            if ((XGetPixel(img, x, y) & 0xFFFFFF) != (row[x] & 0xFFFFFF)) ++differ;
    }
    XDestroyImage(img);
    return differ;
}

bool startX11(int32_t w, int32_t h) {
    // The X server resets when its last client has gone; it takes new ones again soon after.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < until) {
        if (initWindowSystem(PresenterKind::x11, w, h)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

} // namespace

// The window shows the desktop image pixel for pixel, from a shared-memory
// image where the server offers one and from plain image pushes otherwise:
// after the first paint, after a repaint of a small part under an
// overlapping window, and after the window grew.
TEST(X11Presenter, WindowShowsTheDesktopImageWithAndWithoutSharedMemory) {
    ASSERT_FALSE(isWindowSystemRunning());
    for (const bool shared : {true, false}) {
        SCOPED_TRACE(shared ? "shared memory" : "plain pushes");
        win::test::allowX11SharedMemory(shared);
        ASSERT_TRUE(startX11(640, 480));
        ASSERT_TRUE(registerClass("bands", bandsProc, 0, 1));
        Hwnd lower = createWindow({.className = "bands", .style = ws::visible, .x = 13, .y = 17, .cx = 411, .cy = 303});
        Hwnd upper =
            createWindow({.className = "bands", .style = ws::visible, .x = 201, .y = 99, .cx = 397, .cy = 251});
        ASSERT_NE(lower, 0u);
        ASSERT_NE(upper, 0u);
        setWindowPtr(upper, 0, 5);

        Display* d = XOpenDisplay(nullptr);
        ASSERT_NE(d, nullptr);
        ::Window w = 0;
        ASSERT_TRUE(pumpUntil([&] {
            w = findWindowNamed(d, DefaultRootWindow(d), "Qavo");
            return w && pixelsUnlikeTheDesktop(d, w) == 0;
        })) << pixelsUnlikeTheDesktop(d, w)
            << " pixels differ after the first paint";
        EXPECT_EQ(win::test::x11SharesMemory(), shared);

        // A small part of the lower window, partly under the upper one.
        setWindowPtr(lower, 0, 3);
        const Bounds part{150, 40, 263, 129};
        invalidateRect(lower, &part, false);
        EXPECT_TRUE(pumpUntil([&] { return pixelsUnlikeTheDesktop(d, w) == 0; }))
            << pixelsUnlikeTheDesktop(d, w) << " pixels differ after a repaint of a part";

        // A larger window: a larger image to show it from.
        XResizeWindow(d, w, 771, 555);
        XFlush(d);
        EXPECT_TRUE(pumpUntil([&] {
            return querySysValue(SysValue::screenWidth) == 771 && pixelsUnlikeTheDesktop(d, w) == 0;
        })) << pixelsUnlikeTheDesktop(d, w)
            << " pixels differ after the window grew";
        EXPECT_EQ(win::test::x11SharesMemory(), shared);

        XCloseDisplay(d);
        termWindowSystem();
    }
    win::test::allowX11SharedMemory(true);
}

namespace {

bool isViewable(Display* d, ::Window w) {
    XWindowAttributes a;
    return XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable;
}

// Looks for the presenter's window without pumping the window system.
::Window findQavoUnpumped(Display* d) {
    for (int i = 0; i < 500; ++i) {
        if (::Window w = findWindowNamed(d, DefaultRootWindow(d), "Qavo")) return w;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return 0;
}

} // namespace

// The window stays unmapped while the program starts and maps once the
// program has painted and has nothing more to do, showing the painted
// desktop at once; a start that keeps presenting changes (a progress box)
// maps it all the same after a while.
TEST(X11Presenter, WindowMapsOncePaintedAndShowsTheDesktopAtOnce) {
    ASSERT_FALSE(isWindowSystemRunning());
    ASSERT_TRUE(startX11(640, 480));
    ASSERT_TRUE(registerClass("bands", bandsProc, 0, 1));
    ASSERT_NE(createWindow({.className = "bands", .style = ws::visible, .x = 31, .y = 29, .cx = 377, .cy = 283}), 0u);
    Display* d = XOpenDisplay(nullptr);
    ASSERT_NE(d, nullptr);
    ::Window w = findQavoUnpumped(d);
    ASSERT_NE(w, 0u);
    EXPECT_FALSE(isViewable(d, w)) << "mapped before the start was painted";
    // One round of the loop: the paint, then the idle presenter maps.
    win::test::processPending();
    bool shown = false;
    for (int i = 0; i < 200 && !shown; ++i) {
        shown = isViewable(d, w) && pixelsUnlikeTheDesktop(d, w) == 0;
        if (!shown) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(shown) << "the mapped window does not show the painted desktop without further pumping";
    XCloseDisplay(d);
    termWindowSystem();

    // Busy: paints and presents, never idle.
    ASSERT_TRUE(startX11(640, 480));
    ASSERT_TRUE(registerClass("bands", bandsProc, 0, 1));
    Hwnd busy = createWindow({.className = "bands", .style = ws::visible, .x = 31, .y = 29, .cx = 377, .cy = 283});
    ASSERT_NE(busy, 0u);
    d = XOpenDisplay(nullptr);
    ASSERT_NE(d, nullptr);
    w = findQavoUnpumped(d);
    ASSERT_NE(w, 0u);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!isViewable(d, w) && std::chrono::steady_clock::now() < until) {
        setWindowPtr(busy, 0, static_cast<MsgParam>(windowPtr(busy, 0) + 1));
        invalidateRect(busy, nullptr, false);
        showChangesNow();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(isViewable(d, w)) << "a start that keeps presenting never maps its window";
    XCloseDisplay(d);
    termWindowSystem();
}

// A focus request that the server refuses (its window is unmapped by the
// time the request arrives, as when a window manager or another program
// unmaps it) leaves the program running: Xlib's default handler would end
// the process.
TEST(X11Presenter, AFocusTheServerRefusesEndsNothing) {
    ASSERT_FALSE(isWindowSystemRunning());
    ASSERT_TRUE(startX11(320, 240));
    Display* d = XOpenDisplay(nullptr);
    ASSERT_NE(d, nullptr);
    ::Window unmapped = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 40, 30, 0, 0, 0);
    XSetInputFocus(d, unmapped, RevertToParent, CurrentTime);
    XSync(d, False);
    XDestroyWindow(d, unmapped);
    XSync(d, False);
    XCloseDisplay(d);
    EXPECT_TRUE(isWindowSystemRunning());
    termWindowSystem();
}
