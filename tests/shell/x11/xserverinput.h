// What the X server shows of the started program's windows, and the clicks
// and keys sent to it, for the tests of the x11 presenter.
#pragma once
#include <chrono>
#include <cstdint>
#include <thread>

#include "platform/win/system.h"
#include "platform/win/test.h"
#include "tests/support/screenpicture.h"
#include "tests/support/x11_picture.h"

// Xlib last: it defines macros that clash with names above.
#include <X11/extensions/XTest.h>

namespace x11test {

// What the X server shows of `width` x `height` pixels of the window from its
// top-left corner; `qavo` is the presenter's window.
inline screenpicture::Picture grabbedWindow(Display* x, ::Window qavo, win::Hwnd hwnd, int32_t width, int32_t height) {
    const int32_t screenWidth = win::querySysValue(win::SysValue::screenWidth);
    const int32_t screenHeight = win::querySysValue(win::SysValue::screenHeight);
    XSync(x, False);
    XImage* img = XGetImage(x, qavo, 0, 0, static_cast<unsigned>(screenWidth), static_cast<unsigned>(screenHeight),
                            AllPlanes, ZPixmap);
    if (!img) return {};
    const win::Point topLeft = win::test::toDesktop(hwnd, {0, height - 1});
    gpi::Surface* shot = pictureOf(img, topLeft.x, screenHeight - 1 - topLeft.y, width, height);
    XDestroyImage(img);
    screenpicture::Picture p = screenpicture::pictureOf(shot);
    gpi::destroySurface(shot);
    return p;
}

// What the X server shows of the client of `hwnd` (`width` x `height`
// pixels) once the presenter has brought it there: the window system is
// pumped until the X server's picture equals the desktop image's, for at
// least `least` (timers that paint in steps have their turn) and at most
// `most`, after which the picture is taken as it stands.
inline screenpicture::Picture settledWindow(Display* x, ::Window qavo, win::Hwnd hwnd, int32_t width, int32_t height,
                                            std::chrono::milliseconds least = std::chrono::milliseconds(300),
                                            std::chrono::milliseconds most = std::chrono::seconds(2)) {
    const auto start = std::chrono::steady_clock::now();
    while (true) {
        win::test::processPending();
        const auto now = std::chrono::steady_clock::now();
        if (now - start >= most) break;
        if (now - start >= least) {
            const screenpicture::Picture drawn = screenpicture::clientPicture(hwnd, width, height);
            screenpicture::Picture shown = grabbedWindow(x, qavo, hwnd, width, height);
            if (!shown.pixels.empty() && shown.width == drawn.width && shown.height == drawn.height &&
                shown.pixels == drawn.pixels)
                return shown;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return grabbedWindow(x, qavo, hwnd, width, height);
}

// `clicks` presses and releases of button 1 at a desktop point, sent to the X
// server without waiting: a modal loop running meanwhile takes them.
inline void sendClicks(Display* x, ::Window qavo, win::Point at, int clicks) {
    const int32_t height = win::querySysValue(win::SysValue::screenHeight);
    int rootX = 0, rootY = 0;
    ::Window child = 0;
    XTranslateCoordinates(x, qavo, DefaultRootWindow(x), at.x, height - 1 - at.y, &rootX, &rootY, &child);
    XTestFakeMotionEvent(x, -1, rootX, rootY, 0);
    for (int k = 0; k < clicks; ++k) {
        XTestFakeButtonEvent(x, 1, True, 0);
        XTestFakeButtonEvent(x, 1, False, 0);
    }
    XSync(x, False);
}

// The press and release of a key sent to the X server without waiting.
inline void sendKey(Display* x, KeySym key) {
    const KeyCode code = XKeysymToKeycode(x, key);
    XTestFakeKeyEvent(x, code, True, 0);
    XTestFakeKeyEvent(x, code, False, 0);
    XSync(x, False);
}

} // namespace x11test
