// Level values as the level axis names them.
#include "chart/render/levelnormal.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "chart/layout/scaletransform.h"
#include "chart/model/chart.h"
#include "chart/model/chartenums.h"

int16_t normaliseLevelValue(const ChartAxis& axis, double value, double* out) {
    *out = axis.minimum;
    if (!std::isfinite(value)) return 0;
    const auto scale = static_cast<uint8_t>(axis.scaleTransform);
    double v = value;
    if (scale != scaleLinear) {
        const double t = transformScale(scale, value);
        if (!std::isfinite(t)) return 0;
        v = inverseTransformScale(scale, t);
        if (!std::isfinite(v)) return 0;
    }
    if (scale <= scaleReciprocal) {
        // Through decimal text, so that 0.30000000000000004 becomes the 0.3
        // the axis shows: on a linear axis to a trillionth of its span (a
        // level at 0 read back as 5.6e-17 is 0), on the others to twelve
        // significant digits.
        char text[400];
        const double span = std::fabs(axis.maximum - axis.minimum);
        const double magnitude = std::max({std::fabs(axis.minimum), std::fabs(axis.maximum), std::fabs(v)});
        if (scale == scaleLinear && span > 0 && std::isfinite(span) && std::isfinite(magnitude)) {
            // No finer than a double resolves at the axis's magnitude.
            const int finest = 14 - static_cast<int>(std::floor(std::log10(magnitude)));
            const int decimals =
                std::clamp(std::min(12 - static_cast<int>(std::floor(std::log10(span))), finest), 0, 30);
            std::snprintf(text, sizeof text, "%.*f", decimals, v);
        } else {
            std::snprintf(text, sizeof text, "%.12g", v);
        }
        v = std::strtod(text, nullptr);
    }
    *out = v;
    return 1;
}
