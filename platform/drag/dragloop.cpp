// The drag loop: while the mouse button is held, the window under the
// pointer is asked whether it takes the drop; outside the program's desktop
// other programs are asked through the X11 drag protocol.
#include "platform/drag/drag.h"
#include "platform/drag/xdnd.h"
#include "platform/win/input.h"
#include "platform/win/messages.h"
#include "platform/win/queue.h"
#include "platform/win/system.h"
#include "platform/win/timer.h"
#include "platform/win/window.h"

namespace drag {

namespace {

bool isButtonRelease(uint32_t m) {
    return m == win::msg::button1Up || m == win::msg::button2Up || m == win::msg::button3Up;
}

bool isButtonPress(uint32_t m) {
    return (m >= win::msg::button1Down && m <= win::msg::button3DblClk) && !isButtonRelease(m);
}

bool insideDesktop(win::Point p) {
    win::Bounds d = win::windowRect(win::desktopWindow());
    return gpi::containsPoint(d, p);
}

// On the headless presenter input comes only from the test driver, which
// queues it before the drag starts or from a timer's handler while it runs.
// With nothing queued, no send waiting and no timer, the button can never be
// released: the drag ends as Esc would end it instead of waiting forever.
bool noInputCanCome() {
    if (win::activePresenter() != win::PresenterKind::headless) return false;
    win::Message m;
    if (win::peekMessage(m, 0, false)) return false;
    return win::pendingSendCount() == 0 && !win::hasTimers();
}

struct Loop {
    DragInfo* info;
    win::Pointer image;
    bool external = false; // other programs can be asked
    bool outside = false;  // the pointer is off the desktop
    win::Hwnd over = 0;    // the program's window under the pointer
    uint16_t indicator = dor::noDrop;

    void leaveWindow() {
        if (over && win::isWindow(over))
            win::sendMessage(over, win::msg::dragLeave, reinterpret_cast<win::MsgParam>(info), 0);
        over = 0;
        indicator = dor::noDrop;
    }

    void moveTo(win::Point p) {
        info->pointer = p;
        if (!insideDesktop(p) && external) {
            leaveWindow();
            outside = true;
            moveDragOut(p);
            win::setPointer(dragOutAccepted() ? image : win::sptr::illegal);
            return;
        }
        if (outside) leaveDragOut();
        outside = false;
        win::Hwnd target = win::windowFromPoint(0, p, true);
        if (target == win::desktopWindow()) target = 0;
        if (target != over) leaveWindow();
        over = target;
        indicator = dor::noDrop;
        if (over) {
            win::MsgResult answer =
                win::sendMessage(over, win::msg::dragOver, reinterpret_cast<win::MsgParam>(info), 0);
            indicator = win::lowUShort(answer);
        }
        win::setPointer(indicator == dor::drop ? image : win::sptr::illegal);
    }
};

} // namespace

DragResult runDrag(win::Hwnd source, DragInfo* info, win::Pointer image) {
    DragResult result;
    if (!accessDragInfo(info) || !win::isGuiThread()) return result;
    result.ran = true;
    info->inDrag = true;
    info->source = source;
    Loop loop{info, image ? image : win::sptr::arrow};
    loop.external = canDragOut();
    if (loop.external) beginDragOut(info);
    win::Pointer before = win::queryPointer();
    win::Hwnd capture = win::isWindow(source) ? source : win::desktopWindow();
    win::setCapture(capture);
    loop.moveTo(win::queryPointerPos());
    bool cancelled = false;
    win::Message m;
    while (true) {
        if (noInputCanCome()) {
            cancelled = true;
            break;
        }
        if (!win::getMessage(m)) {
            win::postQuitMessage(static_cast<int32_t>(m.mp1));
            cancelled = true;
            break;
        }
        if (m.msg == win::msg::mouseMove) {
            loop.moveTo(m.pointer);
            continue;
        }
        if (isButtonRelease(m.msg)) {
            loop.moveTo(m.pointer);
            break;
        }
        if (isButtonPress(m.msg)) continue;
        if (m.msg == win::msg::character) {
            uint16_t flags = win::lowUShort(m.mp1);
            bool esc = (flags & win::kc::virtualKey) && win::highUShort(m.mp2) == win::vk::esc;
            if (esc && !(flags & win::kc::keyUp)) {
                cancelled = true;
                break;
            }
            continue;
        }
        win::dispatchMessage(m);
    }
    if (win::queryCapture() == capture) win::setCapture(0);
    win::setPointer(before);
    info->inDrag = false;
    if (!cancelled && !loop.outside && loop.over && loop.indicator == dor::drop && win::isWindow(loop.over)) {
        if (loop.external) endDragOut();
        result.dropped = true;
        result.target = loop.over;
        // The target owns the information from here and frees it.
        win::sendMessage(loop.over, win::msg::drop, reinterpret_cast<win::MsgParam>(info), 0);
        return result;
    }
    if (!cancelled && loop.outside && dropDragOut()) {
        result.dropped = true;
        endDragOut();
        releaseDragInfo(info);
        return result;
    }
    if (loop.outside) leaveDragOut();
    loop.leaveWindow();
    if (loop.external) endDragOut();
    return result;
}

} // namespace drag
