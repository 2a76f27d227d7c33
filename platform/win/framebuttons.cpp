// The system-menu button (a click closes the frame) and the minimize and
// maximize buttons of a frame. Menus come with the menu control; until then
// the system menu offers its one essential choice directly.
#include "platform/gpi/ps.h"
#include "platform/win/frame.h"
#include "platform/win/frame_layout.h"
#include "platform/win/paint.h"
#include "platform/win/queue.h"
#include "platform/win/sysvalues.h"
#include "platform/win/window.h"

namespace win {

namespace {

// Paints the two button controls of a frame's title row and turns presses on them into actions on
// the frame. Both controls find their frame through frameOfControl and keep no state of their own.
// The min/max control works out its buttons afresh from the frame's flags and style through
// buttonsOf, for painting and for hit testing alike, so a press matches what is drawn. Actions
// take effect on the press, not on the release.
void fillBackground(gpi::PresSpace* ps, Hwnd hwnd) {
    gpi::setColour(ps, querySysColour(SysColour::buttonFace));
    gpi::fillRect(ps, windowRect(hwnd));
}

// One square button face with a thin outline.
void drawButtonFace(gpi::PresSpace* ps, const Bounds& b) {
    gpi::setColour(ps, querySysColour(SysColour::buttonFace));
    gpi::fillRect(ps, b);
    gpi::setColour(ps, querySysColour(SysColour::buttonDark));
    gpi::drawRectFrame(ps, b, 1);
}

void paintSysMenu(Hwnd hwnd) {
    gpi::PresSpace* ps = beginPaint(hwnd, nullptr);
    Bounds r = windowRect(hwnd);
    drawButtonFace(ps, r);
    // A close mark: two diagonal strokes.
    int32_t m = gpi::widthOf(r) / 3;
    gpi::setColour(ps, querySysColour(SysColour::buttonText));
    gpi::setLineWidth(ps, 2);
    // Right and top lie just outside the rectangle, hence the extra 1: a 20 by 20 button has m =
    // 6, and this stroke runs from (6, 6) to (13, 13).
    gpi::drawLine(ps, {r.left + m, r.bottom + m}, {r.right - m - 1, r.top - m - 1});
    gpi::drawLine(ps, {r.left + m, r.top - m - 1}, {r.right - m - 1, r.bottom + m});
    endPaint(ps);
}

// The buttons of a min/max control from the left: minimize (or restore when
// minimized) then maximize (or restore when maximized).
struct MinMaxButton {
    Bounds b;
    uint32_t action; // swp::minimize, swp::maximize or swp::restore
};

// Fills `out` from the left and returns how many entries are valid, 0 to 2. The buttons are
// squares as wide as the control is high: at height 20 minimize takes 0..20 and maximize 20..40,
// or 0..20 when there is no minimize button.
int buttonsOf(Hwnd hwnd, MinMaxButton out[2]) {
    Hwnd frame = frameOfControl(hwnd);
    uint32_t flags = frameFlags(frame);
    uint32_t style = windowStyle(frame);
    Bounds r = windowRect(hwnd);
    int32_t w = gpi::heightOf(r);
    int n = 0;
    int32_t x = r.left;
    if (flags & fcf::minButton) {
        out[n++] = {{x, r.bottom, x + w, r.top}, (style & ws::minimized) ? swp::restore : swp::minimize};
        x += w;
    }
    if (flags & fcf::maxButton)
        out[n++] = {{x, r.bottom, x + w, r.top}, (style & ws::maximized) ? swp::restore : swp::maximize};
    return n;
}

void paintMinMax(Hwnd hwnd) {
    gpi::PresSpace* ps = beginPaint(hwnd, nullptr);
    // The procedure answers eraseBackground without drawing, so the area beside the buttons has to
    // be filled here.
    fillBackground(ps, hwnd);
    MinMaxButton buttons[2];
    int n = buttonsOf(hwnd, buttons);
    gpi::setColour(ps, querySysColour(SysColour::buttonText));
    for (int i = 0; i < n; ++i) {
        Bounds b = buttons[i].b;
        drawButtonFace(ps, b);
        // drawButtonFace leaves the outline colour set, so the text colour is needed again for
        // each symbol.
        gpi::setColour(ps, querySysColour(SysColour::buttonText));
        int32_t m = gpi::widthOf(b) / 4;
        Bounds in{b.left + m, b.bottom + m, b.right - m, b.top - m};
        switch (buttons[i].action) {
            case swp::minimize: gpi::fillRect(ps, {in.left, in.bottom, in.right, in.bottom + 2}); break;
            case swp::maximize:
                gpi::drawRectFrame(ps, in, 1);
                gpi::fillRect(ps, {in.left, in.top - 2, in.right, in.top});
                break;
            default: { // restore: two overlapping boxes
                // For a 20 wide button the inner box is 10 wide and s is 6, so the two boxes are
                // offset by 4 and overlap by 2.
                int32_t s = gpi::widthOf(in) * 2 / 3;
                gpi::drawRectFrame(ps, {in.right - s, in.top - s, in.right, in.top}, 1);
                gpi::setColour(ps, querySysColour(SysColour::buttonFace));
                // Blanks the front box before its outline is drawn, so the lines of the rear box
                // do not show through it.
                gpi::fillRect(ps, {in.left, in.bottom, in.left + s, in.bottom + s});
                gpi::setColour(ps, querySysColour(SysColour::buttonText));
                gpi::drawRectFrame(ps, {in.left, in.bottom, in.left + s, in.bottom + s}, 1);
                break;
            }
        }
    }
    endPaint(ps);
}

} // namespace

MsgResult sysMenuProc(Hwnd hwnd, uint32_t message, MsgParam mp1, MsgParam mp2) {
    switch (message) {
        case msg::paint: paintSysMenu(hwnd); return 0;
        case msg::eraseBackground: return 0;
        // Posted, not sent, so this procedure has returned before the frame handles the close and
        // possibly destroys this control.
        case msg::button1Down: postMessage(frameOfControl(hwnd), msg::close, 0, 0); return 1;
        case msg::button1DblClk:
        case msg::button1Up: return 1;
        default: return defWindowProc(hwnd, message, mp1, mp2);
    }
}

MsgResult minMaxProc(Hwnd hwnd, uint32_t message, MsgParam mp1, MsgParam mp2) {
    switch (message) {
        case msg::paint: paintMinMax(hwnd); return 0;
        case msg::eraseBackground: return 0;
        case msg::button1Down:
        // The second press of a quick pair arrives as a double click; handling it like a press
        // keeps fast clicking from losing an action.
        case msg::button1DblClk: {
            MinMaxButton buttons[2];
            int n = buttonsOf(hwnd, buttons);
            Point p{lowShort(mp1), highShort(mp1)};
            for (int i = 0; i < n; ++i) {
                if (!gpi::containsPoint(buttons[i].b, p)) continue;
                Hwnd frame = frameOfControl(hwnd);
                // The zeros are no real rectangle: neither swp::move nor swp::size is given, and
                // adjustMinMax supplies the rectangle for these actions.
                setWindowPos(frame, 0, 0, 0, 0, 0, buttons[i].action);
                // The frame's handlers may have destroyed this control meanwhile. If it is still
                // there, its symbol must follow the new state, such as restore in place of
                // maximize.
                if (isWindow(hwnd)) invalidateRect(hwnd, nullptr, false);
                break;
            }
            return 1;
        }
        case msg::button1Up: return 1;
        default: return defWindowProc(hwnd, message, mp1, mp2);
    }
}

} // namespace win
