// Placement and sizing of windows, coordinate conversion between the
// framework's top-down rectangles and the window system's bottom-up ones, and
// the reaction of a canvas to size changes and moves.
#include "framework/windows/canvas.h"

#include <cmath>

#include "framework/windows/canvasbounds.h"
#include "framework/windows/crossthread.h"
#include "framework/base/alert.h"
#include "framework/base/stringid.h"
#include "framework/windows/form.h"
#include "framework/windows/windowlist.h"
#include "framework/windows/windowstate.h"
#include "platform/win/input.h"
#include "platform/win/paint.h"
#include "platform/win/queue.h"
#include "platform/win/sysvalues.h"
#include "platform/win/system.h"
#include "platform/win/window.h"
#include "resources/stringids.h"

namespace {

// Global: the seam's one table, set at start-up by setCanvasOps.
const CanvasOps* canvasOps = nullptr;

// Height of the window a frame lies in (the desktop: the screen).
int32_t frameParentHeight(const QplWindow* w) {
    win::Hwnd parent = win::parentOf(w->frameHwnd);
    if (!parent || parent == win::desktopWindow()) return win::querySysValue(win::SysValue::screenHeight);
    return gpi::heightOf(win::windowRect(parent));
}

void placeFrame(QplWindow* w, const Rect& client) {
    Rect frame;
    calcFrameRect(w, &client, &frame, 0);
    win::Bounds b = toBottomUp(frame, frameParentHeight(w));
    win::setWindowPos(w->frameHwnd, 0, b.left, b.bottom, gpi::widthOf(b), gpi::heightOf(b),
                      win::swp::move | win::swp::size);
}

void addSize(Rect& r, int32_t dw, int32_t dh) {
    r.w += dw;
    r.h += dh;
}

// Low byte of the attach flags: the form sits in the client's bottom-left
// corner; otherwise where its root item says.
constexpr int16_t kAttachBottomLeft = 4;
constexpr int16_t kAttachFullWidth = 0x100;
constexpr int16_t kAttachFullHeight = 0x200;

// Places an attached form's frame in the client after a size change (client
// coordinates of the window system, from the bottom): at its root item's x,
// with its top at the root item's y from the client's top, or in the
// bottom-left corner; 0x100 gives it the client's width, 0x200 the client's
// whole height from the bottom. It keeps its other size.
void placeAttachedForm(const QplWindow* w, const QplForm* form, int16_t flags) {
    if (!form || !form->frame || !form->items || !win::isWindow(form->frame)) return;
    const win::Bounds now = win::windowBounds(form->frame);
    const QplFormItem& root = form->items[0];
    int32_t width = gpi::widthOf(now), height = gpi::heightOf(now);
    int32_t x = root.x, y = w->client.h - root.y - root.h;
    if ((flags & 0xFF) == kAttachBottomLeft) x = y = 0;
    if (flags & kAttachFullWidth) width = w->client.w;
    if (flags & kAttachFullHeight) {
        y = 0;
        height = w->client.h;
    }
    win::setWindowPos(form->frame, 0, x, y, width, height, win::swp::move | win::swp::size);
    // The items keep their distance from the form's top edge (the window
    // system counts from the bottom), so that a form stretched to the
    // client's height shows them at its top.
    const int32_t grow = height - gpi::heightOf(now);
    if (grow == 0 || !form->client) return;
    for (win::Hwnd child : win::queryChildren(form->client)) {
        const win::Bounds b = win::windowBounds(child);
        win::setWindowPos(child, 0, b.left, b.bottom + grow, 0, 0, win::swp::move);
    }
}

} // namespace

void setCanvasOps(const CanvasOps* ops) { canvasOps = ops; }

void tellContexts(QplWindow* w) {
    if (!canvasOps || !canvasOps->tellContextHeight) return;
    for (int32_t i = 0; i < w->contexts.count; ++i)
        canvasOps->tellContextHeight(getArrayPtr(&w->contexts, i), w->client.h);
}

void calcFrameRect(QplWindow* w, const Rect* in, Rect* out, int16_t toClient) {
    int32_t height = frameParentHeight(w);
    if (w->frameHwnd == w->clientHwnd) {
        *out = *in;
        return;
    }
    *out = toTopDown(frameToClient(w->frameHwnd, toBottomUp(*in, height), toClient != 0), height);
}

int16_t showWindow(QplWindow* w, const Rect* client) {
    if (!w || w->type == qpltype::main) return 1;
    if (client) {
        placeFrame(w, *client);
        if (!windowFromHwnd(w->clientHwnd)) return 1;
        w->client = *client;
        tellContexts(w);
    }
    if (w->style & qplstyle::vScroll) updateScrollBars(w, 1, 3);
    if (w->style & qplstyle::hScroll) updateScrollBars(w, 2, 3);
    sendWindowMessage(w, qplmsg::show, 0, 0);
    w->visible = 1;
    uint32_t flags = win::swp::show;
    if (w->type != qpltype::control) flags |= win::swp::activate | win::swp::zorder;
    win::setWindowPos(w->frameHwnd, win::kHwndTop, 0, 0, 0, 0, flags);
    // Contexts opened while the window was hidden drew nowhere; now it shows.
    if (windowFromHwnd(w->clientHwnd) == w) tellContexts(w);
    if (w->type == qpltype::document && windowFromHwnd(w->clientHwnd) == w) addToWindowList(w);
    return 1;
}

void setWindowRect(QplWindow* w, const Rect* client) {
    placeFrame(w, *client);
    if (windowFromHwnd(w->clientHwnd) == w) w->client = *client;
}

void getWindowSize(QplWindow* w, int16_t* width, int16_t* height) {
    if (!w || w->type == qpltype::main) {
        *width = static_cast<int16_t>(win::querySysValue(win::SysValue::screenWidth));
        *height = static_cast<int16_t>(win::querySysValue(win::SysValue::screenHeight));
        return;
    }
    win::Bounds b = win::windowRect(w->clientHwnd);
    *width = static_cast<int16_t>(gpi::widthOf(b));
    *height = static_cast<int16_t>(gpi::heightOf(b));
}

void mapWindowPoint(QplWindow* target, QplWindow* source, int32_t* x, int32_t* y) {
    win::Hwnd from = source ? source->clientHwnd : 0;
    win::Hwnd to = target ? target->clientHwnd : 0;
    int32_t fromHeight = from ? gpi::heightOf(win::windowRect(from)) : win::querySysValue(win::SysValue::screenHeight);
    int32_t toHeight = to ? gpi::heightOf(win::windowRect(to)) : win::querySysValue(win::SysValue::screenHeight);
    win::Point p{*x, fromHeight - 1 - *y};
    win::mapWindowPoints(from, to, std::span<win::Point>(&p, 1));
    *x = p.x;
    *y = toHeight - 1 - p.y;
}

void invalidateWindow(QplWindow* w, const Rect* rect) {
    if (!rect) {
        win::invalidateRect(w->clientHwnd, nullptr, false);
        return;
    }
    win::Bounds b = toBottomUp(*rect, canvasClientHeight(w));
    win::invalidateRect(w->clientHwnd, &b, false);
}

void canvasSized(QplWindow* w, int32_t width, int32_t height) {
    if (width == 0 || height == 0) return;
    int32_t dw = width - w->client.w, dh = height - w->client.h;
    addSize(w->view, dw, dh);
    addSize(w->hScrollArea, dw, dh);
    addSize(w->vScrollArea, dw, dh);
    addSize(w->client, dw, dh);
    tellContexts(w);
    for (int32_t i = 0; i < w->attachedForms.count; ++i)
        placeAttachedForm(w, static_cast<QplForm*>(getArrayPtr(&w->attachedForms, i)),
                          *static_cast<int16_t*>(getArrayItem(&w->attachFlags, i)));
    sendWindowMessage(w, qplmsg::size, width, height);
    if (windowFromHwnd(w->clientHwnd) != w) return;
    updateScrollBars(w, 3, 3);
    auto cells = [](int32_t size, int32_t step) { return step > 0 ? (size + step - 1) / step : size; };
    int32_t maxX = std::max(0, w->canvasWidth - cells(w->view.w, w->stepX));
    int32_t maxY = std::max(0, w->canvasHeight - cells(w->view.h, w->stepY));
    bool overX = w->scrollX > maxX, overY = w->scrollY > maxY;
    if (overX || overY) scrollWindow(w, overX ? maxX - w->scrollX : 0, overY ? maxY - w->scrollY : 0);
}

void canvasMoved(QplWindow* w) {
    if (w->type == qpltype::main) return;
    win::Hwnd parent = win::parentOf(w->frameHwnd);
    win::Bounds b = win::windowBounds(w->clientHwnd);
    if (w->frameHwnd != w->clientHwnd) {
        win::Bounds f = win::windowBounds(w->frameHwnd);
        b = gpi::offsetBounds(b, f.left, f.bottom);
    }
    int32_t height = !parent || parent == win::desktopWindow() ? win::querySysValue(win::SysValue::screenHeight)
                                                               : gpi::heightOf(win::windowRect(parent));
    Rect r = toTopDown(b, height);
    w->client.x = r.x;
    w->client.y = r.y;
    sendWindowMessage(w, qplmsg::moved, r.x, r.y);
}

int16_t attachForm(QplWindow* w, QplForm* form, int16_t attachFlags) {
    if (!appendArrayItem(&w->attachedForms, &form)) {
        showMessage(ids::framework::outOfMemory, 1);
        return 0;
    }
    if (!appendArrayItem(&w->attachFlags, &attachFlags)) {
        deleteArrayItem(&w->attachedForms, w->attachedForms.count - 1);
        showMessage(ids::framework::outOfMemory, 1);
        return 0;
    }
    return 1;
}

void detachForm(QplWindow* w, QplForm* form) {
    for (int32_t i = w->attachedForms.count - 1; i >= 0; --i)
        if (getArrayPtr(&w->attachedForms, i) == form) {
            deleteArrayItem(&w->attachedForms, i);
            deleteArrayItem(&w->attachFlags, i);
        }
}
