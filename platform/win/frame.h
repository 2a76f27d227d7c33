// Frames: a frame window whose creation flags give it frame controls as
// child windows (title bar, system menu, minimize and maximize buttons,
// sizing or dialog border, scroll bars, a place for a menu bar) and a client
// window. The frame lays them out on every size change, moves when its title
// bar is dragged and sizes when its border is dragged. GUI thread.
#pragma once
#include <cstdint>
#include <string_view>

#include "platform/win/styles.h"
#include "platform/win/types.h"

namespace win {

// Class names of the window system's own classes. Each has one window word
// (index 0) free for the window's user.
constexpr const char* kFrameClass = "#frame";
constexpr const char* kTitleBarClass = "#titlebar";
constexpr const char* kSysMenuClass = "#sysmenu";
constexpr const char* kMinMaxClass = "#minmax";
constexpr const char* kScrollBarClass = "#scrollbar";

struct FrameParams {
    Hwnd parent = 0; // 0: the desktop
    Hwnd owner = 0;
    uint32_t style = 0; // ws bits of the frame; ws::visible shows it at the end
    uint32_t flags = 0; // fcf bits: the frame controls
    std::string_view title;
    std::string_view clientClass; // empty: no client
    uint32_t clientStyle = ws::visible;
    void* clientData = nullptr; // mp1 of the client's msg::create
    uint16_t id = 0;
    int32_t x = 0, y = 0, cx = 0, cy = 0; // frame rectangle in the parent
};

// Creates the frame, its controls and its client. The frame is created
// hidden and shown (and activated) at the end when the style asks for
// ws::visible. `client` receives the client (0 without one). 0 on failure,
// with nothing left behind.
Hwnd createFrame(const FrameParams& p, Hwnd* client);
// The frame creation flags of a frame, 0 for other windows.
uint32_t frameFlags(Hwnd frame);
// Converts a frame rectangle into its client rectangle (toClient) or back,
// both in the frame's parent's coordinates.
bool calcFrameRect(Hwnd frame, Bounds& rect, bool toClient);
// Converts for a frame that does not exist yet, from its creation flags.
Bounds calcFrameRectFor(uint32_t flags, const Bounds& rect, bool toClient);
// The rectangle a minimized or maximized frame goes back to.
Bounds frameRestoreBounds(Hwnd frame);

} // namespace win
