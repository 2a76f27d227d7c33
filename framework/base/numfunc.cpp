// Small numeric functions.
#include "framework/base/numfunc.h"

#include <cmath>
#include <numbers>
#include <utility>

#include "framework/base/missingvalue.h"

// Stateless arithmetic helpers on doubles, each computing its result from its arguments alone. The
// roundings shift or split the value before cutting it, and the inverse hyperbolic functions use
// their logarithm formulas.
int32_t roundToInt(double x) {
    // NaN fails both range comparisons below and would reach the cast, which is undefined for it.
    if (std::isnan(x)) return 0;
    double r = x < 0 ? x - 0.5 : x + 0.5;
    if (r >= 2147483647.0) return INT32_MAX;
    if (r <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(r);
}

int32_t roundToNearestInt(double x) { return roundToInt(x); }

double roundToDecimals(double x, int16_t n) {
    if (n < 0) return x;
    double v = x;
    for (int16_t k = 0; k < n; ++k) v *= 10.0;
    double w;
    // The fraction carries the sign of v, hence the fabs below. For x = -1.25 and n = 1, v is
    // -12.5, w is -12 and f is -0.5, so the result is -13 / 10 = -1.3.
    double f = std::modf(v, &w);
    if (x >= 0)
        v = f < 0.5 ? w : w + 1;
    else
        v = std::fabs(f) < 0.5 ? w : w - 1;
    for (int16_t k = 0; k < n; ++k) v /= 10.0;
    return v;
}

double power(double base, double exponent) {
    bool whole = std::isfinite(exponent) && exponent == std::trunc(exponent);
    if (whole && ((exponent > -12 && exponent < 12) || base < 0)) {
        if (exponent == 0) return base == 0 ? 0.0 : 1.0;
        // Only negative bases get here with so large an exponent; std::pow accepts them because
        // the exponent is whole.
        if (std::fabs(exponent) >= 12) return std::pow(base, exponent);
        double r = 1.0;
        for (int k = static_cast<int>(std::fabs(exponent)); k > 0; --k) r *= base;
        return exponent < 0 ? 1.0 / r : r;
    }
    return std::pow(base, exponent);
}

double arsinh(double x) { return std::log(x + std::sqrt(x * x + 1)); }

double arcosh(double x) {
    if (std::fabs(x) < 1) return kMissingValue;
    return std::log(x + std::sqrt(x * x - 1));
}

double artanh(double x) {
    // The bounds themselves are excluded too: 1 would divide by zero and -1 would take the
    // logarithm of 0.
    if (std::fabs(x) >= 1) return kMissingValue;
    return 0.5 * std::log((1 + x) / (1 - x));
}

double degToRad(double x) { return x * std::numbers::pi / 180; }
double radToDeg(double x) { return x * 180 / std::numbers::pi; }
double gonToRad(double x) { return x * std::numbers::pi / 200; }
double radToGon(double x) { return x * 200 / std::numbers::pi; }

void swapBytePair(void* pair) {
    auto* b = static_cast<unsigned char*>(pair);
    std::swap(b[0], b[1]);
}
