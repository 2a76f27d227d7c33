// The number encodings of worksheet files: the packed 16-bit number and the
// 80-bit extended real of the three-dimensional Lotus layout.
#pragma once
#include <cstdint>

// A packed number word: bit 0 clear, the word as a signed number halved;
// bit 0 set, bits 5 to 15 as a signed number, plus one half with bit 4,
// scaled by the code in bits 1 to 3 (x10000, x1000, /10, /100, /1000,
// /10000, x1, /32).
double unpackWorksheetNumber(uint16_t word);

// The little-endian 80-bit extended real at `bytes` (10 bytes: a 64-bit
// mantissa whose leading bit is stored, then the 15-bit exponent with the
// sign bit on top), rounded once to the nearest double. Exponents of 1024
// and more above the bias give +infinity (the worksheet's missing value,
// whatever the sign); below -1020, and zero, give 0.
double decodeExtendedReal(const uint8_t* bytes);
// The little-endian IEEE double at `bytes` (8 bytes).
double loadWorksheetDouble(const uint8_t* bytes);
