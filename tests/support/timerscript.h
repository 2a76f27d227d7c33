// Input for modal loops in tests: a window whose timer runs the steps of a
// script, one a tick, inside whatever loop is running. A step answering
// false is tried again at the next tick; the timer stops after the last.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/win/messages.h"
#include "platform/win/timer.h"
#include "platform/win/window.h"

namespace timerscript {

inline std::vector<std::function<bool()>> script;
inline size_t nextStep = 0;

inline win::MsgResult scriptProc(win::Hwnd h, uint32_t msg, win::MsgParam mp1, win::MsgParam mp2) {
    if (msg != win::msg::timer) return win::defWindowProc(h, msg, mp1, mp2);
    // The step counts as taken while it runs: a step that dispatches
    // messages itself (painting, reading pixels, a dialog of its own) may see
    // the next tick inside it, which goes on with the next step instead of
    // running this one again. A step answering false is tried again unless a
    // later one ran meanwhile.
    if (nextStep < script.size()) {
        const size_t step = nextStep++;
        if (!script[step]() && nextStep == step + 1) nextStep = step;
    }
    if (nextStep >= script.size()) win::stopTimer(h, 1);
    return 0;
}

} // namespace timerscript
