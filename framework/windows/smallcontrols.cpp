// The small controls: mini title strip, user-drawn item, image item and
// information bar.
#include "framework/windows/smallcontrols.h"

#include <algorithm>
#include <vector>

#include "framework/windows/debuglog.h"
#include "framework/windows/formevents.h"
#include "framework/windows/formitems.h"
#include "framework/base/rect.h"
#include "platform/win/controls.h"
#include "platform/win/input.h"
#include "platform/win/paint.h"
#include "platform/win/queue.h"
#include "platform/win/system.h"
#include "platform/win/sysvalues.h"
#include "platform/win/window.h"

namespace {

// Global: the seam's one table, set at start-up by setUserItemContextOps.
const UserItemContextOps* contextOps = nullptr;

QplForm* formOf(win::Hwnd h) { return reinterpret_cast<QplForm*>(win::windowPtr(h, 0)); }

// Answers null when the window has no form yet or its id lies outside 0 to lastItem, inclusive:
// with lastItem 4, ids 0 to 4 give an item and 5 gives null. Callers test the result before using
// it.
QplFormItem* itemOf(win::Hwnd h) {
    QplForm* form = formOf(h);
    int16_t id = static_cast<int16_t>(win::windowId(h));
    return form && id >= 0 && id <= form->lastItem ? &form->items[id] : nullptr;
}

// Acts only when the double-clicked item itself carries an exit flag, and then clicks the form's
// default item in its place. A non-null item implies a non-null form, which is why the form gets
// no test of its own.
void clickDefault(win::Hwnd h) {
    QplFormItem* it = itemOf(h);
    QplForm* form = formOf(h);
    if (!it || !(it->flags & (itemflag::exit | itemflag::touchExit))) return;
    if (win::Hwnd d = formItemWindow(form, form->defaultItem)) win::sendMessage(d, win::bm::click, 0, 0);
}

// Reports the press to the form's client as a push-button command carrying the item's id. The
// client's handler runs inside this call, and both callers make it their last step, touching
// neither form nor item afterwards.
void sendPress(win::Hwnd h) {
    QplForm* form = formOf(h);
    if (form && form->client)
        win::sendMessage(form->client, win::msg::command, win::windowId(h), win::makeParam(win::cmdsrc::pushButton, 1));
}

// ---- mini title strip -------------------------------------------------------

struct TitleDrag {
    bool active = false;
    // Both are taken at the press: start is the pointer's position, origin the window's lower left
    // corner in its parent. Keyboard moves shift start but leave origin alone, so Esc can still go
    // back to it.
    win::Point start, origin;
};
// Global: the mouse drags one mini title at a time.
TitleDrag titleDrag;

void paintMiniTitle(win::Hwnd h) {
    gpi::PresSpace* ps = win::beginPaint(h, nullptr);
    win::Bounds r = win::windowRect(h);
    gpi::setColour(ps, win::querySysColour(win::SysColour::activeTitle));
    gpi::fillRect(ps, r);
    // The box at the left end is a square as wide as the strip is high: a strip 12 high gets a box
    // 12 wide.
    int32_t side = gpi::heightOf(r);
    drawBevelBox(ps, {r.left, r.bottom, r.left + side, r.top}, false, false, true);
    win::endPaint(ps);
}

// Picks the strip's grandparent, unless that is missing or the desktop; then the parent itself is
// what floats. Null only for a strip without a parent.
win::Hwnd floatingWindowOf(win::Hwnd strip) {
    win::Hwnd parent = win::parentOf(strip);
    win::Hwnd outer = parent ? win::parentOf(parent) : 0;
    return outer && outer != win::desktopWindow() ? outer : parent;
}

// Moves the floating window to (x, y) in its parent, kept wholly inside the
// desktop (as far as it fits); its new place in the parent.
win::Point moveInsideDesktop(win::Hwnd w, int32_t x, int32_t y) {
    const win::Bounds b = win::windowBounds(w);
    // The parent's corner in desktop coordinates. It stays (0, 0) when the parent is the desktop,
    // since positions are then desktop positions already.
    win::Point origin[1] = {{0, 0}};
    win::Hwnd parent = win::parentOf(w);
    if (parent && parent != win::desktopWindow()) win::mapWindowPoints(parent, 0, origin);
    const int32_t room = win::querySysValue(win::SysValue::screenWidth) - gpi::widthOf(b);
    const int32_t headroom = win::querySysValue(win::SysValue::screenHeight) - gpi::heightOf(b);
    // Clamps in desktop coordinates, then converts back to the parent's. With the parent at 100, a
    // screen 1024 wide and a window 200 wide, room is 824: x 900 becomes 1000, is cut to 824 and
    // gives 724. The max with 0 keeps the clamp's bounds in order for a window larger than the
    // screen, which is then held at 0.
    const win::Point at{std::clamp(x + origin[0].x, 0, std::max(0, room)) - origin[0].x,
                        std::clamp(y + origin[0].y, 0, std::max(0, headroom)) - origin[0].y};
    win::setWindowPos(w, 0, at.x, at.y, 0, 0, win::swp::move);
    return at;
}

// While the strip is dragged the arrow keys move the window in steps of 4
// pixels; Enter ends the drag and Esc puts the window back.
bool moveByKey(win::Hwnd h, win::MsgParam mp1, win::MsgParam mp2) {
    // Only the pressing of a virtual key during a drag counts. For anything else false makes
    // miniTitleProc hand the message to the default procedure.
    if (!titleDrag.active || (win::lowUShort(mp1) & win::kc::keyUp) || !(win::lowUShort(mp1) & win::kc::virtualKey))
        return false;
    win::Hwnd w = floatingWindowOf(h);
    win::Bounds b = win::windowBounds(w);
    int32_t dx = 0, dy = 0;
    switch (win::highUShort(mp2)) {
        case win::vk::left: dx = -4; break;
        case win::vk::right: dx = 4; break;
        // Window coordinates grow upwards, so moving up adds to y.
        case win::vk::up: dy = 4; break;
        case win::vk::down: dy = -4; break;
        case win::vk::esc:
            win::setWindowPos(w, 0, titleDrag.origin.x, titleDrag.origin.y, 0, 0, win::swp::move);
            [[fallthrough]];
        case win::vk::enter:
        case win::vk::newline:
            titleDrag.active = false;
            if (win::queryCapture() == h) win::setCapture(0);
            return true;
        default: return false;
    }
    const win::Point at = moveInsideDesktop(w, b.left + dx, b.bottom + dy);
    // The pointer's start moves along, so that a later pointer move continues from here.
    const win::Point p = win::queryPointerPos();
    // Solves the mouse-move formula origin + pointer - start for the new place. With origin 100,
    // pointer 300 and the window now at 104, start becomes 296, and the next move with an unmoved
    // pointer gives 100 + 300 - 296 = 104 again.
    titleDrag.start = {titleDrag.origin.x + p.x - at.x, titleDrag.origin.y + p.y - at.y};
    return true;
}

win::MsgResult miniTitleProc(win::Hwnd h, uint32_t message, win::MsgParam mp1, win::MsgParam mp2) {
    switch (message) {
        case win::msg::paint: paintMiniTitle(h); return 0;
        case win::msg::eraseBackground: return 0;
        case win::msg::button1Down: {
            win::Hwnd w = floatingWindowOf(h);
            if (!w) return 1;
            titleDrag.active = true;
            titleDrag.start = win::queryPointerPos();
            win::Bounds b = win::windowBounds(w);
            titleDrag.origin = {b.left, b.bottom};
            // The strip needs the focus to receive the arrow, Enter and Esc keys during the drag,
            // and the capture to keep getting moves once the pointer has left it.
            win::setFocus(h);
            win::setCapture(h);
            return 1;
        }
        case win::msg::mouseMove:
            // After Enter or Esc the drag is inactive, so moves with the button still held no
            // longer shift the window.
            if (titleDrag.active && win::queryCapture() == h) {
                win::Point p = win::queryPointerPos();
                // The place is worked out from the press, not from the previous move, so clamping
                // adds no drift: a pointer 50 pixels past the limit must come back 50 before the
                // window follows.
                moveInsideDesktop(floatingWindowOf(h), titleDrag.origin.x + p.x - titleDrag.start.x,
                                  titleDrag.origin.y + p.y - titleDrag.start.y);
            }
            return 1;
        case win::msg::button1Up:
            titleDrag.active = false;
            if (win::queryCapture() == h) win::setCapture(0);
            return 1;
        case win::msg::character: return moveByKey(h, mp1, mp2) ? 1 : win::defWindowProc(h, message, mp1, mp2);
        default: return win::defWindowProc(h, message, mp1, mp2);
    }
}

// ---- user-drawn item ---------------------------------------------------------

void paintUserItem(win::Hwnd h) {
    win::Bounds area;
    gpi::PresSpace* ps = win::beginPaint(h, &area);
    QplFormItem* it = itemOf(h);
    auto* user = it ? static_cast<QplUserItemData*>(it->data) : nullptr;
    if (user && user->paint && contextOps && contextOps->open) {
        int32_t height = gpi::heightOf(win::windowRect(h));
        // Turns the update area upside down, as the call-back counts y from the item's top. In an
        // item 40 high, an area from 5 up to 30 gets y 10 and height 25.
        Rect update{area.left, height - area.top, gpi::widthOf(area), gpi::heightOf(area)};
        if (Vgc* vgc = contextOps->open(ps, height)) {
            user->paint(vgc, it, 0, 0, user->userData, &update);
            if (contextOps->close) contextOps->close(vgc);
        }
    }
    win::endPaint(ps);
}

// An item with a mouse call-back gets both press and release there, and the client hears nothing
// from here. Without one, a press is sent to the client as a command and a release does nothing.
void userItemMouse(win::Hwnd h, int16_t down, win::MsgParam mp1) {
    QplFormItem* it = itemOf(h);
    if (!it) return;
    auto* user = static_cast<QplUserItemData*>(it->data);
    int16_t x = win::lowShort(mp1);
    auto y = static_cast<int16_t>(gpi::heightOf(win::windowRect(h)) - win::highShort(mp1));
    // Stored before the call-back runs, so it already finds the new position in the item's data.
    if (user) {
        user->lastX = x;
        user->lastY = y;
    }
    if (user && user->mouse)
        user->mouse(it, down, 1, x, y, user->userData);
    else if (down)
        sendPress(h);
}

void userItemMouseMove(win::Hwnd h, win::MsgParam mp1) {
    QplFormItem* it = itemOf(h);
    auto* user = it ? static_cast<QplUserItemData*>(it->data) : nullptr;
    if (!user || !user->mouse) return;
    auto y = static_cast<int16_t>(gpi::heightOf(win::windowRect(h)) - win::highShort(mp1));
    // Moves are told from releases by the third argument: 0 here, 1 for a press or release. They
    // leave lastX and lastY unchanged.
    user->mouse(it, 0, 0, win::lowShort(mp1), y, user->userData);
}

win::MsgResult userButtonProc(win::Hwnd h, uint32_t message, win::MsgParam mp1, win::MsgParam mp2) {
    switch (message) {
        case win::msg::enable: win::invalidateRect(h, nullptr, false); return win::defWindowProc(h, message, mp1, mp2);
        case win::msg::paint: paintUserItem(h); return 0;
        case win::msg::mouseMove: userItemMouseMove(h, mp1); return 1;
        case win::msg::button1Down: userItemMouse(h, 1, mp1); return 1;
        case win::msg::button1Up: userItemMouse(h, 0, mp1); return 1;
        case win::msg::button1DblClk: clickDefault(h); return 1;
        case win::msg::create:
        case win::msg::close: return 0;
        default: return win::defWindowProc(h, message, mp1, mp2);
    }
}

// ---- image item --------------------------------------------------------------

gpi::Colour rgbOf(const ColourRecord& c) {
    return gpi::makeColour(static_cast<uint8_t>(c.red), static_cast<uint8_t>(c.green), static_cast<uint8_t>(c.blue));
}

void paintImageItem(win::Hwnd h) {
    gpi::PresSpace* ps = win::beginPaint(h, nullptr);
    win::Bounds r = win::windowRect(h);
    QplFormItem* it = itemOf(h);
    // The background is filled before the image is checked, so an item without usable image data
    // shows as plain dialog background.
    gpi::setColour(ps, win::querySysColour(win::SysColour::dialogBackground));
    gpi::fillRect(ps, r);
    auto* image = it ? static_cast<QplImageData*>(it->data) : nullptr;
    if (!image || !image->bits || image->widthBytes <= 0 || image->height <= 0) {
        win::endPaint(ps);
        return;
    }
    // The template's image words hold the leftmost pixels in their high byte.
    std::vector<uint8_t> bytes(static_cast<size_t>(image->widthBytes) * image->height);
    for (size_t k = 0; k < bytes.size(); ++k) {
        // Word 0x1234 gives the bytes 0x12, 0x34. Rows are not padded to whole words: with
        // widthBytes 3, the second row starts at k = 3, the low byte of the second word.
        uint16_t word = image->bits[k / 2];
        bytes[k] = static_cast<uint8_t>(k % 2 == 0 ? word >> 8 : word & 0xFF);
    }
    bool checked = it->state & itemstate::checked;
    win::MonoImage mono{bytes.data(), image->widthBytes, image->height};
    mono.halftone = it->state & itemstate::disabled;
    int32_t shift = 0;
    // Kind 41 is drawn as a bevelled button in fixed form colours and ignores the colours stored
    // with the image; other kinds use those until they are checked.
    if (itemKind(*it) == 41) {
        drawBevelBox(ps, r, checked, checked, false);
        shift = checked ? 1 : 0;
        mono.foreground = checked ? kFormWhite : kFormBlack;
        mono.background = checked ? kFormDarkGrey : kFormPaleGrey;
    } else {
        shift = (it->state & itemstate::pressed) ? 1 : 0;
        mono.foreground = checked ? kFormWhite : rgbOf(image->foreground);
        mono.background = checked ? kFormBlack : rgbOf(image->background);
        mono.transparent = image->transparent != 0;
    }
    win::drawMonoImage(ps, mono, r, shift, shift);
    win::endPaint(ps);
}

void pressImageButton(win::Hwnd h, bool down) {
    QplForm* form = formOf(h);
    QplFormItem* it = itemOf(h);
    if (!form || !it) return;
    auto id = static_cast<int16_t>(win::windowId(h));
    if (down) {
        if (itemKind(*it) == 41) it->state |= itemstate::pressed;
        // Each press passes 1 rather than toggling. The check is set before sendPress, so the
        // client's handler runs with it already made.
        setFormItemChecked(form, id, 1);
        win::invalidateRect(h, nullptr, false);
        sendPress(h);
    } else if (itemKind(*it) == 41) {
        it->state &= static_cast<uint16_t>(~itemstate::pressed);
        win::invalidateRect(h, nullptr, false);
    }
}

win::MsgResult imageButtonProc(win::Hwnd h, uint32_t message, win::MsgParam mp1, win::MsgParam mp2) {
    switch (message) {
        case win::msg::enable: win::invalidateRect(h, nullptr, false); return win::defWindowProc(h, message, mp1, mp2);
        case win::msg::paint: paintImageItem(h); return 0;
        case win::msg::eraseBackground: return 0;
        case win::msg::button1Down:
            // Captured first, so that the release reaches this button even when the pointer has
            // left it by then.
            win::setCapture(h);
            pressImageButton(h, true);
            return 1;
        case win::msg::button1Up:
            pressImageButton(h, false);
            if (win::queryCapture() == h) win::setCapture(0);
            return 1;
        case win::msg::button1DblClk: clickDefault(h); return 1;
        // Only repaints: paintImageItem reads the checked state from the form item, not from this
        // message.
        case win::bm::setCheck: win::invalidateRect(h, nullptr, false); return 0;
        case win::msg::create:
        case win::msg::close: return 0;
        default: return win::defWindowProc(h, message, mp1, mp2);
    }
}

// ---- information bar ----------------------------------------------------------

win::MsgResult infoBarProc(win::Hwnd h, uint32_t message, win::MsgParam mp1, win::MsgParam mp2) {
    switch (message) {
        case win::msg::paint: {
            gpi::PresSpace* ps = win::beginPaint(h, nullptr);
            drawBevelBox(ps, win::windowRect(h), false, false, true);
            win::endPaint(ps);
            return 0;
        }
        case win::msg::eraseBackground:
        case win::msg::create:
        case win::msg::close: return 0;
        default: return win::defWindowProc(h, message, mp1, mp2);
    }
}

} // namespace

void setUserItemContextOps(const UserItemContextOps* ops) { contextOps = ops; }

bool mapRectPoints(win::Hwnd from, win::Hwnd to, win::Bounds& rect) {
    // The lower left corner goes first and the upper right second, and they are read back in that
    // order. On failure rect keeps its old value.
    win::Point pts[2] = {{rect.left, rect.bottom}, {rect.right, rect.top}};
    if (!win::mapWindowPoints(from, to, pts)) return false;
    rect = {pts[0].x, pts[0].y, pts[1].x, pts[1].y};
    return true;
}

int16_t registerSmallControls() {
    // Registration stops at the first class that fails; those registered before it stay
    // registered.
    if (win::registerClass(kMiniTitleClass, miniTitleProc, 0, 1) &&
        win::registerClass(kUserButtonClass, userButtonProc, 0, 1) &&
        win::registerClass(kImageButtonClass, imageButtonProc, 0, 1) &&
        win::registerClass(kInfoBarClass, infoBarProc, 0, 1))
        return 1;
    debugMessage("Cannot register control classes");
    return 0;
}
