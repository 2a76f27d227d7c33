// Basic types of the window system: handles, message parameters, window
// procedures and queued messages. Coordinates are in pixels and count up from
// the bottom-left corner of a window (or of the desktop), as in the graphics
// engine; rectangles are gpi::Bounds.
#pragma once
#include <cstdint>

#include "platform/gpi/bounds.h"

namespace win {

using gpi::Bounds;
using gpi::Point;

// A window handle: 0 is no window. Handles are never reused during a run, so
// a stale handle is simply invalid.
using Hwnd = uintptr_t;
// Message parameters and results are pointer-sized.
using MsgParam = intptr_t;
using MsgResult = intptr_t;

using WindowProc = MsgResult (*)(Hwnd hwnd, uint32_t msg, MsgParam mp1, MsgParam mp2);

// z-order places for setWindowPos and createWindow ("behind" argument).
constexpr Hwnd kHwndTop = 3;
constexpr Hwnd kHwndBottom = 4;

// A queued message as getMessage and peekMessage return it.
struct Message {
    Hwnd hwnd = 0;
    uint32_t msg = 0;
    MsgParam mp1 = 0;
    MsgParam mp2 = 0;
    uint32_t time = 0; // milliseconds since the window system started
    Point pointer;     // pointer position on the desktop when it was queued
};

// Packing of two 16-bit values into one parameter: a point (x low, y high),
// or two shorts. Both halves are signed.
constexpr MsgParam makeParam(int32_t low, int32_t high) {
    return static_cast<MsgParam>(static_cast<uint32_t>(static_cast<uint16_t>(low)) |
                                 (static_cast<uint32_t>(static_cast<uint16_t>(high)) << 16));
}
constexpr int16_t lowShort(MsgParam p) { return static_cast<int16_t>(static_cast<uint32_t>(p) & 0xFFFF); }
constexpr int16_t highShort(MsgParam p) { return static_cast<int16_t>(static_cast<uint32_t>(p) >> 16); }
constexpr uint16_t lowUShort(MsgParam p) { return static_cast<uint16_t>(static_cast<uint32_t>(p) & 0xFFFF); }
constexpr uint16_t highUShort(MsgParam p) { return static_cast<uint16_t>(static_cast<uint32_t>(p) >> 16); }

} // namespace win
