// Timers by window and id: msg::timer (mp1 the id) every interval, produced
// when no other message is waiting. GUI thread.
#pragma once
#include <cstdint>

#include "platform/win/types.h"

namespace win {

// Starts or restarts the timer `id` of the window; false for an invalid window
// or an interval of 0.
bool startTimer(Hwnd hwnd, uintptr_t id, uint32_t milliseconds);
bool stopTimer(Hwnd hwnd, uintptr_t id);
// Whether any timer runs.
bool hasTimers();

} // namespace win
