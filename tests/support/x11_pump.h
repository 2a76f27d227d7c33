// Helpers of the tests that run the window system under a real X server.
#pragma once
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <future>
#include <string>
#include <thread>

#include "platform/win/sysvalues.h"
#include "platform/win/test.h"

// Xlib last: it defines macros that clash with names above.
#include <X11/Xlib.h>

namespace x11test {

// Pumps the window system until `done`; false after 30 seconds, a bound that
// a loaded machine with a slow X server still keeps well inside.
inline bool pumpUntil(const std::function<bool()>& done) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < until) {
        win::test::processPending();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Pumps the window system for `span`, to let the presenter settle.
inline void pumpFor(std::chrono::milliseconds span) {
    auto until = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < until) {
        win::test::processPending();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Runs a shell command in another thread while the window system is pumped
// (the command may ask this program for the clipboard); its output, behind
// "<failed>" when the command failed.
inline std::string runPumping(const std::string& command) {
    auto result = std::async(std::launch::async, [command] {
        std::string out;
        FILE* p = ::popen(command.c_str(), "r");
        if (!p) return std::string("<failed>");
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        return ::pclose(p) == 0 ? out : "<failed>" + out;
    });
    pumpUntil([&] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    return result.get();
}

// The first window below `parent` whose name is `name`, or 0.
inline ::Window findWindowNamed(Display* d, ::Window parent, const char* name) {
    ::Window root, up, *kids = nullptr;
    unsigned n = 0;
    if (!XQueryTree(d, parent, &root, &up, &kids, &n)) return 0;
    ::Window found = 0;
    for (unsigned i = 0; i < n && !found; ++i) {
        char* wname = nullptr;
        if (XFetchName(d, kids[i], &wname) && wname) {
            if (std::strcmp(wname, name) == 0) found = kids[i];
            XFree(wname);
        }
        if (!found) found = findWindowNamed(d, kids[i], name);
    }
    if (kids) XFree(kids);
    return found;
}

// The presenter's window ("Qavo") once it is mapped and viewable, pumping
// the window system meanwhile; 0 when it does not come.
inline ::Window waitForViewableQavo(Display* d) {
    ::Window w = 0;
    const bool shown = pumpUntil([&] {
        w = findWindowNamed(d, DefaultRootWindow(d), "Qavo");
        if (!w) return false;
        XWindowAttributes a;
        XGetWindowAttributes(d, w, &a);
        return a.map_state == IsViewable;
    });
    return shown ? w : 0;
}

// The root-window point of a client point of a window of the program whose
// presenter window is `qavo` (desktop y grows upwards, X's downwards).
inline void rootPointOf(Display* d, ::Window qavo, win::Hwnd client, win::Point at, int* rootX, int* rootY) {
    const int32_t height = win::querySysValue(win::SysValue::screenHeight);
    const win::Point p = win::test::toDesktop(client, at);
    ::Window child = 0;
    XTranslateCoordinates(d, qavo, DefaultRootWindow(d), p.x, height - 1 - p.y, rootX, rootY, &child);
}

} // namespace x11test
