// Timers: a small list scanned when the queue is otherwise empty.
#include "platform/win/timer.h"

#include <algorithm>
#include <climits>

#include "platform/win/internal.h"

namespace win {

using Clock = std::chrono::steady_clock;

// A window and id pair occurs at most once in the list: starting it again replaces the interval
// and counts from now.
bool startTimer(Hwnd hwnd, uintptr_t id, uint32_t milliseconds) {
    if (!windowOf(hwnd) || milliseconds == 0) return false;
    auto& timers = sys().timers;
    auto due = Clock::now() + std::chrono::milliseconds(milliseconds);
    for (Timer& t : timers) {
        if (t.hwnd == hwnd && t.id == id) {
            t.interval = milliseconds;
            t.due = due;
            return true;
        }
    }
    timers.push_back({hwnd, id, milliseconds, due});
    return true;
}

bool stopTimer(Hwnd hwnd, uintptr_t id) {
    auto& timers = sys().timers;
    auto n = std::erase_if(timers, [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    return n > 0;
}

void dropTimers(Hwnd hwnd) {
    std::erase_if(sys().timers, [&](const Timer& t) { return t.hwnd == hwnd; });
}

// Picks the timer that has been due longest; on a tie the one earlier in the list wins. With a
// filter, only timers of that window and its descendants count. Without remove the timer stays
// due, so the next call can report it again.
bool takeDueTimer(Message& m, Hwnd filter, bool remove) {
    auto now = Clock::now();
    Timer* best = nullptr;
    for (Timer& t : sys().timers) {
        if (t.due > now) continue;
        if (filter && !isDescendant(t.hwnd, filter)) continue;
        if (!best || t.due < best->due) best = &t;
    }
    if (!best) return false;
    m = Message{best->hwnd, msg::timer, static_cast<MsgParam>(best->id), 0, currentTime(), sys().pointerPos};
    if (remove) {
        // Ticks missed while the thread was busy are not made up.
        best->due += std::chrono::milliseconds(best->interval);
        // With an interval of 100, a tick due at 1000 and taken at 1030 is next due at 1100, which
        // keeps the rhythm. Taken at 1250, 1100 has already passed, so the next is 1350.
        if (best->due <= now) best->due = now + std::chrono::milliseconds(best->interval);
    }
    return true;
}

bool hasTimers() { return !sys().timers.empty(); }

// The result is -1 without timers and 0 when one is already due.
int msUntilNextTimer() {
    auto& timers = sys().timers;
    if (timers.empty()) return -1;
    auto now = Clock::now();
    auto next = std::min_element(timers.begin(), timers.end(), [](const Timer& a, const Timer& b) {
                    return a.due < b.due;
                })->due;
    if (next <= now) return 0;
    // The cast truncates, so 1 is added: with 0.4 ms left the result is 1, not a 0 that would
    // claim the timer is due.
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(next - now).count() + 1;
    return static_cast<int>(std::min<long long>(ms, INT_MAX));
}

} // namespace win
