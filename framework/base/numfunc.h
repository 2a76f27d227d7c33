// Small numeric functions: rounding, power, inverse hyperbolic functions,
// angle conversions.
#pragma once
#include <cstdint>

// Nearest int32, halves away from zero (x + 0.5, or x - 0.5 below 0, then
// truncated). Values beyond the int32 range saturate; NaN gives 0.
int32_t roundToInt(double x);
// The same as roundToInt; the name most drawing and export code calls.
int32_t roundToNearestInt(double x);
// x rounded to n decimals, halves away from zero, by n multiplications and
// divisions by 10; a negative n returns x unchanged.
double roundToDecimals(double x, int16_t n);
// base to the power of exponent: whole exponents strictly between -12 and 12,
// and any whole exponent of a negative base, by repeated multiplication
// (exponent 0 gives 1, but 0 for the base 0); the rest through std::pow.
double power(double base, double exponent);
double arsinh(double x);
// kMissingValue when |x| < 1.
double arcosh(double x);
// kMissingValue when |x| >= 1.
double artanh(double x);
double degToRad(double x);
double radToDeg(double x);
double gonToRad(double x);
double radToGon(double x);
// Exchanges the two bytes at `pair`.
void swapBytePair(void* pair);
