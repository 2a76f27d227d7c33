// The window library on the x11 presenter under a virtual X server: the
// warning tone rings the X bell, files arrive from another X client by the
// X11 drag protocol and leave for one, and a message box looks as it should
// and ends at the first click on its button.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "framework/base/alert.h"
#include "framework/windows/canvas.h"
#include "framework/windows/dragdrop.h"
#include "framework/windows/form.h"
#include "framework/windows/hintnote.h"
#include "framework/windows/window.h"
#include "framework/windows/windowmessages.h"
#include "platform/gpi/ps.h"
#include "platform/gpi/surface.h"
#include "platform/win/input.h"
#include "platform/win/messages.h"
#include "platform/win/queue.h"
#include "platform/win/sysvalues.h"
#include "platform/win/system.h"
#include "platform/win/test.h"
#include "platform/win/timer.h"
#include "platform/win/window.h"
#include "tests/framework/testlibrary.h"

// Last: Xlib defines macros that clash with names above.
#include "tests/support/x11_pump.h"
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

using x11test::findWindowNamed;
using x11test::pumpUntil;

namespace {

const char* kMessages = R"(strings 0x0A05
0x0001 "3@The file could not be read.@OK@0@"
0x0002 "1@Save the changes to the table?@Yes|No|*Cancel@0@"
)";

// A dialog of two entry fields and a Close button (item 3) that ends it.
const char* kTestForms = R"(resource TESTPLAIN
tree
item kind=0 sub=20 x=0 y=0 w=30 h=8
  item sub=29 flags=0x0009 x=2 y=1 w=20 h=1 text="" tmpl="" valid="XXXXXXXXXXXXXXXXXXXXXXXXXXXXXX"
  item sub=29 flags=0x0009 x=2 y=3 w=20 h=1 text="" tmpl="" valid="XXXXXXXXXXXXXXXXXXXXXXXXXXXXXX"
  item sub=26 flags=0x0005 x=2 y=5 w=10 h=1 text="Close"
)";

// What the document window's handler hears of drags.
struct DropLog {
    std::vector<std::pair<intptr_t, intptr_t>> overs;
    std::vector<std::pair<std::string, intptr_t>> drops;
    int presses = 0;
};
DropLog dropLog;

int32_t dropHandler(QplWindow*, int32_t msg, intptr_t mp1, intptr_t mp2) {
    if (msg == qplmsg::dragOver) dropLog.overs.emplace_back(mp1, mp2);
    if (msg == qplmsg::drop) dropLog.drops.emplace_back(reinterpret_cast<const char*>(mp1), mp2);
    if (msg == qplmsg::mouseButton && reinterpret_cast<QplMouseEvent*>(mp1)->down) ++dropLog.presses;
    return 1;
}

Atom atom(Display* d, const char* name) { return XInternAtom(d, name, False); }

void sendClient(Display* d, Window to, Atom type, long l0, long l1, long l2, long l3, long l4) {
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = to;
    ev.xclient.message_type = type;
    ev.xclient.format = 32;
    long l[5] = {l0, l1, l2, l3, l4};
    for (int i = 0; i < 5; ++i) ev.xclient.data.l[i] = l[i];
    XSendEvent(d, to, False, NoEventMask, &ev);
    XFlush(d);
}

class X11LibTest : public ::testing::Test {
protected:
    Display* d = nullptr; // the test's own connection, another X client
    ::Window qavo = 0;
    QplWindow* main = nullptr;

    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        ASSERT_TRUE(display && *display) << "run under a virtual X server (tests/support/own_xvfb.sh)";
        // A connection held for the whole program: the X server resets when
        // its last client leaves, and a test starting meanwhile finds no display.
        static Display* keeper = XOpenDisplay(nullptr);
        ASSERT_NE(keeper, nullptr);
        ASSERT_EQ(initWindowLibrary("qavo-test"), 1);
        ASSERT_EQ(win::activePresenter(), win::PresenterKind::x11);
        main = createWindow(nullptr, 0, qpltype::main, 0, "main", dropHandler, nullptr, 1);
        d = XOpenDisplay(nullptr);
        ASSERT_NE(d, nullptr);
        ASSERT_TRUE(pumpUntil([&] { return (qavo = findWindowNamed(d, DefaultRootWindow(d), "Qavo")) != 0; }));
        dropLog = DropLog{};
    }
    void TearDown() override {
        if (d) XCloseDisplay(d);
        termWindowLibrary();
    }
    QplWindow* openDocument(Rect client) {
        QplWindow* w =
            createWindow(nullptr, 0x1 | 0x10 | 0x400, qpltype::document, 7, "/data/t.qgf", dropHandler, nullptr, 0);
        showWindow(w, &client);
        win::test::processPending();
        return w;
    }
    // A point of a client (y from the top) on the desktop.
    win::Point onClientPoint(QplWindow* w, int32_t x, int32_t y) {
        int16_t cw, ch;
        getWindowSize(w, &cw, &ch);
        return win::test::toDesktop(w->clientHwnd, {x, ch - 1 - y});
    }
    // A desktop point on the root window.
    std::pair<int, int> rootOf(win::Point p) {
        int32_t h = win::querySysValue(win::SysValue::screenHeight);
        int rx = 0, ry = 0;
        ::Window child;
        XTranslateCoordinates(d, qavo, DefaultRootWindow(d), p.x, h - 1 - p.y, &rx, &ry, &child);
        return {rx, ry};
    }
};

} // namespace

TEST_F(X11LibTest, TheWarningToneRingsTheXBellWithItsPitchAndDuration) {
    int event = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
    Display* listener = XkbOpenDisplay(nullptr, &event, &error, &major, &minor, nullptr);
    ASSERT_NE(listener, nullptr);
    XkbSelectEvents(listener, XkbUseCoreKbd, XkbBellNotifyMask, XkbBellNotifyMask);
    XSync(listener, False);
    XKeyboardState before;
    XGetKeyboardControl(d, &before);
    TestLibrary lib(kMessages);
    ASSERT_EQ(lib.opened, 1);
    // The boxes run as forms here; Enter answers each.
    auto answered = [&](auto show) {
        win::test::queueKey(win::vk::newline);
        show();
    };
    answered([] { alertMessage(0x0A050001); });
    answered([] { showMessage(0x0A050001, 1); });
    answered([] { askMessage(0x0A050001); });
    answered([] { showMessage(0x0A050001, 0); });
    std::vector<std::pair<int, int>> bells;
    x11test::pumpFor(std::chrono::milliseconds(500));
    XSync(listener, False);
    while (XPending(listener)) {
        XEvent e;
        XNextEvent(listener, &e);
        auto* x = reinterpret_cast<XkbEvent*>(&e);
        if (e.type == event && x->any.xkb_type == XkbBellNotify) bells.emplace_back(x->bell.pitch, x->bell.duration);
    }
    EXPECT_EQ(bells, (std::vector<std::pair<int, int>>{{1380, 100}, {1380, 100}}));
    XKeyboardState after;
    XGetKeyboardControl(d, &after);
    EXPECT_EQ(after.bell_pitch, before.bell_pitch) << "the bell's settings are given back";
    EXPECT_EQ(after.bell_duration, before.bell_duration);
    XCloseDisplay(listener);
}

// The program starts its window system before the window library (its
// window takes a size that fits the screen): its window takes drops too.
TEST(X11LibStart, TheWindowOfAWindowSystemStartedFirstTakesDrops) {
    ASSERT_TRUE(win::initWindowSystem(win::PresenterKind::automatic));
    ASSERT_EQ(win::activePresenter(), win::PresenterKind::x11);
    ASSERT_EQ(initWindowLibrary("qavo-test"), 1);
    ASSERT_NE(createWindow(nullptr, 0, qpltype::main, 0, "main", dropHandler, nullptr, 1), nullptr);
    Display* d = XOpenDisplay(nullptr);
    ASSERT_NE(d, nullptr);
    ::Window qavo = 0;
    ASSERT_TRUE(pumpUntil([&] { return (qavo = findWindowNamed(d, DefaultRootWindow(d), "Qavo")) != 0; }));
    Atom type;
    int format;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    ASSERT_EQ(
        XGetWindowProperty(d, qavo, atom(d, "XdndAware"), 0, 1, False, XA_ATOM, &type, &format, &count, &after, &data),
        Success);
    EXPECT_EQ(count, 1u) << "the window says nothing of taking drops";
    if (data) XFree(data);
    XCloseDisplay(d);
    termWindowLibrary();
}

TEST_F(X11LibTest, FilesDraggedFromAnotherProgramArriveInCodePage850) {
    QplWindow* w = openDocument({100, 100, 400, 300});
    Atom aware = atom(d, "XdndAware"), enter = atom(d, "XdndEnter"), position = atom(d, "XdndPosition"),
         status = atom(d, "XdndStatus"), drop = atom(d, "XdndDrop"), finished = atom(d, "XdndFinished"),
         leave = atom(d, "XdndLeave"), selection = atom(d, "XdndSelection"), uriList = atom(d, "text/uri-list"),
         copy = atom(d, "XdndActionCopy"), move = atom(d, "XdndActionMove");
    // The program's window says it takes drops.
    Atom type;
    int format;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    ASSERT_EQ(XGetWindowProperty(d, qavo, aware, 0, 1, False, XA_ATOM, &type, &format, &count, &after, &data), Success);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(*reinterpret_cast<Atom*>(data), 5u);
    XFree(data);

    ::Window source = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 10, 10, 0, 0, 0);
    XSetSelectionOwner(d, selection, source, CurrentTime);
    const std::string uris = "file:///tmp/drop/a.qtf\r\nfile://localhost/tmp/drop/Ma%C3%9F.qtf\r\n";
    win::Point at = onClientPoint(w, 40, 50);
    auto [rx, ry] = rootOf(at);
    // Runs the source side until `done`: answers requests for the files,
    // collects the program's status and finish messages.
    long statusFlags = -1, finishedFlags = -1;
    auto pump = [&](const std::function<bool()>& done) {
        return pumpUntil([&] {
            while (XPending(d)) {
                XEvent e;
                XNextEvent(d, &e);
                if (e.type == SelectionRequest) {
                    XSelectionRequestEvent& r = e.xselectionrequest;
                    XChangeProperty(d, r.requestor, r.property, uriList, 8, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(uris.data()), static_cast<int>(uris.size()));
                    XEvent reply{};
                    reply.xselection.type = SelectionNotify;
                    reply.xselection.requestor = r.requestor;
                    reply.xselection.selection = r.selection;
                    reply.xselection.target = r.target;
                    reply.xselection.property = r.property;
                    reply.xselection.time = r.time;
                    XSendEvent(d, r.requestor, False, NoEventMask, &reply);
                    XFlush(d);
                } else if (e.type == ClientMessage && e.xclient.message_type == status) {
                    statusFlags = e.xclient.data.l[1];
                } else if (e.type == ClientMessage && e.xclient.message_type == finished) {
                    finishedFlags = e.xclient.data.l[1];
                }
            }
            return done();
        });
    };
    sendClient(d, qavo, enter, static_cast<long>(source), 5L << 24, static_cast<long>(uriList), 0, 0);
    sendClient(d, qavo, position, static_cast<long>(source), 0, (rx << 16) | ry, CurrentTime, static_cast<long>(copy));
    ASSERT_TRUE(pump([&] { return statusFlags != -1; }));
    EXPECT_EQ(statusFlags & 1, 1) << "the window takes the copy";
    ASSERT_EQ(dropLog.overs.size(), 2u);
    // The drop point is the pixel under the pointer, as mouse events give it.
    intptr_t point = (40 << 16) | 50;
    EXPECT_EQ(dropLog.overs[0].second, point);
    sendClient(d, qavo, drop, static_cast<long>(source), 0, CurrentTime, 0, 0);
    ASSERT_TRUE(pump([&] { return finishedFlags != -1; }));
    EXPECT_EQ(finishedFlags & 1, 1);
    ASSERT_EQ(dropLog.drops.size(), 2u);
    EXPECT_EQ(dropLog.drops[0].first, "/tmp/drop/a.qtf");
    EXPECT_EQ(dropLog.drops[1].first, "/tmp/drop/Ma\xE1.qtf") << "code page 850";
    EXPECT_EQ(dropLog.drops[1].second, point);

    // A move is refused without asking the window.
    dropLog = DropLog{};
    statusFlags = -1;
    sendClient(d, qavo, enter, static_cast<long>(source), 5L << 24, static_cast<long>(uriList), 0, 0);
    sendClient(d, qavo, position, static_cast<long>(source), 0, (rx << 16) | ry, CurrentTime, static_cast<long>(move));
    ASSERT_TRUE(pump([&] { return statusFlags != -1; }));
    EXPECT_EQ(statusFlags & 1, 0);
    EXPECT_TRUE(dropLog.overs.empty());
    sendClient(d, qavo, leave, static_cast<long>(source), 0, 0, 0, 0);
    x11test::pumpFor(std::chrono::milliseconds(100));
    EXPECT_TRUE(dropLog.drops.empty());
    XDestroyWindow(d, source);
}

namespace {

// Another program's window that takes dropped files: it answers every
// position with a copy and, at the drop, reads the files as text/uri-list.
struct DropTarget {
    std::atomic<bool> ready{false}, done{false};
    std::string uris;
    int left = 1100, top = 100, size = 150;

    void run() {
        Display* t = XOpenDisplay(nullptr);
        if (!t) return;
        ::Window w = XCreateSimpleWindow(t, DefaultRootWindow(t), left, top, size, size, 0, 0, 0xFFFFFF);
        Atom version = 5;
        XChangeProperty(t, w, atom(t, "XdndAware"), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&version), 1);
        XMapWindow(t, w);
        XSync(t, False);
        ready = true;
        Atom position = atom(t, "XdndPosition"), status = atom(t, "XdndStatus"), drop = atom(t, "XdndDrop"),
             finished = atom(t, "XdndFinished"), selection = atom(t, "XdndSelection"),
             uriList = atom(t, "text/uri-list"), copy = atom(t, "XdndActionCopy"), into = atom(t, "TARGET_DATA");
        ::Window source = 0;
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done && std::chrono::steady_clock::now() < until) {
            if (!XPending(t)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                continue;
            }
            XEvent e;
            XNextEvent(t, &e);
            if (e.type == ClientMessage && e.xclient.message_type == position) {
                source = static_cast<::Window>(e.xclient.data.l[0]);
                sendClient(t, source, status, static_cast<long>(w), 1, 0, 0, static_cast<long>(copy));
            } else if (e.type == ClientMessage && e.xclient.message_type == drop) {
                source = static_cast<::Window>(e.xclient.data.l[0]);
                XConvertSelection(t, selection, uriList, into, w, static_cast<Time>(e.xclient.data.l[2]));
                XFlush(t);
            } else if (e.type == SelectionNotify && e.xselection.property != None) {
                Atom type;
                int format;
                unsigned long count = 0, after = 0;
                unsigned char* data = nullptr;
                XGetWindowProperty(t, w, into, 0, 65536, True, AnyPropertyType, &type, &format, &count, &after, &data);
                if (data) {
                    uris.assign(reinterpret_cast<char*>(data), count);
                    XFree(data);
                }
                sendClient(t, source, finished, static_cast<long>(w), 1, static_cast<long>(copy), 0, 0);
                done = true;
            }
        }
        XDestroyWindow(t, w);
        XCloseDisplay(t);
    }
};

} // namespace

TEST_F(X11LibTest, AFileDraggedOutReachesAnotherProgramAsAFileUri) {
    QplWindow* w = openDocument({100, 100, 400, 300});
    DropTarget target;
    std::thread targetThread([&] { target.run(); });
    ASSERT_TRUE(pumpUntil([&] { return target.ready.load(); }));
    const auto start = rootOf(onClientPoint(w, 50, 50));
    const int sx = start.first, sy = start.second;
    // The button goes down in the document window; the drag follows the
    // pointer to the other program's window, where the button comes up.
    XTestFakeMotionEvent(d, -1, sx, sy, 0);
    XTestFakeButtonEvent(d, 1, True, 0);
    XSync(d, False);
    ASSERT_TRUE(pumpUntil([&] { return dropLog.presses > 0; }));
    std::thread mover([&] {
        Display* m = XOpenDisplay(nullptr);
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        int tx = target.left + target.size / 2, ty = target.top + target.size / 2;
        for (int i = 1; i <= 10; ++i) {
            XTestFakeMotionEvent(m, -1, sx + (tx - sx) * i / 10, sy + (ty - sy) * i / 10, 0);
            XSync(m, False);
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        XTestFakeButtonEvent(m, 1, False, 0);
        XSync(m, False);
        XCloseDisplay(m);
    });
    EXPECT_EQ(startFileDrag(w, "/data/out/Ma\xE1.qtf"), 1);
    mover.join();
    bool done = pumpUntil([&] { return target.done.load(); });
    target.done = true;
    targetThread.join();
    EXPECT_TRUE(done);
    EXPECT_EQ(target.uris, "file:///data/out/Ma%C3%9F.qtf\r\n");
}

namespace {

// Pixels off by more than 24 in a channel, and the share of them.
double shareOff(const gpi::Surface* a, const gpi::Surface* b, int dx, int dy) {
    int32_t w = gpi::surfaceWidth(a), h = gpi::surfaceHeight(a);
    int64_t off = 0;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            gpi::Colour p = gpi::surfacePixel(a, {x, y});
            int32_t bx = std::clamp(x + dx, 0, w - 1), by = std::clamp(y + dy, 0, h - 1);
            gpi::Colour q = gpi::surfacePixel(b, {bx, by});
            for (int shift : {0, 8, 16})
                if (std::abs(static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((q >> shift) & 0xFF)) > 24) {
                    ++off;
                    break;
                }
        }
    return static_cast<double>(off) / static_cast<double>(w * h);
}

struct BoxShot {
    Display* d;
    ::Window qavo;
    gpi::Surface* shot = nullptr;
    win::Bounds box;
};
BoxShot* boxShot = nullptr;

// Takes the picture of the box the X window shows, then ends the box.
win::MsgResult shootProc(win::Hwnd h, uint32_t msg, win::MsgParam mp1, win::MsgParam mp2) {
    if (msg != win::msg::timer) return win::defWindowProc(h, msg, mp1, mp2);
    win::stopTimer(h, 1);
    BoxShot& s = *boxShot;
    s.box = win::windowBounds(win::queryActiveWindow());
    int32_t screenH = win::querySysValue(win::SysValue::screenHeight);
    int32_t bw = gpi::widthOf(s.box), bh = gpi::heightOf(s.box);
    XSync(s.d, False);
    XImage* img = XGetImage(s.d, s.qavo, s.box.left, screenH - s.box.top, static_cast<unsigned>(bw),
                            static_cast<unsigned>(bh), AllPlanes, ZPixmap);
    if (img) {
        s.shot = gpi::createSurface(bw, bh);
        gpi::PresSpace* ps = gpi::openPresSpace(s.shot, {0, 0}, gpi::Region(gpi::Bounds{0, 0, bw, bh}));
        for (int32_t y = 0; y < bh; ++y)
            for (int32_t x = 0; x < bw; ++x) {
                gpi::setColour(ps, static_cast<gpi::Colour>(XGetPixel(img, x, y) & 0xFFFFFF));
                gpi::fillRect(ps, {x, bh - 1 - y, x + 1, bh - y});
            }
        gpi::closePresSpace(ps);
        XDestroyImage(img);
    }
    win::test::queueKey(win::vk::esc);
    return 0;
}

} // namespace

TEST_F(X11LibTest, AThreeButtonBoxLooksAsItShould) {
    TestLibrary lib(kMessages);
    ASSERT_EQ(lib.opened, 1);
    BoxShot shot{d, qavo};
    boxShot = &shot;
    ASSERT_TRUE(win::registerClass("boxshot", shootProc, 0, 0));
    win::Hwnd shooter = win::createWindow({.className = "boxshot"});
    x11test::pumpFor(std::chrono::milliseconds(300));
    win::startTimer(shooter, 1, 1500);
    EXPECT_EQ(showPlainMessage(0x0A050002), 2) << "Esc answers Cancel";
    win::destroyWindow(shooter);
    boxShot = nullptr;
    ASSERT_NE(shot.shot, nullptr);
    const std::string golden = std::string(QAVO_FIXTURES) + "/framework/message_box.png";
    if (std::getenv("QAVO_WRITE_GOLDEN")) gpi::saveSurfacePng(shot.shot, golden);
    gpi::saveSurfacePng(shot.shot, QAVO_BINARY_DIR "/message_box.png");
    gpi::Surface* expected = gpi::loadSurfacePng(golden);
    ASSERT_NE(expected, nullptr) << golden;
    ASSERT_EQ(gpi::surfaceWidth(expected), gpi::surfaceWidth(shot.shot));
    ASSERT_EQ(gpi::surfaceHeight(expected), gpi::surfaceHeight(shot.shot));
    EXPECT_LE(shareOff(shot.shot, expected, 0, 0), 0.001);
    // The comparison notices a picture one pixel off.
    EXPECT_GT(shareOff(shot.shot, expected, 1, 0), 0.001);
    gpi::destroySurface(expected);
    gpi::destroySurface(shot.shot);
}

namespace {

// A dialog whose button opens a box, played by a timer from the X server's
// side as a user's mouse gives it.
struct BoxFromButton {
    Display* d;
    ::Window qavo;
    QplForm* form;
    int step = 0;
    int ticks = 0;
    bool boxShown = false;
    bool endedByFirstClick = false;
};
BoxFromButton* boxFromButton = nullptr;

constexpr int16_t kCloseItem = 3;

// The dialog's Close refuses once with a box, as a refused value does.
int16_t refuseOnce(QplForm*, int16_t item) {
    if (item != kCloseItem || boxFromButton->boxShown) return item;
    boxFromButton->boxShown = true;
    showPlainMessage(0x0A050001);
    return 1;
}

// One press and release of button 1 at the centre of `hwnd`, through the
// X server without waiting.
void clickThroughServer(Display* d, ::Window qavo, win::Hwnd hwnd) {
    const win::Bounds r = win::windowRect(hwnd);
    const win::Point at = win::test::toDesktop(hwnd, {(r.left + r.right) / 2, (r.bottom + r.top) / 2});
    const int32_t h = win::querySysValue(win::SysValue::screenHeight);
    int rx = 0, ry = 0;
    ::Window child;
    XTranslateCoordinates(d, qavo, DefaultRootWindow(d), at.x, h - 1 - at.y, &rx, &ry, &child);
    XTestFakeMotionEvent(d, -1, rx, ry, 0);
    XTestFakeButtonEvent(d, 1, True, 0);
    XTestFakeButtonEvent(d, 1, False, 0);
    XSync(d, False);
}
void clickThroughServer(const BoxFromButton& s, win::Hwnd hwnd) { clickThroughServer(s.d, s.qavo, hwnd); }

// The press and release of a key through the X server without waiting.
void typeThroughServer(const BoxFromButton& s, KeySym key) {
    const KeyCode code = XKeysymToKeycode(s.d, key);
    XTestFakeKeyEvent(s.d, code, True, 0);
    XTestFakeKeyEvent(s.d, code, False, 0);
    XSync(s.d, False);
}

// Each tick a step: type a value into the first field and click the
// dialog's Close; once the box is up, click its OK; then see whether that
// one click ended it (else Enter ends it), and close the dialog. Every wait
// is bounded by its ticks.
win::MsgResult boxFromButtonProc(win::Hwnd h, uint32_t msg, win::MsgParam mp1, win::MsgParam mp2) {
    if (msg != win::msg::timer) return win::defWindowProc(h, msg, mp1, mp2);
    BoxFromButton& s = *boxFromButton;
    ++s.ticks;
    switch (s.step) {
        case 0: clickThroughServer(s, formItemWindow(s.form, 1)); break;
        case 1:
            typeThroughServer(s, XK_4);
            typeThroughServer(s, XK_0);
            break;
        case 2: clickThroughServer(s, formItemWindow(s.form, kCloseItem)); break;
        case 3:
            if (modalDepth() == 2) {
                clickThroughServer(s, win::queryFocus());
                s.ticks = 0;
                break;
            }
            if (s.ticks < 250) return 0;
            break;
        case 4:
            if (modalDepth() == 1) {
                s.endedByFirstClick = true;
            } else if (s.ticks > 50) {
                win::test::queueKey(win::vk::newline);
            } else {
                return 0;
            }
            break;
        case 5:
            if (modalDepth() != 1 && s.ticks < 500) return 0;
            win::postMessage(s.form->client, win::msg::close, 0, 0);
            break;
        default: return 0;
    }
    ++s.step;
    return 0;
}

} // namespace

// A box opened from a dialog's button (a value refused at OK): the first
// click on the box's OK, pressed and released through the X server, ends it.
TEST_F(X11LibTest, TheFirstClickOnABoxOpenedFromADialogsButtonEndsIt) {
    TestLibrary lib(kMessages + std::string("\n") + kTestForms);
    ASSERT_EQ(lib.opened, 1);
    QplForm form{};
    ASSERT_EQ(openForm(&form, "TESTPLAIN", 0, refuseOnce, formflag::titled), 1);
    BoxFromButton run{d, qavo, &form};
    boxFromButton = &run;
    if (!win::classProc("qavo-test-box-from-button"))
        ASSERT_TRUE(win::registerClass("qavo-test-box-from-button", boxFromButtonProc, 0, 0));
    const win::Hwnd ticker = win::createWindow({.className = "qavo-test-box-from-button"});
    win::startTimer(ticker, 1, 20);
    showHintNote("TESTPLAIN", 0, 0);
    runForm(&form, 1);
    win::stopTimer(ticker, 1);
    win::destroyWindow(ticker);
    boxFromButton = nullptr;
    closeHintNote();
    closeForm(&form);
    EXPECT_TRUE(run.boxShown) << "the Close refused";
    EXPECT_TRUE(run.endedByFirstClick) << "the first click on the box's OK did nothing";
    EXPECT_EQ(modalDepth(), 0);
}

namespace {

// A debug line logged by the GUI thread deep inside a computation, played
// by a timer from the X server's side: the user clicks the document window
// beneath the box, then presses Enter.
struct DebugBoxRun {
    Display* d;
    ::Window qavo;
    QplWindow* document;
    int step = 0;
    int ticks = 0;
    win::Hwnd box = 0;
    bool documentEnabledUnderBox = true;
    bool boxActiveAfterClick = false;
    bool ended = false;
};
DebugBoxRun* debugBoxRun = nullptr;

win::MsgResult debugBoxProc(win::Hwnd h, uint32_t msg, win::MsgParam mp1, win::MsgParam mp2) {
    if (msg != win::msg::timer) return win::defWindowProc(h, msg, mp1, mp2);
    DebugBoxRun& s = *debugBoxRun;
    ++s.ticks;
    switch (s.step) {
        case 0:
            // The box is up once it is the active window.
            if (win::windowText(win::queryActiveWindow()) != "Debug message:") {
                if (s.ticks < 250) return 0;
                win::stopTimer(h, 1);
                return 0;
            }
            s.box = win::queryActiveWindow();
            s.documentEnabledUnderBox = win::isWindowEnabled(s.document->frameHwnd);
            clickThroughServer(s.d, s.qavo, s.document->clientHwnd);
            s.ticks = 0;
            break;
        case 1:
            if (s.ticks < 25) return 0;
            s.boxActiveAfterClick = win::queryActiveWindow() == s.box;
            // Enter answers the box wherever the focus went.
            win::setActiveWindow(s.box);
            win::test::queueKey(win::vk::newline);
            break;
        default: return 0;
    }
    ++s.step;
    return 0;
}

} // namespace

// A debug line of the GUI thread waits in its box like any other box: the
// document windows take no input meanwhile and a click on one neither
// raises it over the box nor reaches it; after the box they work again.
TEST_F(X11LibTest, TheDebugBoxOfTheGuiThreadKeepsTheWindowsBelowItFromInput) {
    TestLibrary lib(kMessages);
    ASSERT_EQ(lib.opened, 1);
    QplWindow* document = openDocument({60, 60, 400, 300});
    ASSERT_NE(document, nullptr);
    x11test::pumpFor(std::chrono::milliseconds(300));
    DebugBoxRun run{d, qavo, document};
    debugBoxRun = &run;
    if (!win::classProc("qavo-test-debug-box"))
        ASSERT_TRUE(win::registerClass("qavo-test-debug-box", debugBoxProc, 0, 0));
    const win::Hwnd ticker = win::createWindow({.className = "qavo-test-debug-box"});
    win::startTimer(ticker, 1, 20);
    debugMessage("Indexes of columns not matching (e.g. X2 and Y3) for this charttype!");
    run.ended = true;
    win::stopTimer(ticker, 1);
    win::destroyWindow(ticker);
    debugBoxRun = nullptr;
    ASSERT_NE(run.box, 0u) << "the debug box did not show";
    EXPECT_FALSE(run.documentEnabledUnderBox) << "the document window took input under the box";
    EXPECT_TRUE(run.boxActiveAfterClick) << "a click on the document raised it over the box";
    EXPECT_TRUE(win::isWindowEnabled(document->frameHwnd));
    EXPECT_EQ(modalDepth(), 0);
}
