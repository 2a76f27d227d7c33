// Scale transforms and the root and angle kernels.
#include "chart/layout/scaletransform.h"

#include <cerrno>
#include <cmath>
#include <numbers>

#include "chart/layout/numerickernels.h"
#include "framework/base/alert.h"
#include "framework/base/numfunc.h"

namespace {

constexpr double kEulerBase = 2.718281828459045;

// Applies safeExp twice, the second time to the first result, and tests both afterwards, so one
// call writes at most one debug line. For x = 0: r1 = 1, r2 = 2.718, result 0.632.
double doubleExponential(double x) {
    double r1 = 0.0;
    double r2 = 0.0;
    const int first = safeExp(&r1, x);
    const int second = safeExp(&r2, r1);
    if (!first || !second) debugMessage(" Over/underflow calculating a logarithm'");
    return 1.0 - 1.0 / r2;
}

} // namespace

double transformScale(uint8_t type, double x) {
    switch (type) {
        case 1: return std::log(x);
        case 2: return std::log(x) / std::numbers::ln2;
        case 3: return std::log10(x);
        case 4: return 1.0 / x;
        case 5: return doubleExponential(x);
        default: return x;
    }
}

double inverseTransformScale(uint8_t type, double y) {
    switch (type) {
        case 1: return power(kEulerBase, y);
        case 2: return power(2.0, y);
        case 3: return power(10.0, y);
        case 4: return 1.0 / y;
        // Solves y = 1 - 1/exp(exp x) for x: y = 0.632 gives 1 / 0.368 = 2.718, whose logarithm is
        // 1, and the logarithm of that is 0.
        case 5: return std::log(std::log(1.0 / (1.0 - y)));
        default: return y;
    }
}

double nthRoot(double x, int16_t n) {
    // The negated test also turns away NaN, which x <= 0.0 would let through.
    if (!(x > 0.0) || n <= 0) {
        errno = 1;
        return 0.0;
    }
    return std::exp(std::log(x) * (1.0 / n));
}

double angleOfVector(double dy, double dx) {
    if (dx == 0.0) {
        // Caught before the comparison below, which would give 3 pi/2 for a null vector.
        if (dy == 0.0) return 0.0;
        return dy > 0.0 ? std::numbers::pi / 2.0 : 3.0 * std::numbers::pi / 2.0;
    }
    // atan2 gives negative angles below the x axis; a full turn is added to those, so dy = -1, dx
    // = 1 goes from -pi/4 to 7 pi/4.
    const double a = std::atan2(dy, dx);
    // Tested on the angle so that dy = -0.0 stays inside [0, 2 pi).
    return a < 0.0 ? a + 2.0 * std::numbers::pi : a;
}
