// The title bar: shows the frame's text in the colours of its activation,
// moves the frame while dragged, maximizes or restores on a double click.
#include <algorithm>
#include <unordered_map>

#include "platform/gpi/ps.h"
#include "platform/win/frame.h"
#include "platform/win/frame_layout.h"
#include "platform/win/input.h"
#include "platform/win/paint.h"
#include "platform/win/sysvalues.h"
#include "platform/win/window.h"

namespace win {

namespace {

// Both points stay fixed for the whole drag. Each move is worked out from them and not from the
// previous move, so errors cannot add up.
struct Drag {
    Point start;  // pointer on the desktop at the press
    Point origin; // frame position at the press
};

// Keyed by the title bar's handle. An entry exists only while that bar is being dragged, and its
// presence is how titleBarProc tells a drag from ordinary pointer movement.
std::unordered_map<Hwnd, Drag>& drags() {
    static std::unordered_map<Hwnd, Drag> map;
    return map;
}

void paintTitle(Hwnd hwnd) {
    Bounds area;
    gpi::PresSpace* ps = beginPaint(hwnd, &area);
    bool active = queryActiveWindow() == frameOfControl(hwnd);
    gpi::setColour(ps, querySysColour(active ? SysColour::activeTitle : SysColour::inactiveTitle));
    Bounds r = windowRect(hwnd);
    gpi::fillRect(ps, r);
    gpi::setColour(ps, querySysColour(active ? SysColour::activeTitleText : SysColour::inactiveTitleText));
    gpi::setFont(ps, gpi::UiFont::bold);
    gpi::drawTextInBox(ps, {r.left + 6, r.bottom, r.right - 4, r.top}, windowText(hwnd), 0);
    endPaint(ps);
}

// Only a maximized frame is held in place; a minimized one can still be dragged.
bool frameIsMovable(Hwnd frame) { return !(windowStyle(frame) & ws::maximized); }

} // namespace

MsgResult titleBarProc(Hwnd hwnd, uint32_t message, MsgParam mp1, MsgParam mp2) {
    Hwnd frame = frameOfControl(hwnd);
    switch (message) {
        case msg::paint: paintTitle(hwnd); return 0;
        // Nothing is drawn here, because paintTitle fills the whole rectangle itself.
        case msg::eraseBackground: return 0;
        case msg::textChanged: invalidateRect(hwnd, nullptr, false); return 0;
        case msg::button1Down: {
            if (!frameIsMovable(frame)) return 1;
            Point p{lowShort(mp1), highShort(mp1)};
            // Desktop coordinates are needed because the title bar moves along with the frame,
            // which would shift window coordinates under a resting pointer.
            mapWindowPoints(hwnd, 0, std::span<Point>(&p, 1));
            Bounds fb = windowBounds(frame);
            drags()[hwnd] = {p, {fb.left, fb.bottom}};
            // Capture keeps the moves and the release coming here when the pointer leaves the bar.
            setCapture(hwnd);
            return 1;
        }
        case msg::mouseMove:
        case msg::button1Up: {
            auto it = drags().find(hwnd);
            if (it == drags().end()) return defWindowProc(hwnd, message, mp1, mp2);
            Point p{lowShort(mp1), highShort(mp1)};
            mapWindowPoints(hwnd, 0, std::span<Point>(&p, 1));
            // Copied because the erase below invalidates the iterator, while the release still has
            // to place the frame once more.
            Drag d = it->second;
            if (message == msg::button1Up) {
                drags().erase(it);
                setCapture(0);
            }
            // With the frame at (100,50), a press at (130,200) and the pointer now at (140,190),
            // the frame goes to (110,40).
            setWindowPos(frame, 0, d.origin.x + p.x - d.start.x, d.origin.y + p.y - d.start.y, 0, 0, swp::move);
            return 1;
        }
        case msg::button1DblClk: {
            if (!(frameFlags(frame) & fcf::maxButton)) return 1;
            // A minimized frame counts as well, so a double click restores it instead of
            // maximizing it.
            bool maximized = windowStyle(frame) & (ws::maximized | ws::minimized);
            setWindowPos(frame, 0, 0, 0, 0, 0, maximized ? swp::restore : swp::maximize);
            return 1;
        }
        // A bar destroyed in the middle of a drag would otherwise leave its entry behind.
        case msg::destroy: drags().erase(hwnd); return 0;
        default: return defWindowProc(hwnd, message, mp1, mp2);
    }
}

} // namespace win
