// Start and end of the window system, and the desktop window.
#include "platform/win/system.h"

#include <cstdio>
#include <cstdlib>

#include "platform/win/frame_layout.h"
#include "platform/win/internal.h"
#include "platform/win/x11clipboard.h"
#include "platform/win/paint.h"
#include "platform/win/queue.h"
#include "platform/win/sysvalues.h"

namespace win {

namespace {

// Runs the window system's life around the one System object that sys returns. initWindowSystem
// opens a presenter, creates the surface, builds the desktop window by hand and then starts the
// queue and registers the other classes. termWindowSystem takes this down and resets the state, so
// that a new start is possible. In between, desktopProc serves the desktop window, and
// resizeDesktop keeps surface, desktop and top-level windows in step.
MsgResult desktopProc(Hwnd hwnd, uint32_t message, MsgParam mp1, MsgParam mp2) {
    if (message == msg::paint) {
        Bounds b;
        gpi::PresSpace* ps = beginPaint(hwnd, &b);
        gpi::setColour(ps, querySysColour(SysColour::desktop));
        gpi::fillRect(ps, b);
        endPaint(ps);
        return 0;
    }
    if (message == msg::eraseBackground) return 0;
    // Message boxes and tones asked for by other threads arrive here.
    if (message == msg::firstInternal + 2 || message == msg::firstInternal + 3)
        return messageBoxProc(hwnd, message, mp1, mp2);
    if (message == kToneRequestMessage) {
        soundTone(static_cast<int32_t>(mp1), static_cast<int32_t>(mp2));
        return 1;
    }
    return defWindowProc(hwnd, message, mp1, mp2);
}

// Replaces automatic in kind by the presenter picked, so the caller can store the real one. An
// empty DISPLAY counts as not set.
const PresenterOps* choosePresenter(PresenterKind& kind) {
    if (kind == PresenterKind::automatic) {
        const char* display = std::getenv("DISPLAY");
        kind = display && *display ? PresenterKind::x11 : PresenterKind::headless;
    }
    return kind == PresenterKind::x11 ? &kX11Presenter : &kHeadlessPresenter;
}

} // namespace

namespace {
// Global: the program's answer to a close of the desktop's window, the seam's
// one table (setDesktopOps).
const DesktopOps* desktopOps = nullptr;
} // namespace

// Built at the first call; the language makes sure this happens once, even with several threads.
System& sys() {
    static System s;
    return s;
}

bool initWindowSystem(PresenterKind kind, int32_t width, int32_t height) {
    auto& s = sys();
    if (s.running || width < 0 || height < 0) return false;
    // One missing side drops the other too: 800 x 0 asks for the presenter's own size.
    if (width == 0 || height == 0) width = height = 0;
    const int32_t askedWidth = width, askedHeight = height;
    // Has to be noted before choosePresenter overwrites kind.
    bool automatic = kind == PresenterKind::automatic;
    const PresenterOps* ops = choosePresenter(kind);
    if (!ops->open(&width, &height)) {
        // Only an automatic choice of X11 falls back to headless; a presenter asked for by name
        // fails. The retry starts from the size asked for, since open may have changed width and
        // height.
        if (!automatic || kind == PresenterKind::headless) return false;
        std::fprintf(stderr, "qavo: cannot open the display, running without one\n");
        kind = PresenterKind::headless;
        ops = &kHeadlessPresenter;
        width = askedWidth;
        height = askedHeight;
        if (!ops->open(&width, &height)) return false;
    }
    if (width <= 0 || height <= 0) {
        ops->close();
        return false;
    }
    s.surface = gpi::createSurface(width, height);
    if (!s.surface) {
        ops->close();
        return false;
    }
    s.presenter = ops;
    s.presenterKind = kind;
    s.guiThread = std::this_thread::get_id();
    s.start = std::chrono::steady_clock::now();
    // isGuiThread answers true only from here on, so guiThread is set before it.
    s.running = true;
    s.focus = s.active = s.capture = s.keyGrab = 0;
    s.pointer = 0;
    s.pointerPos = {width / 2, height / 2};
    registerClass("#desktop", desktopProc, 0, 0);
    auto desk = std::make_unique<Window>();
    desk->cls = lookupClass("#desktop");
    desk->proc = desktopProc;
    desk->style = ws::visible | ws::clipChildren;
    desk->cx = width;
    desk->cy = height;
    {
        std::lock_guard lock(s.handleMutex);
        desk->hwnd = s.nextHandle++;
        // The plain pointer is taken before the map takes ownership on the next line and leaves
        // desk empty.
        s.desktop = desk.get();
        s.windows.emplace(desk->hwnd, std::move(desk));
    }
    initQueue();
    registerSystemClasses();
    setPointer(sptr::arrow);
    invalidateRect(s.desktop->hwnd, nullptr, false);
    return true;
}

void termWindowSystem() {
    auto& s = sys();
    if (!s.running || !isGuiThread()) return;
    // Top-level windows are destroyed while queue, classes and desktop still exist; the desktop
    // itself goes with the clearing of the map.
    for (Hwnd h : queryChildren(0)) destroyWindow(h);
    termQueue();
    {
        std::lock_guard lock(s.handleMutex);
        s.windows.clear();
    }
    s.desktop = nullptr;
    s.classes.clear();
    s.timers.clear();
    s.input.clear();
    s.damage.clear();
    s.paintPending = false;
    s.focus = s.active = s.capture = s.keyGrab = s.lastClickWindow = s.lastMouseWindow = 0;
    s.presenter->close();
    s.presenter = nullptr;
    resetClipboard();
    gpi::destroySurface(s.surface);
    s.surface = nullptr;
    // Cleared last, because isGuiThread answers false without it.
    s.running = false;
}

bool resizeDesktop(int32_t w, int32_t h) {
    auto& s = sys();
    if (!s.running || w <= 0 || h <= 0) return false;
    if (w == s.desktop->cx && h == s.desktop->cy) return true;
    // Done first, so that a failure leaves the desktop's size as it was.
    if (!gpi::resizeSurface(s.surface, w, h)) return false;
    // Taken before cy is overwritten. y counts from the bottom: when the height grows from 600 to
    // 700, a window at 50 moves to 150 and keeps its distance from the top.
    const int32_t grown = h - s.desktop->cy;
    s.desktop->cx = w;
    s.desktop->cy = h;
    s.damage.clear();
    invalidateRect(s.desktop->hwnd, nullptr, true);
    for (Hwnd top : queryChildren(0)) {
        // Maximized windows keep filling the desktop; the others keep their
        // place from the top-left corner, as the window's own corner stays
        // where it is (and they learn their new place from the bottom).
        if (windowStyle(top) & ws::maximized) {
            setWindowPos(top, 0, 0, 0, w, h, swp::move | swp::size | swp::noAdjust);
        } else if (grown != 0) {
            const Bounds b = windowBounds(top);
            setWindowPos(top, 0, b.left, b.bottom + grown, 0, 0, swp::move | swp::noAdjust);
        }
        sendMessage(top, msg::sysValueChanged, 0, 0);
    }
    return true;
}

bool isWindowSystemRunning() { return sys().running; }

bool isGuiThread() { return sys().running && std::this_thread::get_id() == sys().guiThread; }

PresenterKind activePresenter() { return sys().presenterKind; }

void setDesktopOps(const DesktopOps* ops) { desktopOps = ops; }

void requestDesktopClose() {
    // Without a table, or with an empty entry in it, the message loop is told to end.
    if (desktopOps && desktopOps->closeRequested)
        desktopOps->closeRequested();
    else
        postQuitMessage(0);
}

Hwnd desktopWindow() { return sys().desktop ? sys().desktop->hwnd : 0; }

gpi::Surface* desktopSurface() { return sys().surface; }

uint32_t currentTime() {
    auto d = std::chrono::steady_clock::now() - sys().start;
    // The 32-bit count wraps to 0 after about 49.7 days, so times are best compared by their
    // unsigned difference.
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
}

} // namespace win
