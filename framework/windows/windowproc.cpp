// The document-window procedure (clients of document, control, inner and
// plain windows, and windows of named classes): the window system's messages
// become the framework's message numbers.
#include "framework/windows/canvas.h"
#include "framework/windows/crossthread.h"
#include "framework/windows/dragdrop.h"
#include "framework/resources/systemvalues.h"
#include "framework/windows/windowinput.h"
#include "framework/windows/windowlist.h"
#include "framework/windows/windowstate.h"
#include "platform/win/input.h"
#include "platform/win/paint.h"
#include "platform/win/timer.h"
#include "platform/win/window.h"

namespace {

// The client window has one timer under this id: setWindowTimer starts and stops it, and
// docWindowProc passes on only ticks that carry it.
constexpr uintptr_t kWindowTimerId = 35;

// A click in an inner window gives the focus to its owner; an inner window without an owner takes
// it itself.
win::Hwnd focusTargetOf(QplWindow* w, win::Hwnd hwnd) {
    return w->type == qpltype::inner && w->ownerHwnd ? w->ownerHwnd : hwnd;
}

win::MsgResult mouseInput(QplWindow* w, win::Hwnd hwnd, uint32_t msg, win::MsgParam mp1, win::MsgParam mp2) {
    QplMouseEvent e;
    // Event records count y down from the top while the window system counts up from the bottom,
    // so the translation needs the height.
    int32_t height = gpi::heightOf(win::windowRect(hwnd));
    if (!translateMouse(msg, mp1, mp2, height, e)) return win::defWindowProc(hwnd, msg, mp1, mp2);
    if (msg == win::msg::mouseMove) {
        // The event lives on this stack frame, so a handler must copy what it wants to keep after
        // the call.
        sendWindowMessage(w, qplmsg::mouseMove, reinterpret_cast<intptr_t>(&e), 0);
        return 1;
    }
    if (e.down) {
        win::Hwnd target = focusTargetOf(w, hwnd);
        // Only a press moves the focus, and only if it is elsewhere, which avoids needless focus
        // messages. The focus is set before the handler sees the press.
        if (win::queryFocus() != target) win::setFocus(target);
        // The focus change runs handlers that may destroy the window. If the record is no longer
        // bound, w must not be used and the click is dropped.
        if (!windowFromHwnd(hwnd)) return 1;
    }
    sendWindowMessage(w, qplmsg::mouseButton, reinterpret_cast<intptr_t>(&e), 0);
    return 1;
}

win::MsgResult keyInput(QplWindow* w, win::Hwnd hwnd, win::MsgParam mp1, win::MsgParam mp2) {
    QplKeyEvent e;
    if (!translateKey(mp1, mp2, e)) return win::defWindowProc(hwnd, win::msg::character, mp1, mp2);
    // F3 closes document windows; every other window gets it as a key.
    if (e.kind == qplkey::function && e.code == 3 && e.shift == 0 && w->type == qpltype::document) {
        // The record may be gone after this call, so the function returns without touching w. F3
        // with shift, ctrl or alt does not get here and is sent on as a key.
        destroyWindow(w);
        return 1;
    }
    sendWindowMessage(w, qplmsg::key, reinterpret_cast<intptr_t>(&e), 0);
    return 1;
}

// Whether the other window of a focus change lies in the same form as w.
bool inSameForm(QplWindow* w, win::Hwnd other) {
    if (!other) return false;
    win::Hwnd formClient = win::parentOf(w->frameHwnd);
    win::Hwnd p = win::parentOf(other);
    // other may be a frame placed directly in the form or the client inside such a frame, so both
    // its parent and its grandparent are compared. Without the formClient test, two windows with
    // no parent would count as being in the same form.
    return formClient && (p == formClient || win::parentOf(p) == formClient);
}

win::MsgResult focusChange(QplWindow* w, win::Hwnd hwnd, win::MsgParam other, win::MsgParam gained) {
    if (w->type == qpltype::inner) {
        // An inner window does not hold the focus when it has an owner: it hands it on, and the
        // owner's own focus message does the activation. That is why this branch returns before
        // activateRecord.
        if (gained && w->ownerHwnd) win::setFocus(w->ownerHwnd);
        return 0;
    }
    // Only moves between windows of one form are reported as formFocus; a change to or from a
    // window outside it, or to none, is not.
    if (w->type == qpltype::control && inSameForm(w, static_cast<win::Hwnd>(other)))
        sendWindowMessage(w, qplmsg::formFocus, gained ? 1 : 0, 0);
    // The formFocus handler may have destroyed the control, so the binding is checked again before
    // the record is activated.
    if (windowFromHwnd(hwnd) == w) activateRecord(w, gained ? 1 : 0);
    return 0;
}

win::MsgResult commandInput(QplWindow* w, int16_t id) {
    int16_t base = w->windowMenuBase;
    // Ids from windowMenuBase upwards belong to the window menu, and a base of 0 or less means the
    // window has no such block. With a base of 900, id 907 becomes offset 7 (tile), while 899 goes
    // to runCommand.
    if (base <= 0 || id < base) {
        runCommand(w, id);
        return 0;
    }
    runWindowMenuCommand(w, static_cast<int16_t>(id - base));
    return 0;
}

} // namespace

// A close of the window by the user: destroyWindow closes the main window
// when the last visible document window goes and no job must finish first.
void closeDocWindow(QplWindow* w) { destroyWindow(w); }

// Messages that arrive before a record is bound or after it is unbound get the default handling.
// Private messages are tried next, and only what they leave reaches the switch, so their numbers
// need no case here.
win::MsgResult docWindowProc(win::Hwnd hwnd, uint32_t msg, win::MsgParam mp1, win::MsgParam mp2) {
    QplWindow* w = boundWindow(hwnd);
    if (!w) return win::defWindowProc(hwnd, msg, mp1, mp2);
    win::MsgResult result = 0;
    if (handlePrivateMessage(w, msg, mp1, mp2, result)) return result;
    switch (msg) {
        case win::msg::destroy:
            // The record belongs to the client window, so the end of another window bound to it
            // must not release it.
            if (hwnd == w->clientHwnd) releaseWindowRecord(w);
            return 0;
        case win::msg::move: canvasMoved(w); return 0;
        case win::msg::size: canvasSized(w, win::lowShort(mp2), win::highShort(mp2)); return 0;
        case win::msg::paint:
            // A busy window is filled with white and its handler is not called. The begin and end
            // calls are still needed: they mark the area as painted, without which the paint
            // message would keep coming back.
            if (w->busy && w->type != qpltype::named) {
                win::Bounds b;
                gpi::PresSpace* ps = win::beginPaint(hwnd, &b);
                gpi::setColour(ps, gpi::makeColour(255, 255, 255));
                gpi::fillRect(ps, b);
                win::endPaint(ps);
                return 0;
            }
            // A window with neither a presentation space of its own nor the paintPs style has
            // nothing for canvasPaint to draw on.
            if (!w->ps && !(w->style & qplstyle::paintPs)) return win::defWindowProc(hwnd, msg, mp1, mp2);
            canvasPaint(w);
            return 0;
        case win::msg::vScroll:
        case win::msg::hScroll:
            canvasScrollCommand(w, msg == win::msg::vScroll, win::highShort(mp2), win::lowShort(mp2));
            return 0;
        case win::msg::activate:
            // The focus goes to the owner first. activateRecord still runs for the inner window,
            // but there it changes neither lastActive nor the registry order.
            if (w->type == qpltype::inner && mp1 && w->ownerHwnd) win::setFocus(w->ownerHwnd);
            activateRecord(w, mp1 ? 1 : 0);
            return 0;
        case win::msg::setFocus: return focusChange(w, hwnd, mp1, mp2);
        case win::msg::command: return commandInput(w, static_cast<int16_t>(mp1));
        case win::msg::help: sendWindowMessage(w, qplmsg::help, 0, 0); return 0;
        case win::msg::timer:
            if (static_cast<uintptr_t>(mp1) == kWindowTimerId) sendWindowMessage(w, qplmsg::timer, 0, 0);
            return 0;
        case win::msg::sysValueChanged: getSystemMetric(0); return 0;
        case win::msg::close: closeDocWindow(w); return 0;
        case win::msg::character: return keyInput(w, hwnd, mp1, mp2);
        case win::msg::dragOver: return dragOverWindow(w, reinterpret_cast<drag::DragInfo*>(mp1));
        case win::msg::dragLeave: return dragLeaveWindow(w);
        case win::msg::drop: return dropOnWindow(w, reinterpret_cast<drag::DragInfo*>(mp1));
        // Presses, releases, double clicks and moves share one path; mouseInput tells them apart
        // by msg.
        case win::msg::button1Down:
        case win::msg::button1Up:
        case win::msg::button1DblClk:
        case win::msg::button2Down:
        case win::msg::button2Up:
        case win::msg::button2DblClk:
        case win::msg::mouseMove: return mouseInput(w, hwnd, msg, mp1, mp2);
        default: return win::defWindowProc(hwnd, msg, mp1, mp2);
    }
}

// Zero or a negative time stops the timer. As the id is fixed, a window can have only one interval
// at a time.
void setWindowTimer(QplWindow* window, int32_t milliseconds) {
    if (milliseconds > 0)
        win::startTimer(window->clientHwnd, kWindowTimerId, static_cast<uint32_t>(milliseconds));
    else
        win::stopTimer(window->clientHwnd, kWindowTimerId);
}
