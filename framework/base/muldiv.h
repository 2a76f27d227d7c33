// Integer scaling without overflow of the intermediate product.
#pragma once
#include <cstdint>

// a x b / c in extended precision, truncated toward zero. Results beyond the
// int32 range (and a zero divisor) saturate to INT32_MIN or INT32_MAX; 0 x 0 / 0 is 0.
int32_t mulDiv(int32_t a, int32_t b, int32_t c);
// a x b / c rounded in extended precision: a non-negative quotient is
// (a x b + c / 2) / c with c / 2 halved toward zero, truncated toward zero
// (halves up); a negative quotient is the negated rounding of its magnitude,
// so that halves go away from zero and exact quotients stay (-0.7 is -1,
// -100 stays -100). Saturated like mulDiv.
int32_t mulDivRound(int32_t a, int32_t b, int32_t c);
// a x b / c in 32-bit integers, truncated toward zero, cut to 16 bits; 0 for c = 0.
int16_t mulDivShort(int16_t a, int16_t b, int16_t c);
// (c / 2 + a x b) / c in 32-bit integers for non-negative quotients, the
// negated rounding of the magnitude for negative ones (as mulDivRound); cut
// to 16 bits; 0 for c = 0.
int16_t mulDivRoundShort(int16_t a, int16_t b, int16_t c);
// a x c / b rounded to the nearest integer, halves away from zero; saturated
// like mulDiv.
int32_t mulDivNearest(int32_t a, int32_t b, int32_t c);
