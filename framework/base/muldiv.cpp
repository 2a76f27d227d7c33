// Integer scaling in extended precision.
#include "framework/base/muldiv.h"

#include <cmath>
#include <cstdint>

namespace {

// Truncates toward zero into int32, saturating instead of overflowing.
int32_t truncateToInt32(long double v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0L) return INT32_MAX;
    if (v <= -2147483648.0L) return INT32_MIN;
    return static_cast<int32_t>(v);
}

int64_t truncateToInt64(long double v) {
    if (std::isnan(v)) return 0;
    if (v >= 9.2e18L) return INT64_MAX - 1;
    if (v <= -9.2e18L) return INT64_MIN + 1;
    return static_cast<int64_t>(v);
}

} // namespace

int32_t mulDiv(int32_t a, int32_t b, int32_t c) {
    long double p = static_cast<long double>(a) * b;
    return truncateToInt32(p / c);
}

// A negative quotient is rounded as its magnitude is, then negated: adding
// c / 2 and truncating would round it toward +infinity (-0.7 to 0, and an
// exact -100 to -99). Non-negative quotients are left exactly as they were.
int32_t mulDivRound(int32_t a, int32_t b, int32_t c) {
    long double p = static_cast<long double>(a) * b;
    if (p != 0 && c != 0 && (p < 0) != (c < 0)) {
        int64_t divisor = c < 0 ? -static_cast<int64_t>(c) : c;
        long double magnitude = std::fabs(p) + divisor / 2;
        return truncateToInt32(-(magnitude / divisor));
    }
    return truncateToInt32((p + (c / 2)) / c);
}

int16_t mulDivShort(int16_t a, int16_t b, int16_t c) {
    if (c == 0) return 0;
    return static_cast<int16_t>(static_cast<int32_t>(a) * b / c);
}

int16_t mulDivRoundShort(int16_t a, int16_t b, int16_t c) {
    if (c == 0) return 0;
    int32_t p = static_cast<int32_t>(a) * b;
    // Negative quotients round like their magnitude, as in mulDivRound.
    if (p != 0 && (p < 0) != (c < 0)) {
        int32_t m = c < 0 ? -c : c;
        return static_cast<int16_t>(-((m / 2 + (p < 0 ? -p : p)) / m));
    }
    return static_cast<int16_t>((c / 2 + p) / c);
}

int32_t mulDivNearest(int32_t a, int32_t b, int32_t c) {
    long double twice = 2.0L * a * c / b;
    int64_t t = truncateToInt64(twice);
    int64_t r = t >= 0 ? (t + 1) / 2 : (t - 1) / 2;
    if (r > INT32_MAX) return INT32_MAX;
    if (r < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(r);
}
