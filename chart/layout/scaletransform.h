// Scale transforms of chart axes and small numeric kernels (the positive
// n-th root, the direction angle of a vector). safeExp is in
// numerickernels.h.
#pragma once
#include <cstdint>

// The forward transform of ScaleTransform `type` (the low byte of an axis's
// scaleTransform): 0 linear, 1 ln, 2 log2, 3 log10, 4 reciprocal, 5 double
// exponential 1 - 1/exp(exp x); any other type is linear. Values outside a
// transform's domain are the caller's to avoid (the result is then not
// finite). The double exponential writes a debug line when it meets a limit
// of safeExp.
double transformScale(uint8_t type, double x);
// The inverse transform (the double exponential needs 0 < y < 1).
double inverseTransformScale(uint8_t type, double y);
// x^(1/n) for x > 0 and n > 0; otherwise errno = 1 and 0.
double nthRoot(double x, int16_t n);
// The direction of (dx, dy) in radians, in [0, 2 pi); 0 for the null vector.
double angleOfVector(double dy, double dx);
