// Numbers of axis labels: the decimals a value needs and the transforms of
// axes whose labels show logarithms or reciprocals.
#pragma once
#include <cstdint>

#include "chart/model/labelformat.h"

struct ChartAxis;

// The label bits of ChartAxis::flags: values are labelled as powers of ten,
// of two, of e, or as reciprocals.
namespace axislabel {
constexpr uint32_t scaledAutomatically = 0x8;
constexpr uint32_t clearedByAutoscale = 0x200;
constexpr uint32_t log10 = 0x80000;
constexpr uint32_t log2 = 0x100000;
constexpr uint32_t ln = 0x200000;
constexpr uint32_t reciprocal = 0x400000;
constexpr uint32_t logBits = log10 | log2 | ln;
} // namespace axislabel

// By the first label bit of log10, ln, log2, reciprocal: log10 x, ln x,
// log2 x, 1/x (+infinity for 0); the identity without one.
double transformAxisValue(const ChartAxis* axis, double x);
// The inverse: 10^x, e^x, 2^x, 1/x (+infinity for 0).
double untransformAxisValue(const ChartAxis* axis, double x);
