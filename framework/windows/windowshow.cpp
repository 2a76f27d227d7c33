// Hiding, destroying, raising and focusing windows, titles, capture, the
// override handler, and closing the main window.
#include <cstring>

#include "framework/windows/canvas.h"
#include "framework/windows/crossthread.h"
#include "framework/windows/jobs.h"
#include "framework/windows/mainclose.h"
#include "framework/windows/windowlist.h"
#include "framework/windows/windowstate.h"
#include "platform/win/input.h"
#include "platform/win/queue.h"
#include "platform/win/window.h"

namespace {

// A close of the main window is waiting in the queue.
// Global: the program has one main window.
bool mainClosePending = false;

} // namespace

int16_t hideWindow(QplWindow* w) {
    if (sendWindowMessage(w, qplmsg::hideQuery, 0, 0) == 0) return 0;
    if (w->type == qpltype::main) return 1;
    win::showWindow(w->frameHwnd, false);
    w->visible = 0;
    if (w->type == qpltype::document) removeFromWindowList(w);
    return 1;
}

int16_t destroyWindow(QplWindow* w) {
    if (!w) return 0;
    // Only the going of a shown document window can leave the program
    // without one; a window that was never shown (a file that failed to
    // load, a hidden helper) leaves the program as it was.
    const bool shownDocument = w->type == qpltype::document && w->visible;
    if (w->visible && !hideWindow(w)) return 0;
    win::Hwnd frame = w->frameHwnd;
    win::destroyWindow(frame);
    if (shownDocument && countWindows(qpltype::document, -1, 1) == 0 && canCloseJobs()) closeMainWindow();
    return 1;
}

void raiseWindow(QplWindow* w) { win::setWindowPos(w->frameHwnd, win::kHwndTop, 0, 0, 0, 0, win::swp::zorder); }

void focusWindow(QplWindow* w) {
    win::setFocus(w->type == qpltype::inner && w->ownerHwnd ? w->ownerHwnd : w->clientHwnd);
}

void setWindowTitle(QplWindow* w, const char* text) {
    copyTruncated(w->title, text ? text : "", 1025);
    char shown[1025];
    copyTruncated(shown, w->title, 1024);
    if (w->frameHwnd != w->clientHwnd || w->type == qpltype::plain) win::setWindowText(w->frameHwnd, shown);
    if (w->visible) updateWindowListItem(w);
}

void setOverrideHandler(QplWindow* w, QplWindowHandler handler) { w->overrideHandler = handler; }

void setWindowCapture(QplWindow* w, int16_t on) {
    win::setCapture(on ? w->clientHwnd : 0);
    w->captured = on;
}

void closeMainWindow() {
    QplWindow* main = windowLibrary().mainWindow;
    if (!main || mainClosePending) return;
    if (win::postMessage(main->clientHwnd, win::msg::close, 0, 0)) mainClosePending = true;
}

void noteMainCloseTaken() { mainClosePending = false; }

bool isMainClosePending() { return mainClosePending; }

void closeWindowPassClick(QplWindow* w, const QplMouseEvent* event) {
    win::postMessage(w->clientHwnd, win::msg::close, 0, 0);
    if (!event || event->button != 1 || !event->down) return;
    win::Point p = win::queryPointerPos();
    win::Hwnd under = win::windowFromPoint(0, p, true);
    if (!under) return;
    win::mapWindowPoints(0, under, std::span<win::Point>(&p, 1));
    win::postMessage(under, win::msg::button1Down, win::makeParam(p.x, p.y), win::makeParam(0, win::queryShiftState()));
}
