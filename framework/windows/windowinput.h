// Translation of the window system's key and mouse messages into the
// framework's key and mouse records.
#pragma once
#include <cstdint>

#include "framework/windows/windowmessages.h"
#include "platform/win/types.h"

// The framework shift state of window-system key flags.
int16_t translateShift(uint16_t kcFlags);
// A key message (mp1, mp2 of win::msg::character) as a key record; false when
// it does not translate (releases, unnamed keys without a character).
bool translateKey(win::MsgParam mp1, win::MsgParam mp2, QplKeyEvent& out);
// A mouse message of a client of the given height as a mouse record (the
// window system's y counts up from 0 in the bottom row, the record's down
// from 0 in the top row); false for messages that are not of buttons 1 and 2
// or moves.
bool translateMouse(uint32_t msg, win::MsgParam mp1, win::MsgParam mp2, int32_t clientHeight, QplMouseEvent& out);
