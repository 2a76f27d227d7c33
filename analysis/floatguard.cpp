// Floating-point guard: flags cleared on arming, tested at the checkpoints.
#include "analysis/floatguard.h"

#include <cmath>

#include "framework/base/alert.h"
#include "resources/stringids.h"

namespace analysis {

namespace {
// Inexact is left out too, since ordinary rounding raises it.
constexpr int kFailureFlags = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;
}

FloatGuard::FloatGuard() {
    // Saving must come before clearing, or the caller's flags would be lost.
    std::fegetexceptflag(&saved, FE_ALL_EXCEPT);
    std::feclearexcept(FE_ALL_EXCEPT);
}

// This overwrites what the guarded computation raised, so failed() has to be asked while the guard
// lives.
FloatGuard::~FloatGuard() { std::fesetexceptflag(&saved, FE_ALL_EXCEPT); }

bool FloatGuard::failed() const { return std::fetestexcept(kFailureFlags) != 0; }

// An empty range (from > to) counts as finite.
bool allFinite(const double* values, int from, int to) {
    for (int i = from; i <= to; ++i)
        if (!std::isfinite(values[i])) return false;
    return true;
}

void reportFloatError() { alertMessage(ids::analysis::floatError); }

} // namespace analysis
