// Decimals and label transforms of axis values.
#include "chart/layout/axisvalues.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "chart/model/chartaxis.h"

namespace {

// Turns an axis value into the number its label shows, and a label number back into the axis
// value. Both directions pick their case through the same flag lookup, so they undo each other as
// long as the flags stay the same between the calls. The first bit found wins: with log10 and
// reciprocal both set, 100 becomes 2, not 0.01.
enum class LabelTransform { none, log10, ln, log2, reciprocal };

LabelTransform labelTransformOf(const ChartAxis* axis) {
    const uint32_t f = axis->flags;
    if (f & axislabel::log10) return LabelTransform::log10;
    if (f & axislabel::ln) return LabelTransform::ln;
    if (f & axislabel::log2) return LabelTransform::log2;
    if (f & axislabel::reciprocal) return LabelTransform::reciprocal;
    return LabelTransform::none;
}

// Zero is caught before the division, so -0.0 gives plus infinity too, where 1 / -0.0 would give
// minus infinity.
double reciprocalOf(double x) { return x == 0 ? std::numeric_limits<double>::infinity() : 1 / x; }

} // namespace

double transformAxisValue(const ChartAxis* axis, double x) {
    switch (labelTransformOf(axis)) {
        case LabelTransform::log10: return std::log10(x);
        case LabelTransform::ln: return std::log(x);
        case LabelTransform::log2: return std::log(x) / std::log(2.0);
        case LabelTransform::reciprocal: return reciprocalOf(x);
        case LabelTransform::none: break;
    }
    return x;
}

double untransformAxisValue(const ChartAxis* axis, double x) {
    switch (labelTransformOf(axis)) {
        case LabelTransform::log10: return std::pow(10.0, x);
        case LabelTransform::ln: return std::exp(x);
        case LabelTransform::log2: return std::pow(2.0, x);
        case LabelTransform::reciprocal: return reciprocalOf(x);
        case LabelTransform::none: break;
    }
    return x;
}
