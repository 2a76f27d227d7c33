// The floating-point guard of the fits: no traps, the results are tested.
#pragma once
#include <cfenv>

namespace analysis {

// Armed on construction: remembers the caller's floating-point flags and
// clears them, so that a later failed() sees only what the guarded computation
// raised (invalid operation, division by zero, overflow; underflow is benign).
// The caller's flags are put back on destruction, on every exit.
struct FloatGuard {
    FloatGuard();
    ~FloatGuard();
    FloatGuard(const FloatGuard&) = delete;
    FloatGuard& operator=(const FloatGuard&) = delete;

    // True when an exception flag was raised since arming.
    bool failed() const;

    std::fexcept_t saved{};
};

// True when all values[from..to] are finite.
bool allFinite(const double* values, int from, int to);

// Shows the floating-point failure message (an error box).
void reportFloatError();

} // namespace analysis
