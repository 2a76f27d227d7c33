// Drawing coordinates and range tests.
#include "chart/model/drawingcoord.h"

#include <cmath>

#include "chart/model/chart.h"
#include "framework/base/numfunc.h"

namespace {

// The clamped conversion; *clamped tells whether a limit was used.
int32_t convert(double value, bool* clamped) {
    const double product = value * 10000.0;
    *clamped = true;
    // NaN fails both comparisons, so it needs its own test to keep it from reaching roundToInt.
    // The upper limit is met at a value of about 214748.36.
    if (std::isnan(product) || product > kMaxDrawingCoord) return kMaxDrawingCoord;
    if (product < kMinDrawingCoord) return kMinDrawingCoord;
    *clamped = false;
    return roundToInt(product);
}

} // namespace

int32_t toDrawingCoord(Chart* chart, double value) {
    bool clamped = false;
    const int32_t result = convert(value, &clamped);
    // The bit is only ever set here, so it stays on through later conversions that fit.
    if (clamped) chart->stateFlags |= chartstate::overflow;
    return result;
}

int32_t toDrawingCoordQuiet(const Chart*, double value) {
    bool clamped = false;
    return convert(value, &clamped);
}

// The bounds may come in either order: 5 lies in 10 to 1 through the second half of the test.
bool isInRange(double a, double b, double c) { return (b <= a && a <= c) || (c <= a && a <= b); }

bool isIntInRange(int32_t a, int32_t b, int32_t c) { return (b <= a && a <= c) || (c <= a && a <= b); }

// Equal values pass with either flag.
bool isOrdered(int16_t flag, int32_t a, int32_t b) { return flag ? a >= b : b >= a; }
