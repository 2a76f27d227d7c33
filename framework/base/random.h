// The seeded random number generator (minimal standard generator with a
// shuffle table) and its normal-distribution companion. The shuffle table,
// the last value and the cached normal value are shared by every seed
// variable and unguarded: call from the main thread only.
#pragma once
#include <cstdint>

// A uniform deviate in the open interval (0, 1). A seed of 0 or less (or the
// first call) seeds the shuffle table from -seed; the same seed gives the
// same sequence on every run.
double randomUniform(int32_t* seed);
// A normal deviate with mean 0 and variance 1 (polar method).
double randomGauss(int32_t* seed);
