// Window styles, class styles, positioning flags and the frame's creation
// flags and control ids.
#pragma once
#include <cstdint>

#include "platform/win/types.h"

namespace win {

// Window styles: the high 16 bits are the window system's, the low 16 bits
// belong to the window's class.
namespace ws {
constexpr uint32_t visible = 0x80000000;
constexpr uint32_t disabled = 0x40000000;
constexpr uint32_t clipChildren = 0x20000000;
constexpr uint32_t clipSiblings = 0x10000000;
constexpr uint32_t saveBits = 0x04000000;
constexpr uint32_t syncPaint = 0x02000000;
constexpr uint32_t minimized = 0x01000000;
constexpr uint32_t maximized = 0x00800000;
constexpr uint32_t tabStop = 0x00020000;
constexpr uint32_t group = 0x00010000;
} // namespace ws

// Class styles; the ones that share a window style's value are added to the
// style of every window of the class.
namespace cs {
constexpr uint32_t moveNotify = 0x00000001; // msg::move when the window moves with its parent too
constexpr uint32_t sizeRedraw = 0x00000004; // a size change repaints the whole window
constexpr uint32_t clipChildren = ws::clipChildren;
constexpr uint32_t clipSiblings = ws::clipSiblings;
constexpr uint32_t saveBits = ws::saveBits;
constexpr uint32_t syncPaint = ws::syncPaint;
} // namespace cs

// Flags of setWindowPos.
namespace swp {
constexpr uint32_t size = 0x0001;
constexpr uint32_t move = 0x0002;
constexpr uint32_t zorder = 0x0004;
constexpr uint32_t show = 0x0008;
constexpr uint32_t hide = 0x0010;
constexpr uint32_t activate = 0x0080;
constexpr uint32_t deactivate = 0x0100;
constexpr uint32_t minimize = 0x0400;
constexpr uint32_t maximize = 0x0800;
constexpr uint32_t restore = 0x1000;
constexpr uint32_t noAdjust = 0x2000; // msg::adjustWindowPos is not sent
} // namespace swp

// A change of position, size, z-order or state (msg::adjustWindowPos).
struct WindowPos {
    uint32_t flags = 0;
    int32_t x = 0, y = 0, cx = 0, cy = 0;
    Hwnd behind = kHwndTop;
    Hwnd hwnd = 0;
};

// Frame creation flags: which frame controls a frame gets.
namespace fcf {
constexpr uint32_t titleBar = 0x0001;
constexpr uint32_t sysMenu = 0x0002;
constexpr uint32_t menu = 0x0004; // room for a menu bar (the child with fid::menu)
constexpr uint32_t minButton = 0x0010;
constexpr uint32_t maxButton = 0x0020;
constexpr uint32_t minMax = minButton | maxButton;
constexpr uint32_t vertScroll = 0x0040;
constexpr uint32_t horzScroll = 0x0080;
constexpr uint32_t dialogBorder = 0x0100;
constexpr uint32_t border = 0x0200;
constexpr uint32_t sizeBorder = 0x0400;
constexpr uint32_t shellPosition = 0x0800; // the window system picks the first position
constexpr uint32_t taskList = 0x1000;      // kept for callers; no task list here
} // namespace fcf

// Ids of the frame controls, children of their frame.
namespace fid {
constexpr uint16_t sysMenu = 0x8002;
constexpr uint16_t titleBar = 0x8003;
constexpr uint16_t minMax = 0x8004;
constexpr uint16_t menu = 0x8005;
constexpr uint16_t vertScroll = 0x8006;
constexpr uint16_t horzScroll = 0x8007;
constexpr uint16_t client = 0x8008;
} // namespace fid

} // namespace win
