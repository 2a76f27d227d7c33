// Buttons: push buttons, check boxes, three-state boxes, radio buttons and
// owner-drawn buttons. Push and owner-drawn buttons tell their owner with
// msg::command (source push button); the others with bn::clicked.
#include <cmath>

#include "platform/win/control_common.h"
#include "platform/win/input.h"
#include "platform/win/paint.h"
#include "platform/win/queue.h"
#include "platform/win/sysvalues.h"

namespace win {

namespace {

// Runs a button control: buttonProc receives the messages and passes mouse input to onButtonMouse,
// painting to paintButton and clicks to clickButton. A ButtonState attached at create and freed at
// destroy holds the check value and pressed look that these share. Changes to either go through
// setCheck or setHilite, which invalidate the window, so drawing happens later, on msg::paint.
// Mouse, keyboard and bm::click all end in clickButton, which updates the state before it tells
// the owner.
struct ButtonState {
    int check = 0;       // 0, 1 or 2
    bool hilite = false; // pressed look
    bool tracking = false;
    bool byMouse = false;
};

// The type is one value inside the masked style bits, so callers compare it with == and do not
// test it as a flag.
uint32_t typeOf(Hwnd h) { return windowStyle(h) & bs::typeMask; }

bool isPushLike(uint32_t type) { return type == bs::pushButton || type == bs::userButton; }
bool isRadio(uint32_t type) { return type == bs::radioButton || type == bs::autoRadioButton; }

void setCheck(Hwnd h, ButtonState& s, int check) {
    // Setting the value it already has causes no repaint.
    if (s.check == check) return;
    s.check = check;
    invalidateRect(h, nullptr, false);
}

void uncheckRadioSiblings(Hwnd h) {
    for (Hwnd sib : queryChildren(parentOf(h))) {
        // Radio buttons under the same parent form one group, whether automatic or not; other
        // controls and h itself are skipped.
        if (sib == h || windowClassName(sib) != kButtonClass || !isRadio(typeOf(sib))) continue;
        // Goes through the sibling's buttonProc, which clears and repaints it without notifying
        // the owner.
        sendMessage(sib, bm::setCheck, 0, 0);
    }
}

// What a click does: auto styles change their state, then the owner hears of it.
void clickButton(Hwnd h, bool byMouse) {
    auto* s = controlState<ButtonState>(h);
    // A disabled button ignores clicks from every source, including bm::click.
    if (!s || !isWindowEnabled(h)) return;
    uint32_t type = typeOf(h);
    switch (type) {
        case bs::autoCheckBox: setCheck(h, *s, s->check ? 0 : 1); break;
        case bs::autoRadioButton:
            uncheckRadioSiblings(h);
            setCheck(h, *s, 1);
            break;
        // Cycles 0, 1, 2 and back to 0: from 2, (2 + 1) % 3 gives 0.
        case bs::autoThreeState: setCheck(h, *s, (s->check + 1) % 3); break;
        // The types without automatic behaviour keep their check value; the owner is told and may
        // send bm::setCheck itself.
        default: break;
    }
    if (isPushLike(type)) {
        // Without a target, or with the desktop as target, the click is dropped.
        Hwnd target = notifyTarget(h);
        if (target && target != desktopWindow())
            sendMessage(target, msg::command, windowId(h), makeParam(cmdsrc::pushButton, byMouse ? 1 : 0));
    } else {
        notifyOwner(h, bn::clicked, 0);
    }
}

// Coordinates grow upwards, so bottom + 1 and top - 1 both move inwards. For r = {0, 0, 80, 24}, a
// default button has face {1, 1, 79, 23} and text {3, 2, 77, 22}.
void drawPush(gpi::PresSpace* ps, Hwnd h, const ButtonState& s, const Bounds& r) {
    bool isDefault = windowStyle(h) & bs::defaultButton;
    gpi::setColour(ps, querySysColour(SysColour::buttonFace));
    gpi::fillRect(ps, r);
    Bounds face = r;
    if (isDefault) {
        gpi::setColour(ps, querySysColour(SysColour::windowText));
        gpi::drawRectFrame(ps, r, 1);
        face = {r.left + 1, r.bottom + 1, r.right - 1, r.top - 1};
    }
    drawBevel(ps, face, !s.hilite);
    // While pressed, the label moves one pixel right and down, which is why shift is added to x
    // but subtracted from y.
    int32_t shift = s.hilite ? 1 : 0;
    Bounds text{face.left + 2 + shift, face.bottom + 1 - shift, face.right - 2 + shift, face.top - 1 - shift};
    gpi::setColour(ps, querySysColour(isWindowEnabled(h) ? SysColour::buttonText : SysColour::disabledText));
    drawMnemonicText(ps, controlFont(h), text, windowText(h), 1);
    if (queryFocus() == h) drawFocusFrame(ps, {face.left + 3, face.bottom + 3, face.right - 3, face.top - 3});
}

void drawMark(gpi::PresSpace* ps, Hwnd h, const ButtonState& s, const Bounds& box) {
    uint32_t type = typeOf(h);
    gpi::Colour ink = querySysColour(isWindowEnabled(h) ? SysColour::windowText : SysColour::disabledText);
    if (isRadio(type)) {
        int32_t cx = (box.left + box.right) / 2, cy = (box.bottom + box.top) / 2, rad = gpi::widthOf(box) / 2;
        // Approximates a circle with 24 points, 15 degrees apart, each rounded to whole pixels.
        auto circle = [&](int32_t radius, gpi::Colour c) {
            gpi::Point pts[24];
            for (int i = 0; i < 24; ++i) {
                double a = i * 2 * M_PI / 24;
                pts[i] = {cx + static_cast<int32_t>(std::lround(radius * std::cos(a))),
                          cy + static_cast<int32_t>(std::lround(radius * std::sin(a)))};
            }
            gpi::setColour(ps, c);
            gpi::fillPolygon(ps, pts, gpi::FillRule::winding);
        };
        // Painted from the outside in: for a 13-pixel box rad is 6, so the disc of radius 5 leaves
        // a thin dark ring, and the dot has radius 3.
        circle(rad, querySysColour(SysColour::buttonDark));
        circle(rad - 1, querySysColour(s.hilite ? SysColour::buttonFace : SysColour::windowBackground));
        if (s.check == 1) circle(rad / 2, ink);
        return;
    }
    drawSunkenField(ps, box, querySysColour(s.hilite ? SysColour::buttonFace : SysColour::windowBackground));
    if (s.check == 2) {
        gpi::setColour(ps, querySysColour(SysColour::buttonDark));
        gpi::fillRect(ps, {box.left + 3, box.bottom + 3, box.right - 3, box.top - 3});
    } else if (s.check == 1) {
        gpi::setColour(ps, ink);
        int32_t w = gpi::widthOf(box);
        // For a 13-pixel box the tick runs from (left + 3, bottom + 6) down to (left + 5, bottom +
        // 3), then up to the top right.
        gpi::Point tick[3] = {
            {box.left + 3, box.bottom + w / 2}, {box.left + w / 2 - 1, box.bottom + 3}, {box.right - 3, box.top - 3}};
        gpi::setLineWidth(ps, 2);
        gpi::drawPolyline(ps, tick);
        // The width belongs to the presentation space, so it is set back for whatever is drawn
        // next.
        gpi::setLineWidth(ps, 1);
    }
}

void drawCheckLike(gpi::PresSpace* ps, Hwnd h, const ButtonState& s, const Bounds& r) {
    gpi::setColour(ps, querySysColour(SysColour::dialogBackground));
    gpi::fillRect(ps, r);
    int32_t size = 13;
    // Centres the mark vertically: in a control 20 high, (20 - 13) / 2 puts it from 3 to 16.
    int32_t bottom = (r.bottom + r.top - size) / 2;
    drawMark(ps, h, s, {r.left + 1, bottom, r.left + 1 + size, bottom + size});
    Bounds text{r.left + size + 6, r.bottom, r.right, r.top};
    gpi::setColour(ps, querySysColour(isWindowEnabled(h) ? SysColour::windowText : SysColour::disabledText));
    drawMnemonicText(ps, controlFont(h), text, windowText(h), 0);
    if (queryFocus() == h) {
        int32_t w = gpi::measureText(controlFont(h), plainMnemonicText(windowText(h)));
        // The frame hugs the label but stops at the control's right edge when the text is longer.
        drawFocusFrame(ps, {text.left - 2, r.bottom + 1, std::min(r.right, text.left + w + 2), r.top - 1});
    }
}

void paintButton(Hwnd h) {
    // The state may be null; beginPaint and endPaint still run as a pair, and only the drawing is
    // left out.
    auto* s = controlState<ButtonState>(h);
    gpi::PresSpace* ps = beginPaint(h, nullptr);
    Bounds r = windowRect(h);
    uint32_t type = typeOf(h);
    if (type == bs::userButton) {
        UserButtonPaint up{h, ps, r, s && s->hilite, !isWindowEnabled(h)};
        // The owner draws during this call, as `up` lives on the stack. A zero answer means it did
        // not, and the button is drawn as a push button.
        if (!notifyOwner(h, bn::paint, reinterpret_cast<MsgParam>(&up)) && s) drawPush(ps, h, *s, r);
    } else if (s && isPushLike(type)) {
        drawPush(ps, h, *s, r);
    } else if (s) {
        drawCheckLike(ps, h, *s, r);
    }
    endPaint(ps);
}

void setHilite(Hwnd h, ButtonState& s, bool on) {
    // Mouse moves call this repeatedly, so only a real change repaints.
    if (s.hilite == on) return;
    s.hilite = on;
    invalidateRect(h, nullptr, false);
}

MsgResult onButtonMouse(Hwnd h, ButtonState& s, uint32_t message, MsgParam mp1) {
    Point p{lowShort(mp1), highShort(mp1)};
    switch (message) {
        case msg::button1Down:
        // A double click counts as another press, so fast clicking loses none.
        case msg::button1DblClk:
            if (!(windowStyle(h) & bs::noPointerFocus)) setFocus(h);
            // Capture keeps moves and the release coming here when the pointer leaves the button.
            setCapture(h);
            s.tracking = true;
            setHilite(h, s, true);
            return 1;
        case msg::mouseMove:
            // Dragging off raises the button and dragging back presses it again; moves without a
            // press change nothing.
            if (s.tracking) setHilite(h, s, gpi::containsPoint(windowRect(h), p));
            return 1;
        case msg::button1Up: {
            if (!s.tracking) return 1;
            s.tracking = false;
            setCapture(0);
            // Read before the highlight is cleared: it tells whether the button still looked
            // pressed, and only then does the release click.
            bool inside = s.hilite;
            setHilite(h, s, false);
            // Comes last because the owner's handler runs inside this call; tracking, capture and
            // highlight are already reset by then.
            if (inside) clickButton(h, true);
            return 1;
        }
        default: return 0;
    }
}

} // namespace

MsgResult buttonProc(Hwnd h, uint32_t message, MsgParam mp1, MsgParam mp2) {
    MsgResult r = 0;
    if (handleFontMessage(h, message, mp1, r)) return r;
    // Null until msg::create has attached the state, so the cases below check it.
    auto* s = controlState<ButtonState>(h);
    switch (message) {
        case msg::create: attachState<ButtonState>(h); return 0;
        case msg::destroy:
            freeState<ButtonState>(h);
            forgetControlFont(h);
            return 0;
        case msg::paint: paintButton(h); return 0;
        // Nothing to erase: drawPush and drawCheckLike fill the whole rectangle themselves.
        case msg::eraseBackground: return 0;
        case msg::textChanged:
        case msg::enable:
        // The label, its colour and the focus frame are read afresh at each paint, so a repaint is
        // enough.
        case msg::setFocus: invalidateRect(h, nullptr, false); return 0;
        case msg::button1Down:
        case msg::button1DblClk:
        case msg::button1Up:
        case msg::mouseMove: return s ? onButtonMouse(h, *s, message, mp1) : 0;
        case msg::character:
            // Accepts space as a virtual key, or as a plain character when no virtual key is
            // given.
            if (virtualKeyOf(mp1, mp2) == vk::space || (!virtualKeyOf(mp1, mp2) && characterOf(mp1, mp2) == ' ')) {
                // The click comes on key down; the key up is consumed without effect.
                if (isKeyDown(mp1)) clickButton(h, false);
                return 1;
            }
            return defWindowProc(h, message, mp1, mp2);
        case bm::click: clickButton(h, false); return 1;
        case bm::queryCheck: return s ? s->check : 0;
        case bm::setCheck: {
            if (!s) return 0;
            int old = s->check;
            // Out-of-range values are clamped, so 5 becomes 2. The owner is not notified, and the
            // previous value is returned.
            setCheck(h, *s, static_cast<int>(std::clamp<MsgParam>(mp1, 0, 2)));
            return old;
        }
        case bm::queryHilite: return s && s->hilite;
        case bm::setHilite:
            if (s) setHilite(h, *s, mp1 != 0);
            return 1;
        case bm::setDefault:
            // The default mark is kept in the window style, where drawPush reads it.
            setWindowStyle(h, mp1 ? bs::defaultButton : 0, bs::defaultButton);
            invalidateRect(h, nullptr, false);
            return 1;
        default: return defWindowProc(h, message, mp1, mp2);
    }
}

} // namespace win
