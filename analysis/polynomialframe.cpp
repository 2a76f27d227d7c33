// Centring and scaling of polynomial fits, and the way back to powers of x.
#include "analysis/polynomialframe.h"

#include <algorithm>
#include <cmath>

namespace analysis {

PolynomialFrame framePolynomialData(const double* x, int n) {
    PolynomialFrame frame;
    if (n < 1) return frame;
    double low = x[1], high = x[1];
    for (int i = 1; i <= n; ++i) {
        if (!std::isfinite(x[i])) return frame;
        low = std::min(low, x[i]);
        high = std::max(high, x[i]);
    }
    // Halves first: the span itself may overflow.
    const double half = 0.5 * high - 0.5 * low;
    frame.centre = 0.5 * high + 0.5 * low;
    frame.exponent = half > 0.0 ? std::ilogb(half) + 1 : 0;
    return frame;
}

DoubleDouble frameCoordinate(const PolynomialFrame& frame, double x) {
    return scaleByPowerOfTwo(twoSum(x, -frame.centre), -frame.exponent);
}

void convertFramedToPower(const PolynomialFrame& frame, int m, DoubleDouble* c) {
    // t^k = (x - centre)^k·2^(-k·exponent): the scale first, then the
    // shift by synthetic division, c[j] += (-centre)·c[j + 1] for
    // i = 0 .. m-2 and j from m-2 down to i.
    for (int k = 1; k < m; ++k) c[k] = scaleByPowerOfTwo(c[k], -k * frame.exponent);
    if (frame.centre == 0.0) return;
    const double shift = -frame.centre;
    for (int i = 0; i + 1 < m; ++i)
        for (int j = m - 2; j >= i; --j) c[j] = add(c[j], multiply(c[j + 1], shift));
}

DoubleDouble evaluateFramed(const PolynomialFrame& frame, int m, const DoubleDouble* c, double x) {
    if (m < 1) return DoubleDouble{};
    const DoubleDouble t = frameCoordinate(frame, x);
    DoubleDouble value = c[m - 1];
    for (int k = m - 2; k >= 0; --k) value = add(multiply(value, t), c[k]);
    return value;
}

} // namespace analysis
